// Preloaded into the program by a test: a file system that cannot reserve
// space without making the file longer (fallocate fails with EOPNOTSUPP,
// and posix_fallocate writes the blocks, growing the file with zeros). Such
// a reservation is let through only while readers are kept out of the file
// (an exclusive record lock on it): else a reader could meet the zeros, and
// it fails with EIO.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

using Reserve = int (*)(int, off_t, off_t);

// Whether a reader's lock on the file open as `fd` would be refused.
bool readersKeptOut(int fd) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  const int reader = ::open(path, O_RDONLY | O_CLOEXEC);
  if (reader < 0) return false;
  struct flock lock = {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  const bool out = ::fcntl(reader, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  ::close(reader);
  return out;
}

}  // namespace

extern "C" {

int fallocate(int, int, off_t, off_t) {
  errno = EOPNOTSUPP;
  return -1;
}

int posix_fallocate(int fd, off_t offset, off_t length) {
  if (!readersKeptOut(fd)) return EIO;
  return reinterpret_cast<Reserve>(::dlsym(RTLD_NEXT, "posix_fallocate"))(fd, offset, length);
}

}  // extern "C"
