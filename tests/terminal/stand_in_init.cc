// An init for the tests, as sysvinit and busybox init run a "respawn" line
// of /etc/inittab that holds a shell's character: fork, setsid() in the
// child, /bin/sh -c "exec LINE" (with the standard streams on /dev/null:
// the line opens its terminal itself), and
// again when it ends, unless it comes back ten times within two minutes
// ("respawning too fast", which disables the line). Each start and end is
// written to LOG as it happens:
//   started PID
//   ended PID STATUS          (STATUS: the exit status, or signal N)
//   respawning too fast: disabled
// SIGTERM ends the running line's session and then the init.
//
// Usage: stand_in_init LOG LINE [TTY]

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <string>

namespace {

constexpr int kMostStarts = 10;
constexpr auto kWithin = std::chrono::minutes(2);

volatile sig_atomic_t stopping = 0;

void stop(int) { stopping = 1; }

void note(FILE* log, const std::string& line) {
  std::fprintf(log, "%s\n", line.c_str());
  std::fflush(log);
}

pid_t spawn(const char* line, const char* terminal) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  ::signal(SIGTERM, SIG_DFL);
  ::setsid();
  const int stdio = ::open(terminal != nullptr ? terminal : "/dev/null", O_RDWR);
  if (stdio < 0) ::_exit(1);
  for (int fd = 0; fd < 3; ++fd) ::dup2(stdio, fd);
  if (stdio > 2) ::close(stdio);
  const std::string command = std::string("exec ") + line;
  ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
  ::_exit(127);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: stand_in_init LOG LINE [TTY]\n");
    return 2;
  }
  FILE* log = std::fopen(argv[1], "a");
  if (log == nullptr) return 1;
  struct sigaction onTerm = {};
  onTerm.sa_handler = stop;
  ::sigaction(SIGTERM, &onTerm, nullptr);
  std::deque<std::chrono::steady_clock::time_point> starts;
  while (!stopping) {
    const auto now = std::chrono::steady_clock::now();
    while (!starts.empty() && now - starts.front() > kWithin) starts.pop_front();
    if (static_cast<int>(starts.size()) >= kMostStarts) {
      note(log, "respawning too fast: disabled");
      return 1;
    }
    starts.push_back(now);
    const pid_t child = spawn(argv[2], argc == 4 ? argv[3] : nullptr);
    if (child < 0) return 1;
    note(log, "started " + std::to_string(child));
    // Asked to stop, the line's process group goes first, and its end is
    // noted; looked at every few milliseconds, so no signal is missed.
    int status = 0;
    bool stopped = false;
    for (pid_t ended = 0; ended != child;) {
      ended = ::waitpid(child, &status, WNOHANG);
      if (ended < 0 && errno != EINTR) return 1;
      if (stopping && !stopped) {
        ::kill(-child, SIGTERM);
        stopped = true;
      }
      if (ended != child) ::usleep(10000);
    }
    note(log, "ended " + std::to_string(child) + " " +
                  (WIFEXITED(status) ? std::to_string(WEXITSTATUS(status))
                                     : "signal " + std::to_string(WTERMSIG(status))));
  }
  return 0;
}
