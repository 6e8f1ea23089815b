#include "roster/saved_form.h"

#include "roster/decimal.h"
#include "roster/roster_format.h"

namespace qingwu {

SavedForm::SavedForm(const StudentList& list) : record_(list.first()) {
  block_.resize(kSavedFormBlock + 4096);
}

std::string_view SavedForm::next() {
  size_t used = 0;
  for (; record_ != nullptr && used < kSavedFormBlock; record_ = record_->next()) {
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

uint64_t SavedForm::sizeOf(const StudentList& list) {
  uint64_t size = 0;
  for (const Student* r = list.first(); r != nullptr; r = r->next()) {
    size += kRecordSeparators;
    for (const FieldInfo& info : kFields) {
      size += info.kind == FieldKind::kText ? r->text(info.field).size()
                                            : Decimal(r->number(info.field)).view().size();
    }
  }
  return size;
}

}  // namespace qingwu
