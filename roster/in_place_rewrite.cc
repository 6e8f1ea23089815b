#include "roster/in_place_rewrite.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/deferred_signals.h"
#include "files/file_io.h"
#include "files/record_lock.h"

namespace qingwu {
namespace {

RosterStatus writeFailed(int error) {
  return RosterStatus::fromErrno(error, RosterStatus::kWriteFailed);
}

// A write beyond the file-size limit would fail halfway, even inside the
// file's present length, where reserving space does not look at the limit.
bool withinSizeLimit(uint64_t size) {
  struct rlimit limit;
  return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
         size <= limit.rlim_cur;
}

// Reserves the blocks for `size` bytes without making the file longer, so
// that a reader never sees a stretch of zeros that is not written yet.
// Where the file system cannot (EOPNOTSUPP), posix_fallocate does, making
// the file longer (readers are kept out by then), and a reservation that
// fails may have grown the file: it gets its old length back. False with
// errno set (posix_fallocate returns its error instead).
bool reserve(int fd, uint64_t size) {
  if (size == 0) return true;
  if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) return true;
  if (errno != EOPNOTSUPP) return false;
  struct stat before;
  if (::fstat(fd, &before) != 0) return false;
  const int error = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
  if (error == 0) return true;
  struct stat after;
  if (::fstat(fd, &after) == 0 && after.st_size != before.st_size) {
    int ignored = ::ftruncate(fd, before.st_size);
    (void)ignored;
  }
  errno = error;
  return false;
}

// Readers take a shared record lock while they read (RosterFile::load):
// the rewrite waits a moment for them, but not for one that keeps its lock,
// who could otherwise stop every save.
constexpr int kReaderWaitMilliseconds = 1000;

bool keepReadersOut(int fd) {
  for (int waited = 0; waited < kReaderWaitMilliseconds; ++waited) {
    if (tryRecordLock(fd, true)) return true;
    ::usleep(1000);
  }
  return false;
}

}  // namespace

RosterStatus rewriteInPlace(int fd, uint64_t size, uint64_t same, std::string_view block,
                            SavedForm& form) {
  if (!withinSizeLimit(size)) return writeFailed(EFBIG);
  DeferredSignals deferred;
  // Readers are out before the reservation too, which may grow the file.
  const bool readersOut = keepReadersOut(fd);
  if (!reserve(fd, size)) {
    const int error = errno;
    if (readersOut) releaseRecordLock(fd);
    return writeFailed(error);
  }
  bool written = ::lseek(fd, static_cast<off_t>(same), SEEK_SET) >= 0 && writeAll(fd, block);
  while (written && !(block = form.next()).empty()) written = writeAll(fd, block);
  written = written && ::ftruncate(fd, static_cast<off_t>(size)) == 0;
  const int error = errno;
  if (readersOut) releaseRecordLock(fd);
  if (!written) return writeFailed(error);
  if (::fsync(fd) != 0) return writeFailed(errno);
  return {};
}

}  // namespace qingwu
