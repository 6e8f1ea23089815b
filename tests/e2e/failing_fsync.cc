// Preloaded into the program by a test: fsync and fdatasync of the new
// roster (a temporary file ".Student.txt.XXXXXX" beside the roster) fail
// with EIO, as a disk that cannot keep the data makes them fail. Every
// other descriptor is synced as usual.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool isNewRoster(int fd) {
  char link[64];
  char path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t size = ::readlink(link, path, sizeof path - 1);
  if (size <= 0) return false;
  path[size] = '\0';
  const char* name = std::strrchr(path, '/');
  return name != nullptr && std::strncmp(name, "/.Student.txt.", 14) == 0 &&
         std::strcmp(name, "/.Student.txt.lock") != 0;
}

using SyncCall = int (*)(int);

}  // namespace

extern "C" {

int fsync(int fd) {
  if (isNewRoster(fd)) {
    errno = EIO;
    return -1;
  }
  return reinterpret_cast<SyncCall>(::dlsym(RTLD_NEXT, "fsync"))(fd);
}

int fdatasync(int fd) {
  if (isNewRoster(fd)) {
    errno = EIO;
    return -1;
  }
  return reinterpret_cast<SyncCall>(::dlsym(RTLD_NEXT, "fdatasync"))(fd);
}

}  // extern "C"
