// Preloaded into the program by a test: a full file system that reserves no
// space ahead. fallocate fails with EOPNOTSUPP, and posix_fallocate, which
// would then write the blocks, finds no room: it says ENOSPC as its result
// and leaves errno alone, as the C library's does.
#include <fcntl.h>

#include <cerrno>

extern "C" {

int fallocate(int, int, off_t, off_t) {
  errno = EOPNOTSUPP;
  return -1;
}

int posix_fallocate(int, off_t, off_t) { return ENOSPC; }

}  // extern "C"
