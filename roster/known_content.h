#pragma once
// The one way a save learns, without reading the file, that the roster file
// holds exactly the saved form of the list already, so that nothing is
// written: the list has not changed since it was loaded from a file in the
// saved form, or saved to one, and the file's stamp is as it was then.
//
// A stamp is trusted only when the file last changed before the clock was
// read (as git treats a racily clean index): a change in the same tick of
// the coarse clock as the noted one could keep the change time, so such a
// note says nothing, and the save compares the bytes instead.

#include <cstdint>
#include <ctime>

#include "files/file_identity.h"
#include "roster/student_list.h"

namespace qingwu {

class KnownContent {
 public:
  // The coarse real-time clock, which the kernel stamps files with. Read it
  // before the file's status that note() is given.
  static struct timespec clockNow();

  // The file, as `stamp` found it after `clockBefore`, holds the saved form
  // of `list` as the list is now.
  void note(const StudentList& list, const FileStamp& stamp, const struct timespec& clockBefore);
  void forget() { known_ = false; }

  // Whether the file, as `now` finds it, still holds the saved form of `list`.
  bool stillHolds(const StudentList& list, const FileStamp& now) const;

 private:
  bool known_ = false;
  uint64_t serial_ = 0;
  uint64_t generation_ = 0;
  FileStamp stamp_;
};

}  // namespace qingwu
