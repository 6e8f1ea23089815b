#pragma once
// The exclusive lock one teacher command holds on the roster file while it
// runs, so that sessions on the same roster take turns instead of saving
// over each other's work.
//
// It is the kernel's flock on the roster file itself: a holder that is
// killed leaves no stale lock. A save replaces the file by a rename, so the
// new file is locked before its name appears, and the lock moves with it.

#include <sys/stat.h>

#include "files/file_identity.h"
#include "files/unique_fd.h"

namespace qingwu {

class RosterLock {
 public:
  RosterLock() = default;
  RosterLock(RosterLock&&) = default;
  RosterLock& operator=(RosterLock&&) = default;

  bool held() const { return file_.valid(); }
  // The locked roster file, open for reading.
  int fd() const { return file_.get(); }
  // The file the command loaded: the only one its saves may replace.
  const FileIdentity& identity() const { return identity_; }

  // Holds `file`, which is locked already, instead of the file held so far.
  void hold(UniqueFd file, FileIdentity identity) {
    file_ = std::move(file);
    identity_ = identity;
    savedForm_ = {};
  }

  // Notes that the held file, as `info` finds it, holds exactly the saved
  // form of the list loaded from it or saved to it last.
  void noteSavedForm(const struct stat& info) { savedForm_ = {true, info.st_size, info.st_mtim}; }
  // Whether the file, as `info` finds it now, is still as noted: the same
  // length and the same time of its last change.
  bool holdsSavedForm(const struct stat& info) const {
    return savedForm_.known && info.st_size == savedForm_.size &&
           info.st_mtim.tv_sec == savedForm_.changed.tv_sec &&
           info.st_mtim.tv_nsec == savedForm_.changed.tv_nsec;
  }

 private:
  struct SavedForm {
    bool known = false;
    off_t size = 0;
    struct timespec changed = {};
  };

  UniqueFd file_;
  FileIdentity identity_;
  SavedForm savedForm_;
};

}  // namespace qingwu
