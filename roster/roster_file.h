#pragma once
// Reading and writing the roster file. Each call opens and closes the file.

#include <string>

#include "roster/roster_status.h"
#include "roster/student_list.h"

namespace qingwu {

inline constexpr const char* kRosterFileName = "Student.txt";

// Creates a roster of zero bytes when nothing exists at `path`. Anything that
// exists there, readable or not, is left alone.
RosterStatus ensureRosterFile(const std::string& path);

// Appends the records of the file at `path` to `list`, in file order.
// REQUIRES: `list` holds no records.
// Fails with kOpenFailed when the file is missing or not a regular file, and
// with kFormatFault at the first number field that is not a 32-bit integer.
RosterStatus loadRoster(const std::string& path, StudentList& list);

// Replaces the file at `path` with the records of `list`.
// The new content goes to a temporary file beside the old one, which is
// synced and renamed over it, so that a failure or a kill leaves either the
// old roster or the new one, never a mix. A symbolic link is replaced at its
// target. Where no temporary file can be made there, the file is rewritten in
// place. Fails with kOpenFailed, leaving the file untouched, when it exists
// but cannot be opened for writing, and with kWriteFailed when writing fails.
RosterStatus saveRoster(const std::string& path, const StudentList& list);

}  // namespace qingwu
