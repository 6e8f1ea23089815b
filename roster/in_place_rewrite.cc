#include "roster/in_place_rewrite.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/deferred_signals.h"
#include "files/file_io.h"

namespace qingwu {
namespace {

constexpr RosterStatus kWriteFailed{RosterStatus::kWriteFailed, 0};

// A write beyond the file-size limit would fail halfway, even inside the
// file's present length, where reserving space does not look at the limit.
bool withinSizeLimit(uint64_t size) {
  struct rlimit limit;
  return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
         size <= limit.rlim_cur;
}

// Reserves the blocks for `size` bytes. A reservation that fails may have
// grown the file: it gets its old length back.
bool reserve(int fd, uint64_t size) {
  struct stat before;
  if (::fstat(fd, &before) != 0) return false;
  if (size == 0 || ::posix_fallocate(fd, 0, static_cast<off_t>(size)) == 0) return true;
  struct stat after;
  if (::fstat(fd, &after) == 0 && after.st_size != before.st_size) {
    int ignored = ::ftruncate(fd, before.st_size);
    (void)ignored;
  }
  return false;
}

}  // namespace

RosterStatus rewriteInPlace(int fd, uint64_t size, uint64_t same, std::string_view block,
                            SavedForm& form) {
  if (!withinSizeLimit(size)) return kWriteFailed;
  DeferredSignals deferred;
  if (!reserve(fd, size)) return kWriteFailed;
  bool written = ::lseek(fd, static_cast<off_t>(same), SEEK_SET) >= 0 && writeAll(fd, block);
  while (written && !(block = form.next()).empty()) written = writeAll(fd, block);
  if (!written || ::ftruncate(fd, static_cast<off_t>(size)) != 0 || ::fsync(fd) != 0) {
    return kWriteFailed;
  }
  return {};
}

}  // namespace qingwu
