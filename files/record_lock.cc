#include "files/record_lock.h"

#include <fcntl.h>

namespace qingwu {
namespace {

// Far beyond the largest file a file system holds.
constexpr off_t kHolderMark = static_cast<off_t>(1) << 62;

struct flock range(short type, off_t start, off_t length) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  return lock;
}

bool setLock(int fd, short type) {
  struct flock lock = range(type, 0, kHolderMark);
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

}  // namespace

bool tryRecordLock(int fd, bool exclusive) { return setLock(fd, exclusive ? F_WRLCK : F_RDLCK); }

void releaseRecordLock(int fd) { setLock(fd, F_UNLCK); }

bool tryHolderMark(int fd) {
  struct flock lock = range(F_WRLCK, kHolderMark, 1);
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

MarkHolding markHolding(int fd) {
  // Asked as for a write lock, which any lock there stands in the way of.
  struct flock lock = range(F_WRLCK, kHolderMark, 1);
  MarkHolding holding;
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0 || lock.l_type == F_UNLCK) return holding;
  holding.held = true;
  holding.process = lock.l_pid > 0 ? lock.l_pid : -1;
  return holding;
}

}  // namespace qingwu
