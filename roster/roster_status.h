#pragma once
// The outcome of a roster-file operation. Only the commands' messages turn it
// into words (commands/roster_messages.h).

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace qingwu {

struct RosterStatus {
  enum Kind {
    kOk,
    kOpenFailed,        // the file could not be opened, is not a regular file,
                        // or is a link that must not be followed
    kWriteFailed,       // the write failed after the file was opened
    kFormatFault,       // a field the reader cannot take, on `line`
    kChangedElsewhere,  // the path no longer leads to the file that was loaded
    kOutOfMemory,       // the roster does not fit in memory
    kLockNotTrusted,    // the lock file `lockName` is `owner`'s, who may not
                        // write the roster, or no plain file of one link: it
                        // is not used; `sharedDirectory` when everybody may
                        // make files beside the roster
    kLockUnopenable,    // the lock file `lockName` (`owner`, `group`, `mode`)
                        // may not be opened by this writer
    kGaveUp,            // the user gave up waiting for the lock
    kBeingSaved,        // a reader kept finding the file in the middle of a save
    kReadOnly,          // this user may not write the roster: no lock is taken
  };

  Kind kind = kOk;
  uint64_t line = 0;
  std::string lockName;
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;
  bool sharedDirectory = false;
  // Why a file could not be opened or written: the errno value, or 0 where
  // the system gave none (notRegular: the name leads to no regular file).
  int error = 0;
  bool notRegular = false;
  // There was no roster, and none could be made (kOpenFailed).
  bool missing = false;
  // The file it was about, where that is not the roster itself.
  std::string file;

  RosterStatus() = default;
  RosterStatus(Kind k, uint64_t atLine) : kind(k), line(atLine) {}

  bool ok() const { return kind == kOk; }

  // The one place where an errno value becomes a status: the outcome of a
  // file call that failed with `error` while it did `doing` (kOpenFailed:
  // opening, making or reading a file; kWriteFailed: writing one), on `file`
  // where that is not the roster. No room (a full disk, a quota, a size
  // limit) is a failed write whatever was done.
  static RosterStatus fromErrno(int error, Kind doing = kOpenFailed, std::string file = {});
  static RosterStatus notARegularFile();
  static RosterStatus lockNotTrusted(std::string name, uid_t owner, bool sharedDirectory);
  static RosterStatus lockUnopenable(std::string name, uid_t owner, gid_t group, mode_t mode);
};

}  // namespace qingwu
