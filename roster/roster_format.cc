#include "roster/roster_format.h"

#include <cstdint>
#include <cstring>

namespace qingwu {
namespace {

constexpr int kFields = 5;

// The blank bytes, as a table: the reader asks for every byte of the file.
struct BlankBytes {
  bool table[256] = {};
  constexpr BlankBytes() {
    for (int c = 0; c < 256; ++c) table[c] = isBlankByte(static_cast<char>(c));
  }
  bool operator()(char c) const { return table[static_cast<unsigned char>(c)]; }
};
constexpr BlankBytes kBlank;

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
size_t leadingDigits(const char* p, uint64_t* values) {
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

// A number field that ends before `end`: sign, digits, then a blank byte.
// Sets `*at` past the digits, and `*saved` to whether a save writes it so
// (no plus sign, no leading zero, no minus zero). False for anything else,
// read or not, and for a field that comes too close to `end` to be read
// eight bytes at a time; the field-by-field way then reads it.
[[gnu::always_inline]] inline bool takeNumber(const char** at, const char* end, int32_t* value,
                                             bool* saved) {
  const char* p = *at;
  const bool negative = p != end && *p == '-';
  const bool signed_ = p != end && (*p == '+' || *p == '-');
  p += signed_;
  if (end - p < 17) return false;
  uint64_t values;
  size_t count = leadingDigits(p, &values);
  if (count == 0) return false;
  uint64_t magnitude = digitsValue(values, count);
  if (count == 8) {
    uint64_t more;
    const size_t further = leadingDigits(p + 8, &more);
    if (further == 8) return false;  // sixteen digits or more
    if (further > 0) magnitude = magnitude * kPowersOfTen[further] + digitsValue(more, further);
    count += further;
  }
  if (!kBlank(p[count])) return false;
  constexpr uint64_t kLargest = uint64_t{1} << 31;  // of the most negative value
  if (magnitude > kLargest || (!negative && magnitude == kLargest)) return false;
  *value = static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude)
                                         : static_cast<int64_t>(magnitude));
  *saved = (count == 1 || *p != '0') && (!signed_ || (negative && magnitude != 0));
  *at = p + count;
  return true;
}

char* writeText(char* out, std::string_view text) {
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace

bool parseNumberField(std::string_view field, int32_t* value) {
  bool saved = false;
  return parseNumberField(field, value, &saved);
}

bool parseNumberField(std::string_view field, int32_t* value, bool* saved) {
  const char* p = field.data();
  const char* end = p + field.size();
  const bool negative = p != end && *p == '-';
  const bool signed_ = p != end && (*p == '+' || *p == '-');
  p += signed_;
  if (p == end) return false;
  // Leading zeros, as many as there are, change nothing but the form.
  const char* zeros = p;
  while (end - p > 1 && *p == '0') ++p;
  if (end - p > 10) return false;
  uint64_t magnitude = 0;
  for (const char* digit = p; digit != end; ++digit) {
    const unsigned digitValue = static_cast<unsigned char>(*digit) - unsigned{'0'};
    if (digitValue > 9) return false;
    magnitude = magnitude * 10 + digitValue;
  }
  constexpr uint64_t kLargest = uint64_t{1} << 31;  // of the most negative value
  if (magnitude > kLargest || (!negative && magnitude == kLargest)) return false;
  *value = static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude)
                                         : static_cast<int64_t>(magnitude));
  *saved = p == zeros && (!signed_ || (negative && magnitude != 0));
  return true;
}

RosterParser::RosterParser(StudentList& list) : list_(list), tail_(list.head()), sex_("男") {
  while (tail_->next() != nullptr) tail_ = tail_->next();
}

