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
    if (fieldIndex_ == 0 && reading_ == Reading::kWholeRecords && takeWholeRecord(&p, end)) {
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

bool RosterParser::takeWholeRecord(const char** at, const char* end) {
  std::string_view texts[kFieldCount];
  int32_t numbers[kFieldCount] = {};
  bool saved = true;
  uint64_t lines = 0;
  const char* p = *at;
  for (const FieldInfo& info : kFields) {
    if (info.field != kFields.front().field) {
      const char* next = fieldAtOrAfter(p, end);
      const std::string_view gap(p, static_cast<size_t>(next - p));
      if (gap != savedGap(Gap::kBetweenFields)) {
        saved = false;
        lines += lineEndsIn(p, next);
      }
      p = next;
    }
    const char* fieldEnd = blankAtOrAfter(p, end);
    const std::string_view field(p, static_cast<size_t>(fieldEnd - p));
    // Cut off by the piece, too long or not a number: read field by field,
    // which waits for the rest or says where the fault is.
    if (fieldEnd == end || field.empty() || field.size() > kLongestField) return false;
    const auto index = static_cast<size_t>(info.field);
    if (info.kind == FieldKind::kText) {
      texts[index] = field;
    } else {
      bool numberSaved = false;
      if (!parseNumberField(field, &numbers[index], &numberSaved)) return false;
      saved = saved && numberSaved;
    }
    p = fieldEnd;
  }
  auto text = [&texts](Field field) { return texts[static_cast<size_t>(field)]; };
  auto number = [&numbers](Field field) { return numbers[static_cast<size_t>(field)]; };
  tail_ = list_.linkAfter(tail_, text(Field::kName), number(Field::kNumber), text(Field::kSex),
                          number(Field::kDorm), number(Field::kBirth));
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
