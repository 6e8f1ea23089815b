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
#include "roster/known_content.h"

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
    known_.forget();
  }

  // What the held file is known to hold (KnownContent).
  KnownContent& known() { return known_; }

 private:
  UniqueFd file_;
  FileIdentity identity_;
  KnownContent known_;
};

}  // namespace qingwu
