#pragma once
// Writing the roster's CSV (RosterCsv) to standard output or to a file.

#include <string>

#include "files/file_location.h"
#include "files/replacement_file.h"
#include "roster/roster_status.h"
#include "roster/student_list.h"

namespace qingwu {

struct ExportResult {
  RosterStatus status;
  size_t replacements = 0;  // GBK sequences written as U+FFFD
};

// Makes the temporary file that is to replace the file at `path` (a link
// there is followed by the rule of locateFile()), keeping the permission
// bits of a file that is there. `location` holds the directory, which must
// stay open while `replacement` lives. kOpenFailed for what is no regular
// file or cannot be made.
RosterStatus startReplacing(const std::string& path, FileLocation* location,
                            ReplacementFile* replacement);

// Writes the CSV of `list` to the open descriptor `fd`.
ExportResult exportToDescriptor(const StudentList& list, int fd);

// Replaces the file at `path` atomically with the CSV of `list`, keeping the
// permission bits of a file that was there. A symbolic link there is
// followed by the rule of locateFile(). Fails with kOpenFailed when the file
// cannot be made and with kWriteFailed when it cannot be written.
ExportResult exportToFile(const StudentList& list, const std::string& path);

}  // namespace qingwu
