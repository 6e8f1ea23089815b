#include "roster/roster_format.h"

#include <charconv>
#include <cstdint>

#include "roster/decimal.h"

namespace qingwu {
namespace {

void appendNumber(std::string& out, int32_t value) { out += Decimal(value).view(); }

}  // namespace

bool parseNumberField(std::string_view field, int32_t* value) {
  // from_chars takes a minus sign but no plus sign.
  if (!field.empty() && field.front() == '+') {
    field.remove_prefix(1);
    if (!field.empty() && field.front() == '-') return false;
  }
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), *value);
  return error == std::errc() && end == field.data() + field.size();
}

RosterParser::RosterParser(StudentList& list) : list_(list), tail_(list.head()) {
  while (tail_->next() != nullptr) tail_ = tail_->next();
}

bool RosterParser::feed(std::string_view piece) {
  if (!status_.ok()) return false;
  const char* p = piece.data();
  const char* end = p + piece.size();

  if (!carry_.empty()) {
    const char* fieldEnd = p;
    while (fieldEnd != end && !isBlankByte(*fieldEnd)) ++fieldEnd;
    if (carry_.size() + static_cast<size_t>(fieldEnd - p) > kLongestField) return fault(carryLine_);
    carry_.append(p, fieldEnd);
    if (fieldEnd == end) return true;
    bool taken = takeField(carry_, carryLine_);
    carry_.clear();
    if (!taken) return false;
    p = fieldEnd;
  }

  for (;;) {
    while (p != end && isBlankByte(*p)) {
      if (*p == '\n') ++line_;
      ++p;
    }
    if (p == end) return true;
    const char* fieldStart = p;
    while (p != end && !isBlankByte(*p)) ++p;
    if (p == end) {
      if (static_cast<size_t>(p - fieldStart) > kLongestField) return fault(line_);
      carry_.assign(fieldStart, p);
      carryLine_ = line_;
      return true;
    }
    if (!takeField(std::string_view(fieldStart, p - fieldStart), line_)) {
      return false;
    }
  }
}

bool RosterParser::finish() {
  if (!status_.ok()) return false;
  if (carry_.empty()) return true;
  bool taken = takeField(carry_, carryLine_);
  carry_.clear();
  return taken;
}

bool RosterParser::fault(uint64_t line) {
  status_ = RosterStatus{RosterStatus::kFormatFault, line};
  return false;
}

bool RosterParser::takeField(std::string_view field, uint64_t line) {
  if (field.size() > kLongestField) return fault(line);
  if (fieldIndex_ == 0) {
    // The record joins the list as soon as it starts, so a record that the
    // end of the file cuts off keeps blank values in the fields it lacks.
    tail_ = list_.linkAfter(tail_, std::make_unique<Student>());
    tail_->setName(std::string(field));
    fieldIndex_ = 1;
    return true;
  }
  if (fieldIndex_ == 2) {
    tail_->setSex(std::string(field));
    fieldIndex_ = 3;
    return true;
  }
  int32_t value = 0;
  if (!parseNumberField(field, &value)) return fault(line);
  switch (fieldIndex_) {
    case 1: tail_->setNumber(value); break;
    case 3: tail_->setDorm(value); break;
    default: tail_->setBirth(value); break;
  }
  fieldIndex_ = (fieldIndex_ + 1) % 5;
  return true;
}

void appendRecord(std::string& out, const Student& record) {
  out += record.name();
  out += '\t';
  appendNumber(out, record.number());
  out += '\t';
  out += record.sex();
  out += '\t';
  appendNumber(out, record.dorm());
  out += '\t';
  appendNumber(out, record.birth());
  out += "\n\n";
}

}  // namespace qingwu
