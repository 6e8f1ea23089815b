#pragma once
// The exclusive lock one teacher command holds on the roster while it runs,
// so that sessions on the same roster take turns instead of saving over
// each other's work; where the roster's path led when the lock was taken;
// and the roster file that the command works on. How the lock is taken,
// and why so, is told at the top of roster_locking.cc.

#include <sys/stat.h>

#include "files/file_identity.h"
#include "files/file_location.h"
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
  // Where the roster's path led when the lock was taken: the path is
  // resolved once per command.
  const FileLocation& location() const { return location_; }
  // The roster file the command works on, open for reading.
  int fd() const { return roster_.get(); }
  // The file the command loaded: the only one its saves may replace.
  const FileIdentity& identity() const { return identity_; }
  // Whether the roster file itself is the lock (no lock file).
  bool onTheRosterItself() const { return !lockFile_.valid(); }

  // Holds `roster` under the held `lockFile`, or, with no lock file, holds
  // `roster`, which is locked itself; `mark` holds the holder's mark on it
  // where one could be taken.
  void take(FileLocation location, UniqueFd lockFile, UniqueFd roster, FileIdentity identity,
            UniqueFd mark = {});
  // Before a save renames the new file open as `fd` in: marks it as the
  // roster now held, where the old one was marked.
  void markReplacement(int fd);
  // After a save renamed a new roster file in: works on that one now.
  void replaceRoster(UniqueFd roster, FileIdentity identity);
  // Lets the lock go (as the destructor does); held() is false after.
  void release();

 private:
  FileLocation location_;
  UniqueFd lockFile_;
  UniqueFd roster_;
  UniqueFd mark_;         // holds the holder's mark; goes before the lock file
  UniqueFd markPending_;  // the new file's mark, until it is renamed in
  FileIdentity identity_;
};

}  // namespace qingwu
