/*
 * Opens, creates and probes the roster by name relative to the directory descriptor in a
 * FileLocation, so renaming that directory meanwhile does not divert a call. Creation reports
 * through RosterStatus; the opens leave errno for the caller. Notices gather in the RosterFile
 * until taken.
 */
#include "roster/roster_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/replacement_file.h"
#include "roster/roster_file_parts.h"

namespace qingwu {
namespace roster_file {

// O_NONBLOCK keeps a FIFO of that name from hanging the open; isRegularFile can then turn it down.
UniqueFd openForReading(const FileLocation& location) {
  return UniqueFd(::openat(location.directory.get(), location.name.c_str(),
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

UniqueFd openForWriting(const FileLocation& location) {
  return UniqueFd(::openat(location.directory.get(), location.name.c_str(),
                           O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

RosterStatus createEmpty(const FileLocation& location) {
  UniqueFd created(::openat(location.directory.get(), location.name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  // Another process created it first, which serves as well; O_EXCL left its content alone.
  if (!created.valid() && errno == EEXIST) return {};
  if (!created.valid()) {
    RosterStatus status = RosterStatus::fromErrno(errno);
    status.missing = true;
    return status;
  }
  syncDirectory(location.directory.get());
  return {};
}

bool isRegularFile(int fd, struct stat* info) {
  return ::fstat(fd, info) == 0 && S_ISREG(info->st_mode);
}

}  // namespace roster_file

RosterStatus RosterFile::ensureExists(const FileLocation& location) const {
  struct stat info;
  // Only ENOENT leads to creation; other stat failures also return ok.
  if (location.stat(&info) || errno != ENOENT) return {};
  return roster_file::createEmpty(location);
}

bool RosterFile::mayWrite(const FileLocation& location) const {
  struct stat info;
  if (!location.stat(&info)) return true;
  // AT_EACCESS checks the effective ids, as an open would.
  return ::faccessat(location.directory.get(), location.name.c_str(), W_OK,
                     AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
}

RosterNotices RosterFile::takeNotices() {
  RosterNotices taken = std::move(notices_);
  // Moving only copies rightsKept, so without this reset it would be reported again.
  notices_ = RosterNotices();
  return taken;
}

}  // namespace qingwu
