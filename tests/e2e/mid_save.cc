/*
 * Starts the real program on prepared keys and returns as soon as the temporary file of a save
 * appears in its directory, so that a test can act in the middle of the save. The child is still
 * running then, and the caller has to wait for it.
 */
#include "e2e/mid_save.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace qingwu::test {

MidSave startUntilASaveBegins(const WorkDir& dir, const std::string& keys,
                              const RunOptions& options) {
  const int watch = ::inotify_init1(IN_CLOEXEC);
  // The watch is set before the fork, so even a save that begins at once is seen.
  if (watch < 0 || ::inotify_add_watch(watch, dir.path().c_str(), IN_CREATE) < 0) {
    throw std::runtime_error("inotify");
  }
  std::ofstream(dir.path() + "/keys") << keys;
  MidSave save;
  save.program = ::fork();
  if (save.program == 0) {
    std::freopen((dir.path() + "/keys").c_str(), "r", stdin);
    std::freopen("/dev/null", "w", stdout);
    execProgram(dir, options);
  }
  alignas(struct inotify_event) char events[4096];
  while (save.temporary.empty()) {
    const ssize_t got = ::read(watch, events, sizeof events);
    // If reading ends early, the temporary name is returned empty.
    if (got <= 0) break;
    for (char* at = events; at < events + got;) {
      auto* event = reinterpret_cast<struct inotify_event*>(at);
      const std::string name = event->len > 0 ? event->name : "";
      // Not the lock file, which is no save's.
      if (name.rfind(".Student.txt.", 0) == 0 && name != ".Student.txt.lock") save.temporary = name;
      // Events vary in length: each is followed by len bytes of name.
      at += sizeof(struct inotify_event) + event->len;
    }
  }
  ::close(watch);
  return save;
}

}  // namespace qingwu::test
