#include "console/echo_guard.h"

#include <unistd.h>

#include <csignal>
#include <iterator>

namespace qingwu {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// A signal handler cannot reach the guard, so the settings to restore live
// here while echo is off. Only one guard is ever active at a time.
int guardedFd = -1;
struct termios savedSettings;
struct sigaction savedActions[sizeof kEndingSignals / sizeof kEndingSignals[0]];

void restoreAndReraise(int signal) {
  ::tcsetattr(guardedFd, TCSANOW, &savedSettings);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

EchoGuard::EchoGuard(int fd) : fd_(fd) {
  struct termios settings;
  if (fd < 0 || !::isatty(fd) || ::tcgetattr(fd, &settings) != 0) return;
  savedSettings = settings;
  guardedFd = fd;
  struct sigaction action = {};
  action.sa_handler = restoreAndReraise;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
    ::sigaction(kEndingSignals[i], &action, &savedActions[i]);
  }
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  ::tcsetattr(fd, TCSANOW, &settings);
  active_ = true;
}

EchoGuard::EchoGuard(EchoGuard&& other) noexcept
    : fd_(other.fd_), active_(other.active_) {
  other.active_ = false;
}

EchoGuard::~EchoGuard() {
  if (!active_) return;
  ::tcsetattr(fd_, TCSANOW, &savedSettings);
  for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
    ::sigaction(kEndingSignals[i], &savedActions[i], nullptr);
  }
  guardedFd = -1;
}

}  // namespace qingwu
