#pragma once
// The one way a load or a save learns, without reading the records, that the
// roster file holds exactly the saved form of the list: the list has not
// changed since it was loaded from a file in the saved form, or saved to
// one, and the file's stamp is as it was then. A load then keeps the list
// instead of reading it again, and a save writes nothing.
//
// A stamp is trusted only when the file last changed before the clock was
// read by more than the file system's step of time (as git treats a racily
// clean index): a change in the same tick of the coarse clock as the noted
// one, or within the same second on a file system that keeps whole seconds,
// could keep the change time. Such a note is racily clean. Where it kept the
// digest of the bytes (content_digest.h), the file's bytes confirm it, as
// git compares a racily clean file's content; else the records are read, or
// the bytes compared, again. The step is learnt from the stamp itself
// (FileStamp::resolution): never finer than the file system's own.

#include <cstdint>
#include <ctime>
#include <optional>

#include "files/file_identity.h"
#include "roster/student_list.h"

namespace qingwu {

class KnownContent {
 public:
  // The coarse real-time clock, which the kernel stamps files with. Read it
  // before the file's status that note() is given.
  static struct timespec clockNow();
  // Whether a file that `stamp` found after `clockBefore` last changed
  // before that moment in a step of its file system's time of its own: a
  // later change gives it another change time.
  static bool settledBefore(const FileStamp& stamp, const struct timespec& clockBefore);

  // The file, as `stamp` found it after `clockBefore`, holds the saved form
  // of `list` as the list is now; `digest` is that form's, where known.
  void note(const StudentList& list, const FileStamp& stamp, const struct timespec& clockBefore,
            std::optional<uint64_t> digest = std::nullopt);
  void forget() { known_ = false; }

  // Whether the file, as `now` finds it, still holds the saved form of `list`.
  bool stillHolds(const StudentList& list, const FileStamp& now) const;
  // Where the note is racily clean: the digest that the file's bytes must
  // have for it to hold the saved form of `list` still; else nothing.
  std::optional<uint64_t> digestToConfirm(const StudentList& list, const FileStamp& now) const;
  // Whether the file open as `fd`, as `now` finds it after `clockBefore`,
  // holds the saved form of `list` by that digest of its bytes; noted again
  // then, as a load notes a file it read.
  bool confirmByBytes(int fd, const StudentList& list, const FileStamp& now,
                      const struct timespec& clockBefore);

  // What the file, as `now` finds it, holds of `list` whatever changed in
  // the list since the note: the saved form of the list as it was at
  // `generation`, where `digest` (when given) is confirmed by the file's
  // bytes first, the note being racily clean.
  struct Held {
    uint64_t generation = 0;
    std::optional<uint64_t> digestToConfirm;
  };
  std::optional<Held> heldOf(const StudentList& list, const FileStamp& now) const;

 private:
  bool matches(const StudentList& list, const FileStamp& now) const;

  bool known_ = false;
  bool trusted_ = false;
  uint64_t serial_ = 0;
  uint64_t generation_ = 0;
  FileStamp stamp_;
  std::optional<uint64_t> digest_;
};

}  // namespace qingwu
