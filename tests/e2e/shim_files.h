#pragma once
// Which of the roster's files a descriptor of the program is open on, for
// the shims that the tests preload into it (read from /proc/self/fd).

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace qingwu::test {

enum class RosterFileKind { kNone, kRoster, kNewRoster };

inline RosterFileKind rosterFileOf(int fd) {
  char link[64];
  char path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t size = ::readlink(link, path, sizeof path - 1);
  if (size <= 0) return RosterFileKind::kNone;
  path[size] = '\0';
  const char* name = std::strrchr(path, '/');
  if (name == nullptr) return RosterFileKind::kNone;
  if (std::strcmp(name, "/Student.txt") == 0) return RosterFileKind::kRoster;
  // The save's temporary file ".Student.txt.XXXXXX", not the lock file.
  if (std::strncmp(name, "/.Student.txt.", 14) == 0 && std::strcmp(name, "/.Student.txt.lock") != 0) {
    return RosterFileKind::kNewRoster;
  }
  return RosterFileKind::kNone;
}

}  // namespace qingwu::test
