#include "commands/row_format.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "commands/field_prompts.h"

namespace qingwu {
namespace {

char* paddedNumber(char* out, int32_t value, size_t width) {
  char* end = writeDecimal(out, value);
  const size_t size = static_cast<size_t>(end - out);
  if (size >= width) return end;
  std::memset(end, ' ', width - size);
  return out + width;
}

}  // namespace

char* formatPadded(char* out, std::string_view text, size_t width) {
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  out += text.size();
  if (text.size() < width) {
    std::memset(out, ' ', width - text.size());
    out += width - text.size();
  }
  return out;
}

size_t longestRow(const Student& record) {
  size_t longest = 1;  // the line end
  for (const FieldInfo& info : kFields) {
    const size_t value = info.kind == FieldKind::kText ? record.text(info.field).size()
                                                        : kLongestDecimal;
    longest += std::max(value, promptsOf(info.field).width);
  }
  return longest;
}

char* formatRowPrefix(char* out, int number) {
  std::memset(out, ' ', 3);
  out = paddedNumber(out + 3, number, 3);
  std::memset(out, ' ', 4);
  return out + 4;
}

namespace {

// A field of the table row is at most this wide in its column; sixteen
// blanks stored once pad any value that is shorter.
constexpr size_t kBlankStore = 16;
constexpr char kBlanks[kBlankStore + 1] = "                ";

[[gnu::always_inline]] inline void storeBlanks(char* out) {
  std::memcpy(out, kBlanks, kBlankStore);
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// How many decimal digits `magnitude` has.
[[gnu::always_inline]] inline size_t digitCount(uint32_t magnitude) {
  static constexpr uint32_t kPowers[] = {1,      10,      100,      1000,      10000,
                                         100000, 1000000, 10000000, 100000000, 1000000000};
  // An odd number has as many digits as the even one below it.
  const uint32_t odd = magnitude | 1;
  const uint32_t guess = static_cast<uint32_t>(32 - __builtin_clz(odd)) * 1233 >> 12;
  return guess + (odd >= kPowers[guess]);
}

// `value` in decimal at `out`, as writeDecimal writes it; returns its size.
[[gnu::always_inline]] inline size_t storeDecimal(char* out, int32_t value) {
  const bool negative = value < 0;
  *out = '-';
  out += negative;
  uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  const size_t digits = digitCount(magnitude);
  char* p = out + digits;
  while (magnitude >= 100) {
    p -= 2;
    std::memcpy(p, kDigitPairs + magnitude % 100 * 2, 2);
    magnitude /= 100;
  }
  if (magnitude >= 10) {
    std::memcpy(p - 2, kDigitPairs + magnitude * 2, 2);
  } else {
    p[-1] = static_cast<char>('0' + magnitude);
  }
  return digits + negative;
}

// A value written over blanks, padded to `width` bytes or whole when wider.
[[gnu::always_inline]] inline char* storePaddedNumber(char* out, int32_t value, size_t width) {
  storeBlanks(out);
  return out + std::max(storeDecimal(out, value), width);
}

[[gnu::always_inline]] inline char* storePaddedText(char* out, std::string_view text,
                                                    size_t width) {
  storeBlanks(out);
  std::memcpy(out, text.data(), text.size());
  return out + std::max(text.size(), width);
}

constexpr size_t widthOf(Field field) { return promptsOf(field).width; }

static_assert(std::max({widthOf(Field::kName), widthOf(Field::kNumber), widthOf(Field::kSex),
                        widthOf(Field::kDorm), widthOf(Field::kBirth)}) <= kBlankStore &&
                  kLongestDecimal <= kBlankStore,
              "sixteen blanks pad every column");
static_assert(kFields[0].field == Field::kName && kFields[1].field == Field::kNumber &&
                  kFields[2].field == Field::kSex && kFields[3].field == Field::kDorm &&
                  kFields[4].field == Field::kBirth,
              "the fields in the order of the record row");

}  // namespace

size_t longestTableRow(const Student& record) {
  constexpr size_t kNumberColumns = std::max(widthOf(Field::kNumber), kLongestDecimal) +
                                    std::max(widthOf(Field::kDorm), kLongestDecimal) +
                                    std::max(widthOf(Field::kBirth), kLongestDecimal);
  constexpr size_t kTextColumns = widthOf(Field::kName) + widthOf(Field::kSex);
  return kLongestRowPrefix + kNumberColumns + kTextColumns + record.name().size() +
         record.sex().size() + 1 + kBlankStore;
}

char* formatTableRow(char* out, int number, const Student& record) {
  // The prefix: three blanks, the row's number in three bytes or more, four blanks.
  storeBlanks(out);
  out = storePaddedNumber(out + 3, number, 3);
  storeBlanks(out);
  out += 4;
  out = storePaddedText(out, record.name(), widthOf(Field::kName));
  out = storePaddedNumber(out, record.number(), widthOf(Field::kNumber));
  out = storePaddedText(out, record.sex(), widthOf(Field::kSex));
  out = storePaddedNumber(out, record.dorm(), widthOf(Field::kDorm));
  out = storePaddedNumber(out, record.birth(), widthOf(Field::kBirth));
  *out++ = '\n';
  return out;
}

char* formatRow(char* out, const Student& record) {
  for (const FieldInfo& info : kFields) {
    const size_t width = promptsOf(info.field).width;
    out = info.kind == FieldKind::kText ? formatPadded(out, record.text(info.field), width)
                                        : paddedNumber(out, record.number(info.field), width);
  }
  *out++ = '\n';
  return out;
}

}  // namespace qingwu
