#pragma once
// The outcome of a roster-file operation. Only the shell turns it into words.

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
  };

  Kind kind = kOk;
  uint64_t line = 0;
  std::string lockName;
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;
  bool sharedDirectory = false;

  RosterStatus() = default;
  RosterStatus(Kind k, uint64_t atLine) : kind(k), line(atLine) {}

  bool ok() const { return kind == kOk; }

  // The outcome of a file call that failed with `error` (an errno value):
  // no room (a full disk, a quota) is a failed write, anything else a file
  // that could not be opened or made.
  static RosterStatus fromErrno(int error);
  static RosterStatus lockNotTrusted(std::string name, uid_t owner, bool sharedDirectory);
  static RosterStatus lockUnopenable(std::string name, uid_t owner, gid_t group, mode_t mode);
};

}  // namespace qingwu
