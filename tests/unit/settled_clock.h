#pragma once
// Waits until the coarse clock that the roster's notes of a file's content
// go by (KnownContent::clockNow) is past the change time of the file at
// `path`, so that a note made now is trusted: a condition, not a guessed
// wait.

#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace qingwu::test
