/*
 * Starts the program in a child process and returns once a save has created its temporary file, so
 * that a test can act in the middle of it. An inotify watch on the work directory reports the
 * file's name. If the program ends first, or 60 seconds pass, `failure` says why and `program` is
 * -1. Options from holdSave keep that save waiting until releaseSave is called.
 */
#include "e2e/mid_save.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "common/test_place.h"

namespace qingwu::test {
namespace {

// holdSave and releaseSave must agree on this path, or the save waits out its limit.
std::string releasePath(const WorkDir& dir) { return dir.path() + "/release-the-save"; }

// What the program wrote to the file with no name open as `fd`.
std::string contentOf(int fd) { return readFile("/proc/self/fd/" + std::to_string(fd)); }

}  // namespace

MidSave startUntilASaveBegins(const WorkDir& dir, const std::string& keys,
                              const RunOptions& options) {
  // Watching starts before the fork, so a file created at once is not missed.
  const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (watch < 0 || ::inotify_add_watch(watch, dir.path().c_str(), IN_CREATE) < 0) {
    throw std::runtime_error("inotify");
  }
  const int input = fileWithNoName("keys", keys);
  const int said = fileWithNoName("said", "");
  stagedProgram();
  MidSave save;
  save.program = ::fork();
  if (save.program == 0) {
    ::dup2(input, STDIN_FILENO);
    std::freopen("/dev/null", "w", stdout);
    ::dup2(said, STDERR_FILENO);
    execProgram(dir, options);
  }
  ::close(input);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  alignas(struct inotify_event) char events[4096];
  while (save.temporary.empty()) {
    int status = 0;
    if (::waitpid(save.program, &status, WNOHANG) == save.program) {
      save.failure = (WIFEXITED(status) ? "the program ended with status " + std::to_string(WEXITSTATUS(status))
                                        : "the program was ended by signal " + std::to_string(WTERMSIG(status))) +
                     " before a save began; it said: " + contentOf(said);
      save.program = -1;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(save.program, SIGKILL);
      ::waitpid(save.program, nullptr, 0);
      save.failure = "no save began within 60 s; the program said: " + contentOf(said);
      save.program = -1;
      break;
    }
    struct pollfd ready = {watch, POLLIN, 0};
    // Wakes after 100 ms without an event, so an ended program and the deadline are still noticed.
    if (::poll(&ready, 1, 100) <= 0) continue;
    const ssize_t got = ::read(watch, events, sizeof events);
    for (char* at = events; got > 0 && at < events + got;) {
      auto* event = reinterpret_cast<struct inotify_event*>(at);
      const std::string name = event->len > 0 ? event->name : "";
      // Not the lock file, which is no save's.
      if (name.rfind(".Student.txt.", 0) == 0 && name != ".Student.txt.lock") save.temporary = name;
      // Events vary in length: the name follows the fixed part and takes `len` bytes.
      at += sizeof(struct inotify_event) + event->len;
    }
  }
  ::close(said);
  ::close(watch);
  return save;
}

RunOptions holdSave(const WorkDir& dir, RunOptions options) {
  options.preload.push_back(QINGWU_HELD_SAVE);
  options.environment.emplace_back("QINGWU_SAVE_HELD_UNTIL", releasePath(dir));
  return options;
}

// The file stays empty; its existence is the signal.
void releaseSave(const WorkDir& dir) { std::ofstream(releasePath(dir)).close(); }

}  // namespace qingwu::test
