#include "roster/saved_form.h"

#include "roster/decimal.h"
#include "roster/roster_format.h"

namespace qingwu {

SavedForm::SavedForm(const StudentList& list) : SavedForm(list.first(), nullptr) {}

SavedForm::SavedForm(const Student* from, const Student* end) : record_(from), end_(end) {
  block_.resize(kSavedFormBlock + 4096);
}

std::string_view SavedForm::next() {
  size_t used = 0;
  for (; record_ != end_ && used < kSavedFormBlock; record_ = record_->next()) {
    const size_t longest = longestRecord(*record_);
    if (block_.size() < used + longest) block_.resize(used + longest);
    used = static_cast<size_t>(writeRecord(block_.data() + used, *record_) - block_.data());
  }
  return std::string_view(block_.data(), used);
}

std::string SavedForm::of(const StudentList& list) {
  std::string whole;
  SavedForm form(list);
  for (std::string_view block = form.next(); !block.empty(); block = form.next()) whole += block;
  return whole;
}

namespace {

// The bytes of `value` in decimal, without writing it: the number of its
// bits tells the digits but for one, which a power of ten decides.
inline uint64_t decimalSize(int32_t value) {
  static constexpr uint32_t kPowers[10] = {0,      10,      100,      1000,      10000,
                                           100000, 1000000, 10000000, 100000000, 1000000000};
  const uint32_t magnitude =
      value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  const uint32_t guess = static_cast<uint32_t>((32 - __builtin_clz(magnitude | 1)) * 1233) >> 12;
  return (value < 0 ? 1 : 0) + guess + 1 - (magnitude < kPowers[guess] ? 1 : 0);
}

}  // namespace

// The fields one by one, without the table of fields: a save walks a
// million records for this (roster_writing.cc).
constexpr bool twoTextsAndThreeNumbers() {
  int texts = 0;
  for (const FieldInfo& info : kFields) texts += info.kind == FieldKind::kText ? 1 : 0;
  return kFieldCount == 5 && texts == 2;
}
static_assert(twoTextsAndThreeNumbers(), "a record is its name, sex and three numbers");

uint64_t SavedForm::sizeOf(const Student& record) {
  return kRecordSeparators + record.textBytes() + decimalSize(record.number()) +
         decimalSize(record.dorm()) + decimalSize(record.birth());
}

uint64_t SavedForm::sizeOf(const StudentList& list) {
  uint64_t size = 0;
  for (const Student* r = list.first(); r != nullptr; r = r->next()) size += sizeOf(*r);
  return size;
}

}  // namespace qingwu
