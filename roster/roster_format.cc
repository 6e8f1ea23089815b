#include "roster/roster_format.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qingwu {
namespace {

// The blank bytes, as a table: the reader asks for every byte of the file.
struct BlankBytes {
  bool table[256] = {};
  constexpr BlankBytes() {
    for (int c = 0; c < 256; ++c) table[c] = isBlankByte(static_cast<char>(c));
  }
  bool operator()(char c) const { return table[static_cast<unsigned char>(c)]; }
};
constexpr BlankBytes kBlank;

const char* blankAtOrAfter(const char* p, const char* end) {
  while (p != end && !kBlank(*p)) ++p;
  return p;
}

const char* fieldAtOrAfter(const char* p, const char* end) {
  while (p != end && kBlank(*p)) ++p;
  return p;
}

size_t lineEndsIn(const char* from, const char* to) {
  return static_cast<size_t>(std::count(from, to, '\n'));
}

// Eight ASCII digits at once (SWAR): `values` holds the bytes less '0', the
// first digit in the lowest byte, as a little-endian load gives them.
uint64_t eightDigitsValue(uint64_t values) {
  values = values * 10 + (values >> 8);
  return (((values & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
          (((values >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
         32;
}

// How many of the eight bytes at `p` are digits before the first one that
// is not, and their values less '0' in `values`. Bytes after the first
// non-digit may be wrong; they are never used.
size_t digitsAmongEight(const char* p, uint64_t* values) {
  uint64_t bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte is the lowest");
  const uint64_t notDigit =
      ((bytes & 0xF0F0F0F0F0F0F0F0ull) ^ 0x3030303030303030ull) |
      (((bytes + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) ^ 0x3030303030303030ull);
  *values = bytes - 0x3030303030303030ull;
  return notDigit == 0 ? 8 : static_cast<size_t>(__builtin_ctzll(notDigit)) / 8;
}

// The value of the first `count` (1 to 8) digits whose values are `values`.
uint64_t digitsValue(uint64_t values, size_t count) {
  return eightDigitsValue(values << (8 * (8 - count)));
}

constexpr uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// The bytes a number field read at once looks at from its start: a sign,
// two loads of eight digits, the byte after fifteen of them.
constexpr ptrdiff_t kNumberLookahead = 17;

// A number field at `p`, read eight digits at a time as parseNumberField
// reads it: a sign, one to fifteen digits, then a blank byte. Returns the
// end of the digits, or null for anything else (more digits, another byte
// after them, a value out of range) and for a field that starts less than
// kNumberLookahead bytes before `end`: the caller then reads it the plain
// way, which is the reference.
[[gnu::always_inline]] inline const char* takeNumberAtOnce(const char* p, const char* end,
                                                          int32_t* value, bool* saved) {
  if (end - p < kNumberLookahead) return nullptr;
  const bool negative = *p == '-';
  const bool signed_ = negative || *p == '+';
  p += signed_;
  uint64_t values;
  size_t count = digitsAmongEight(p, &values);
  if (count == 0) return nullptr;
  uint64_t magnitude = digitsValue(values, count);
  if (count == 8) {
    uint64_t more;
    const size_t further = digitsAmongEight(p + 8, &more);
    if (further == 8) return nullptr;  // sixteen digits or more
    if (further > 0) magnitude = magnitude * kPowersOfTen[further] + digitsValue(more, further);
    count += further;
  }
  if (!kBlank(p[count])) return nullptr;
  constexpr uint64_t kLargest = uint64_t{1} << 31;  // of the most negative value
  if (magnitude > kLargest || (!negative && magnitude == kLargest)) return nullptr;
  *value = static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude)
                                         : static_cast<int64_t>(magnitude));
  *saved = (count == 1 || *p != '0') && (!signed_ || (negative && magnitude != 0));
  return p + count;
}

char* writeText(char* out, std::string_view text) {
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace

RosterParser::RosterParser(StudentList& list, Reading reading)
    : list_(list), reading_(reading), tail_(list.head()), sex_("男") {
  while (tail_->next() != nullptr) tail_ = tail_->next();
}

bool RosterParser::feed(std::string_view piece) {
  if (!status_.ok()) return false;
  const char* const end = piece.data() + piece.size();
  const char* p = piece.data();

  if (!carry_.empty()) {
    const char* fieldEnd = blankAtOrAfter(p, end);
    if (carry_.size() + static_cast<size_t>(fieldEnd - p) > kLongestField) return fault(carryLine_);
    carry_.append(p, fieldEnd);
    if (fieldEnd == end) return true;
    bool taken = takeField(carry_, carryLine_);
    carry_.clear();
    if (!taken) return false;
    p = fieldEnd;
  }

  for (;;) {
    const char* fieldStart = fieldAtOrAfter(p, end);
    noteBlanks(p, fieldStart);
    p = fieldStart;
    if (p == end) return true;
    checkGap(gapBeforeNextField());
    if (fieldIndex_ == 0 && reading_ == Reading::kWholeRecords && takeWholeRecords(&p, end)) {
      continue;
    }
    const char* fieldEnd = blankAtOrAfter(p, end);
    if (fieldEnd == end) {
      if (static_cast<size_t>(end - p) > kLongestField) return fault(line_);
      carry_.assign(p, end);
      carryLine_ = line_;
      return true;
    }
    if (!takeField(std::string_view(p, static_cast<size_t>(fieldEnd - p)), line_)) return false;
    p = fieldEnd;
  }
}

bool RosterParser::takeWholeRecords(const char** at, const char* end) {
  const char* p = *at;
  if (!takeWholeRecord(&p, end)) return false;
  // The saved gap after a record, with another record after it, is read
  // on at once instead of going through noteBlanks and checkGap.
  for (const char* next = p + 2; end - p > 2 && p[0] == '\n' && p[1] == '\n' && !kBlank(p[2]);
       next = p + 2) {
    if (!takeWholeRecord(&next, end)) break;
    line_ += 2;
    p = next;
  }
  *at = p;
  return true;
}

bool RosterParser::takeWholeRecord(const char** at, const char* end) {
  static_assert(kFields[0].field == Field::kName && kFields[1].field == Field::kNumber &&
                    kFields[2].field == Field::kSex && kFields[3].field == Field::kDorm &&
                    kFields[4].field == Field::kBirth,
                "the fields in the order of the roster file");
  bool saved = true;
  uint64_t lines = 0;
  // Each step returns the end of what it read, or null for a record that
  // the piece cuts off or that has a fault: the field-by-field reader then
  // waits for the rest or says where the fault is.
  auto gap = [&](const char* p) __attribute__((always_inline)) {
    if (p == nullptr) return p;
    if (*p == '\t' && p + 1 != end && !kBlank(p[1])) return p + 1;
    const char* next = fieldAtOrAfter(p, end);
    if (std::string_view(p, static_cast<size_t>(next - p)) != savedGap(Gap::kBetweenFields)) {
      saved = false;
      lines += lineEndsIn(p, next);
    }
    return next;
  };
  auto field = [end](const char* p,
                     std::string_view* text) __attribute__((always_inline)) -> const char* {
    if (p == nullptr) return p;
    const char* fieldEnd = blankAtOrAfter(p, end);
    if (fieldEnd == end || static_cast<size_t>(fieldEnd - p) > kLongestField) return nullptr;
    *text = std::string_view(p, static_cast<size_t>(fieldEnd - p));
    return fieldEnd;
  };
  auto number = [&](const char* p, int32_t* value) __attribute__((always_inline)) -> const char* {
    if (p == nullptr) return p;
    bool numberSaved = false;
    const char* fieldEnd = takeNumberAtOnce(p, end, value, &numberSaved);
    if (fieldEnd == nullptr) {
      std::string_view text;
      fieldEnd = field(p, &text);
      if (fieldEnd == nullptr || !parseNumberField(text, value, &numberSaved)) return nullptr;
    }
    saved = saved && numberSaved;
    return fieldEnd;
  };
  std::string_view name;
  std::string_view sex;
  int32_t numberValue = 0;
  int32_t dorm = 0;
  int32_t birth = 0;
  const char* p = field(*at, &name);
  p = number(gap(p), &numberValue);
  p = field(gap(p), &sex);
  p = number(gap(p), &dorm);
  p = number(gap(p), &birth);
  if (p == nullptr) return false;
  tail_ = list_.linkAfter(tail_, name, numberValue, sex, dorm, birth);
  canonical_ = canonical_ && saved;
  line_ += lines;
  *at = p;
  return true;
}

void RosterParser::noteBlanks(const char* from, const char* to) {
  line_ += lineEndsIn(from, to);
  for (; from != to && blankCount_ < sizeof blanks_; ++from) blanks_[blankCount_++] = *from;
  if (from != to) canonical_ = false;  // more blanks than any saved gap has
}

Gap RosterParser::gapBeforeNextField() const {
  return !fieldSeen_ ? Gap::kBeforeTheFirstField
                     : fieldIndex_ == 0 ? Gap::kAfterARecord : Gap::kBetweenFields;
}

void RosterParser::checkGap(Gap gap) {
  canonical_ = canonical_ && std::string_view(blanks_, blankCount_) == savedGap(gap);
  blankCount_ = 0;
  fieldSeen_ = true;
}

bool RosterParser::finish() {
  if (!status_.ok()) return false;
  if (!carry_.empty()) {
    bool taken = takeField(carry_, carryLine_);
    carry_.clear();
    if (!taken) return false;
  }
  // A record that the end of the text cuts off keeps the blank values of
  // the fields it lacks.
  if (fieldIndex_ != 0) {
    linkRecord();
    canonical_ = false;
  }
  fieldIndex_ = 0;
  // The saved form ends as every record does, and holds nothing else.
  checkGap(gapBeforeNextField());
  return true;
}

bool RosterParser::fault(uint64_t line) {
  status_ = RosterStatus{RosterStatus::kFormatFault, line};
  return false;
}

void RosterParser::linkRecord() {
  tail_ = list_.linkAfter(tail_, name_, number_, sex_, dorm_, birth_);
  number_ = dorm_ = birth_ = 0;
  sex_ = "男";
}

bool RosterParser::takeField(std::string_view field, uint64_t line) {
  if (field.size() > kLongestField) return fault(line);
  const FieldInfo& info = kFields[static_cast<size_t>(fieldIndex_)];
  if (info.kind == FieldKind::kText) {
    (info.field == Field::kName ? name_ : sex_).assign(field);
  } else {
    int32_t value = 0;
    bool saved = false;
    if (!parseNumberField(field, &value, &saved)) return fault(line);
    canonical_ = canonical_ && saved;
    (info.field == Field::kNumber ? number_ : info.field == Field::kDorm ? dorm_ : birth_) = value;
  }
  if (++fieldIndex_ == static_cast<int>(kFieldCount)) {
    linkRecord();
    fieldIndex_ = 0;
  }
  return true;
}

char* writeRecord(char* out, const Student& record) {
  for (const FieldInfo& info : kFields) {
    if (info.field != kFields.front().field) *out++ = '\t';
    out = info.kind == FieldKind::kText ? writeText(out, record.text(info.field))
                                        : writeDecimal(out, record.number(info.field));
  }
  *out++ = '\n';
  *out++ = '\n';
  return out;
}

}  // namespace qingwu