bool RosterParser::feed(std::string_view piece) {
  if (!status_.ok()) return false;
  const char* const begin = piece.data();
  const char* const end = begin + piece.size();
  const char* p = begin;

  if (!carry_.empty()) {
    const char* fieldEnd = p;
    while (fieldEnd != end && !kBlank(*fieldEnd)) ++fieldEnd;
    if (carry_.size() + static_cast<size_t>(fieldEnd - p) > kLongestField) return fault(carryLine_);
    carry_.append(p, fieldEnd);
    if (fieldEnd == end) return true;
    bool taken = takeField(carry_, carryLine_);
    carry_.clear();
    if (!taken) return false;
    p = fieldEnd;
  }

  blankMap_.build(piece);
  for (;;) {
    const char* fieldStart = begin + blankMap_.nextNonBlank(static_cast<size_t>(p - begin));
    noteBlanks(p, fieldStart);
    p = fieldStart;
    if (p == end) return true;
    checkBlanksBeforeField();
    if (fieldIndex_ == 0 && takeWholeRecord(&p, begin, end)) continue;
    const char* fieldEnd = begin + blankMap_.nextBlank(static_cast<size_t>(p - begin));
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

// The blank bytes between two fields of one record: one tab where a save
// writes them. Counts the line ends among them.
[[gnu::always_inline]] inline void betweenFields(const char* from, const char* to,
                                                 uint64_t* lines, bool* saved) {
  if (to - from == 1 && *from == '\t') return;
  *saved = false;
  for (; from != to; ++from) *lines += *from == '\n';
}

bool RosterParser::takeWholeRecord(const char** at, const char* begin, const char* end) {
  const auto offset = [begin](const char* p) { return static_cast<size_t>(p - begin); };
  const char* name = *at;
  const char* nameEnd = begin + blankMap_.nextBlank(offset(name));
  if (nameEnd == end || static_cast<size_t>(nameEnd - name) > kLongestField) return false;
  uint64_t lines = 0;
  bool saved = true;
  bool numberSaved = true;
  bool dormSaved = true;
  bool birthSaved = true;
  int32_t number;
  int32_t dorm;
  int32_t birth;

  const char* p = begin + blankMap_.nextNonBlank(offset(nameEnd));
  betweenFields(nameEnd, p, &lines, &saved);
  if (!takeNumber(&p, end, &number, &numberSaved)) return false;
  const char* sex = begin + blankMap_.nextNonBlank(offset(p));
  betweenFields(p, sex, &lines, &saved);
  const char* sexEnd = begin + blankMap_.nextBlank(offset(sex));
  if (sexEnd == end || sex == sexEnd || static_cast<size_t>(sexEnd - sex) > kLongestField) {
    return false;
  }
  p = begin + blankMap_.nextNonBlank(offset(sexEnd));
  betweenFields(sexEnd, p, &lines, &saved);
  if (!takeNumber(&p, end, &dorm, &dormSaved)) return false;
  const char* birthStart = begin + blankMap_.nextNonBlank(offset(p));
  betweenFields(p, birthStart, &lines, &saved);
  p = birthStart;
  if (!takeNumber(&p, end, &birth, &birthSaved)) return false;

  tail_ = list_.linkAfter(tail_, std::string_view(name, static_cast<size_t>(nameEnd - name)),
                          number, std::string_view(sex, static_cast<size_t>(sexEnd - sex)), dorm,
                          birth);
  canonical_ = canonical_ && saved && numberSaved && dormSaved && birthSaved;
  line_ += lines;
  *at = p;
  return true;
}

void RosterParser::noteBlanks(const char* from, const char* to) {
  for (const char* p = from; p != to; ++p) line_ += *p == '\n';
  for (; from != to && blankCount_ < sizeof blanks_; ++from) blanks_[blankCount_++] = *from;
  if (from != to) canonical_ = false;  // three blank bytes or more
}

[[gnu::always_inline]] inline bool RosterParser::blanksAreEmptyLine() const {
  return blankCount_ == 2 && blanks_[0] == '\n' && blanks_[1] == '\n';
}

[[gnu::always_inline]] inline void RosterParser::checkBlanksBeforeField() {
  // A save writes nothing before the first record, a tab between two
  // fields and an empty line after each record.
  const bool expected = !fieldSeen_       ? blankCount_ == 0
                        : fieldIndex_ == 0 ? blanksAreEmptyLine()
                                           : blankCount_ == 1 && blanks_[0] == '\t';
  canonical_ = canonical_ && expected;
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
  if (!(fieldSeen_ ? blanksAreEmptyLine() : blankCount_ == 0)) canonical_ = false;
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
  switch (fieldIndex_) {
    case 0:
      name_.assign(field);
      break;
    case 2:
      sex_.assign(field);
      break;
    default: {
      int32_t value = 0;
      bool saved = false;
      if (!parseNumberField(field, &value, &saved)) return fault(line);
      canonical_ = canonical_ && saved;
      (fieldIndex_ == 1 ? number_ : fieldIndex_ == 3 ? dorm_ : birth_) = value;
      break;
    }
  }
  if (++fieldIndex_ == kFields) {
    linkRecord();
    fieldIndex_ = 0;
  }
  return true;
}

char* writeRecord(char* out, const Student& record) {
  out = writeText(out, record.name());
  *out++ = '\t';
  out = writeDecimal(out, record.number());
  *out++ = '\t';
  out = writeText(out, record.sex());
  *out++ = '\t';
  out = writeDecimal(out, record.dorm());
  *out++ = '\t';
  out = writeDecimal(out, record.birth());
  *out++ = '\n';
  *out++ = '\n';
  return out;
}

}  // namespace qingwu
