#pragma once
// The outcome of a roster-file operation. Only the shell turns it into words.

namespace qingwu {

struct RosterStatus {
  enum Kind {
    kOk,
    kOpenFailed,   // the file could not be opened, or is not a regular file
    kWriteFailed,  // the write failed after the file was opened
    kFormatFault,  // a number field that is no 32-bit integer, on `line`
  };

  Kind kind = kOk;
  int line = 0;

  bool ok() const { return kind == kOk; }
};

}  // namespace qingwu
