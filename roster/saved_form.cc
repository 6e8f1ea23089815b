#include "roster/saved_form.h"

#include "roster/decimal.h"
#include "roster/roster_format.h"

namespace qingwu {

SavedForm::SavedForm(const StudentList& list) : record_(list.first()) {
  block_.reserve(kBlockSize + 4096);
}

std::string_view SavedForm::next() {
  block_.clear();
  for (; record_ != nullptr && block_.size() < kBlockSize; record_ = record_->next()) {
    appendRecord(block_, *record_);
  }
  return block_;
}

uint64_t SavedForm::sizeOf(const StudentList& list) {
  uint64_t size = 0;
  for (const Student* r = list.first(); r != nullptr; r = r->next()) {
    size += r->name().size() + r->sex().size() + Decimal(r->number()).view().size() +
            Decimal(r->dorm()).view().size() + Decimal(r->birth()).view().size() +
            6;  // four tabs and two line ends
  }
  return size;
}

}  // namespace qingwu
