#pragma once
// The exclusive lock one teacher command holds on the roster while it runs,
// so that sessions on the same roster take turns instead of saving over
// each other's work, and the roster file that the command works on.
//
// The lock is the kernel's flock on the roster's lock file (lock_file.h):
// a holder that is killed leaves no stale lock, and a save that replaces
// the roster keeps it. Only where there is no lock file and the directory
// takes no new one is the roster file itself locked; its saves are then
// made in place, and the rare one that renames a new file in locks that
// file first. A writer who holds the lock file also holds the holder's mark
// on the roster (files/record_lock.h), and a save that renames a new file in
// marks that file first: a second writer who takes a lock file that was made
// anew while the first held the old one finds the mark and waits.

#include <sys/stat.h>

#include "files/file_identity.h"
#include "files/unique_fd.h"

namespace qingwu {

class RosterLock {
 public:
  RosterLock() = default;
  ~RosterLock();
  RosterLock(RosterLock&&) = default;
  RosterLock& operator=(RosterLock&&) = delete;
  RosterLock(const RosterLock&) = delete;
  RosterLock& operator=(const RosterLock&) = delete;

  bool held() const { return roster_.valid(); }
  // The roster file the command works on, open for reading.
  int fd() const { return roster_.get(); }
  // The file the command loaded: the only one its saves may replace.
  const FileIdentity& identity() const { return identity_; }
  // Whether the roster file itself is the lock (no lock file).
  bool onTheRosterItself() const { return !lockFile_.valid(); }

  // Holds `roster` under the held `lockFile`, or, with no lock file, holds
  // `roster`, which is locked itself; `mark` holds the holder's mark on it
  // where one could be taken.
  void take(UniqueFd lockFile, UniqueFd roster, FileIdentity identity, UniqueFd mark = {});
  // Before a save renames the new file open as `fd` in: marks it as the
  // roster now held, where the old one was marked.
  void markReplacement(int fd);
  // After a save renamed a new roster file in: works on that one now.
  void replaceRoster(UniqueFd roster, FileIdentity identity);
  // Lets the lock go (as the destructor does); held() is false after.
  void release();

 private:
  UniqueFd lockFile_;
  UniqueFd roster_;
  UniqueFd mark_;         // holds the holder's mark; goes before the lock file
  UniqueFd markPending_;  // the new file's mark, until it is renamed in
  FileIdentity identity_;
};

}  // namespace qingwu
