#pragma once
// The outcome of a roster-file operation. Only the shell turns it into words.

#include <cstdint>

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
  };

  Kind kind = kOk;
  uint64_t line = 0;

  bool ok() const { return kind == kOk; }

  // The outcome of a file call that failed with `error` (an errno value):
  // no room (a full disk, a quota) is a failed write, anything else a file
  // that could not be opened or made.
  static RosterStatus fromErrno(int error);
};

}  // namespace qingwu
