#pragma once
// Writing the roster's CSV (RosterCsv) to standard output or to a file.

#include <string>

#include "roster/roster_status.h"
#include "roster/student_list.h"

namespace qingwu {

struct ExportResult {
  RosterStatus status;
  size_t replacements = 0;  // GBK sequences written as U+FFFD
};

// Writes the CSV of `list` to the open descriptor `fd`.
ExportResult exportToDescriptor(const StudentList& list, int fd);

// Replaces the file at `path` atomically with the CSV of `list`, keeping the
// permission bits of a file that was there. A symbolic link there is
// followed by the rule of locateFile(). Fails with kOpenFailed when the file
// cannot be made and with kWriteFailed when it cannot be written.
ExportResult exportToFile(const StudentList& list, const std::string& path);

}  // namespace qingwu
