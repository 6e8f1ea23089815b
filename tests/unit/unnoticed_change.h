#pragma once
// What the tests of a roster's note of its content (KnownContent) do to the
// file: wait until the coarse clock that the notes go by is past the
// file's change time, so that a note made now is trusted (a condition, not
// a guessed wait); and change a byte of it as another program may, keeping
// its length and putting its times back, which only the bytes tell.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "roster/known_content.h"

namespace qingwu::test {

inline void waitUntilSettled(const std::string& path) {
  struct stat info = {};
  ::stat(path.c_str(), &info);
  const struct timespec changed = info.st_ctim;
  for (struct timespec now = KnownContent::clockNow();
       now.tv_sec < changed.tv_sec || (now.tv_sec == changed.tv_sec && now.tv_nsec <= changed.tv_nsec);
       now = KnownContent::clockNow()) {
    ::usleep(1000);
  }
}

// The byte at `at` of the file at `path` becomes `byte`; false when the
// times could not be put back.
inline bool changeByteUnnoticed(const std::string& path, size_t at, char byte) {
  struct stat before = {};
  ::stat(path.c_str(), &before);
  {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(at));
    file.put(byte);
  }
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

}  // namespace qingwu::test
