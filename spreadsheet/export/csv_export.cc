/*
 * Writes the roster's CSV in blocks to an open descriptor, or to a path through a replacement file
 * that takes over once complete and synced. Failed calls are reported by their errno, read before
 * other work can change it.
 */
#include "spreadsheet/export/csv_export.h"

#include <sys/stat.h>

#include <cerrno>

#include "files/file_io.h"
#include "files/file_location.h"
#include "files/replacement_file.h"
#include "spreadsheet/export/roster_csv.h"

namespace qingwu {
namespace {

RosterStatus writeFailed(int error) {
  return RosterStatus::fromErrno(error, RosterStatus::kWriteFailed);
}

}  // namespace

ExportResult exportToDescriptor(const StudentList& list, int fd) {
  RosterCsv csv(list);
  for (std::string_view block = csv.next(); !block.empty(); block = csv.next()) {
    // A braced list is evaluated left to right, so errno is read before replacements() is called.
    if (!writeAll(fd, block)) return {writeFailed(errno), csv.replacements()};
  }
  return {{}, csv.replacements()};
}

RosterStatus startReplacing(const std::string& path, FileLocation* location,
                            ReplacementFile* replacement) {
  if (!locateFile(path, location)) return RosterStatus::fromErrno(errno);
  struct stat old;
  // stat fills old only when it succeeds, so both uses below test exists first.
  const bool exists = location->stat(&old);
  if (exists && !S_ISREG(old.st_mode)) return RosterStatus::notARegularFile();
  if (!replacement->create(location->directory.get(), location->name, exists ? &old : nullptr)) {
    return RosterStatus::fromErrno(errno);
  }
  return {};
}

ExportResult exportToFile(const StudentList& list, const std::string& path) {
  FileLocation location;
  ReplacementFile replacement;
  const RosterStatus started = startReplacing(path, &location, &replacement);
  if (!started.ok()) return {started, 0};
  ExportResult result = exportToDescriptor(list, replacement.fd());
  if (result.status.ok() && !(replacement.sync() && replacement.replace())) {
    // The && stops at the first failure, so errno comes from sync() or, if that passed, from
    // replace().
    result.status = writeFailed(errno);
  }
  return result;
}

}  // namespace qingwu
