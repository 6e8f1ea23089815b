#include "files/record_lock.h"

#include <fcntl.h>

namespace qingwu {
namespace {

bool setLock(int fd, short type) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // the whole file, however long it grows
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

}  // namespace

bool tryRecordLock(int fd, bool exclusive) { return setLock(fd, exclusive ? F_WRLCK : F_RDLCK); }

void releaseRecordLock(int fd) { setLock(fd, F_UNLCK); }

}  // namespace qingwu
