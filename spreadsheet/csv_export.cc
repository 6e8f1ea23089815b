/*
 * Streams a roster's CSV block by block to a descriptor, and builds the file export on that:
 * startReplacing() prepares a replacement file, exportToDescriptor() fills it, and it takes the
 * target's name once the text is written and synced.
 */
#include "spreadsheet/csv_export.h"

#include <sys/stat.h>

#include <cerrno>

#include "files/file_io.h"
#include "files/file_location.h"
#include "files/replacement_file.h"
#include "spreadsheet/roster_csv.h"

namespace qingwu {
namespace {

const RosterStatus kOpenFailed{RosterStatus::kOpenFailed, 0};
const RosterStatus kWriteFailed{RosterStatus::kWriteFailed, 0};

}  // namespace

ExportResult exportToDescriptor(const StudentList& list, int fd) {
  RosterCsv csv(list);
  for (std::string_view block = csv.next(); !block.empty(); block = csv.next()) {
    if (!writeAll(fd, block)) return {kWriteFailed, csv.replacements()};
  }
  return {{}, csv.replacements()};
}

RosterStatus startReplacing(const std::string& path, FileLocation* location,
                            ReplacementFile* replacement) {
  if (!locateFile(path, location)) return kOpenFailed;
  struct stat old;
  const bool exists = location->stat(&old);
  // A directory, device or pipe is refused before anything is created; a path where stat finds
  // nothing goes on as a new file.
  if (exists && !S_ISREG(old.st_mode)) return kOpenFailed;
  if (!replacement->create(location->directory.get(), location->name, exists ? &old : nullptr)) {
    return RosterStatus::fromErrno(errno);
  }
  return {};
}

ExportResult exportToFile(const StudentList& list, const std::string& path) {
  // Declared before the replacement so that it is destroyed after it, keeping the directory open
  // as long as needed.
  FileLocation location;
  ReplacementFile replacement;
  const RosterStatus started = startReplacing(path, &location, &replacement);
  if (!started.ok()) return {started, 0};
  ExportResult result = exportToDescriptor(list, replacement.fd());
  if (result.status.ok() && !(replacement.sync() && replacement.replace())) {
    result.status = kWriteFailed;
  }
  return result;
}

}  // namespace qingwu
