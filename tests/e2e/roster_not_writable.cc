// Preloaded into the program by a test: the roster cannot be opened for
// writing although the access check lets the user write it, as when its
// rights change between the two. (On a 64-bit system the program's openat
// is the only one; openat64 is the same call.)
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace {

bool writesTheRoster(const char* path, int flags) {
  const char* slash = std::strrchr(path, '/');
  const char* name = slash != nullptr ? slash + 1 : path;
  return std::strcmp(name, "Student.txt") == 0 && (flags & O_ACCMODE) != O_RDONLY;
}

using OpenAt = int (*)(int, const char*, int, ...);

}  // namespace

extern "C" {

int openat(int directory, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, mode_t);
    va_end(arguments);
  }
  if (writesTheRoster(path, flags)) {
    errno = EACCES;
    return -1;
  }
  static const auto next = reinterpret_cast<OpenAt>(::dlsym(RTLD_NEXT, "openat"));
  return next(directory, path, flags, mode);
}

}  // extern "C"
