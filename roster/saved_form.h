#pragma once
// The roster file's bytes as a save writes them, made a block at a time, so
// that a large roster is never held twice in memory.

#include <cstdint>
#include <string>
#include <string_view>

#include "roster/student_list.h"

namespace qingwu {

class SavedForm {
 public:
  static constexpr size_t kSavedFormBlock = 1 << 18;

  // REQUIRES: `list` outlives the form and does not change meanwhile.
  explicit SavedForm(const StudentList& list);
  // The saved form of the records from `from` up to `end` (null: the last)
  // alone, as they stand in the whole form. REQUIRES: `end` follows `from`.
  SavedForm(const Student* from, const Student* end);

  // The next block of at least kSavedFormBlock bytes (less only for the last), or
  // an empty view at the end. A view holds until the next call.
  std::string_view next();

  // The number of bytes of the whole saved form of `list`.
  static uint64_t sizeOf(const StudentList& list);
  // The number of bytes that `record` takes in it.
  static uint64_t sizeOf(const Student& record);

  // The whole saved form of `list` at once, for what holds it anyway.
  static std::string of(const StudentList& list);

 private:
  const Student* record_;
  const Student* end_ = nullptr;
  std::string block_;
};

}  // namespace qingwu
