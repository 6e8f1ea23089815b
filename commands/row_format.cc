/*
 * Formats roster records as left-aligned columns in a caller's buffer, each function returning the
 * end of its output so that calls chain. One path walks kFields and pads each value by the exact
 * number of blanks missing; the table path stores sixteen blanks first, writes the value over them
 * and advances by the column. Both must give the same bytes. Nothing here checks room, so callers
 * size the buffer with longestRow or longestTableRow first.
 */
#include "commands/row_format.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "commands/field_prompts.h"

namespace qingwu {
namespace {

// The digits go down first and their length decides the padding: in width 3, 42 gets one blank and
// ends at out + 3, while 1234 gets none and ends at out + 4.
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
    // A number counts at its longest possible form, so the bound holds without formatting it.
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

// A value written over blanks, padded to `width` bytes or whole when wider.
[[gnu::always_inline]] inline char* storePaddedNumber(char* out, int32_t value, size_t width) {
  storeBlanks(out);
  // For 7 in width 3 this returns out + 3; the other thirteen stored blanks are overwritten by
  // what follows.
  return out + std::max(static_cast<size_t>(writeDecimal(out, value) - out), width);
}

[[gnu::always_inline]] inline char* storePaddedText(char* out, std::string_view text,
                                                    size_t width) {
  storeBlanks(out);
  std::memcpy(out, text.data(), text.size());
  return out + std::max(text.size(), width);
}

constexpr size_t widthOf(Field field) { return promptsOf(field).width; }

// A wider column would leave unwritten bytes between a short value and the next column.
static_assert(std::max({widthOf(Field::kName), widthOf(Field::kNumber), widthOf(Field::kSex),
                        widthOf(Field::kDorm), widthOf(Field::kBirth)}) <= kBlankStore &&
                  kLongestDecimal <= kBlankStore,
              "sixteen blanks pad every column");
// formatTableRow names its fields in this order while formatRow follows kFields, so a reordering
// would make their rows differ.
static_assert(kFields[0].field == Field::kName && kFields[1].field == Field::kNumber &&
                  kFields[2].field == Field::kSex && kFields[3].field == Field::kDorm &&
                  kFields[4].field == Field::kBirth,
              "the fields in the order of the record row");

}  // namespace

size_t longestTableRow(const Student& record) {
  constexpr size_t kNumberColumns = std::max(widthOf(Field::kNumber), kLongestDecimal) +
                                    std::max(widthOf(Field::kDorm), kLongestDecimal) +
                                    std::max(widthOf(Field::kBirth), kLongestDecimal);
  // Width plus text size is never less than the larger of the two, so the sum bounds a text
  // column.
  constexpr size_t kTextColumns = widthOf(Field::kName) + widthOf(Field::kSex);
  // The 1 is the line end; kBlankStore leaves room for the last blank store, which can run past
  // the row's end.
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
