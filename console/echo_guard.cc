#include "console/echo_guard.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

namespace qingwu {
namespace {

// Every signal whose default action ends the process, and the terminal stop.
constexpr int kCaughtSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,
    SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,   SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
    SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGSYS,  SIGTSTP};
constexpr int kFirstRealTime = 34;  // SIGRTMIN may be above glibc's own
constexpr int kLastSignal = 64;

// A handler cannot reach the guard, so the settings live here while echo is
// off. Only one guard is ever active at a time.
int guardedFd = -1;
struct termios savedSettings;
struct termios hiddenSettings;
struct sigaction savedActions[kLastSignal + 1];
bool caught[kLastSignal + 1];

void catchSignal(int signal);

void install(int signal) {
  struct sigaction action = {};
  action.sa_handler = catchSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

void setDefault(int signal) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
}

// Async-signal-safe only: terminal settings, dispositions, the mask, raise.
void catchSignal(int signal) {
  const int savedErrno = errno;
  ::tcsetattr(guardedFd, TCSANOW, &savedSettings);
  setDefault(signal);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  if (signal != SIGTSTP) {
    // Ends the process the way the signal would have, once the handler
    // returns and the signal is no longer held back.
    ::raise(signal);
    errno = savedErrno;
    return;
  }
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(SIGTSTP);  // stops here until SIGCONT
  install(SIGTSTP);
  ::tcsetattr(guardedFd, TCSANOW, &hiddenSettings);
  errno = savedErrno;
}

bool catchable(int signal) {
  return signal != SIGKILL && signal != SIGSTOP && signal != SIGCONT &&
         signal != SIGCHLD && signal != SIGURG && signal != SIGWINCH && signal != SIGTTIN &&
         signal != SIGTTOU;
}

void catchAll() {
  auto take = [](int signal) {
    struct sigaction current;
    caught[signal] = ::sigaction(signal, nullptr, &current) == 0 &&
                     current.sa_handler == SIG_DFL;  // an ignored one stays ignored
    if (!caught[signal]) return;
    savedActions[signal] = current;
    install(signal);
  };
  for (int signal : kCaughtSignals) take(signal);
  for (int signal = kFirstRealTime; signal <= kLastSignal; ++signal) {
    if (catchable(signal)) take(signal);
  }
}

void releaseAll() {
  for (int signal = 1; signal <= kLastSignal; ++signal) {
    if (caught[signal]) ::sigaction(signal, &savedActions[signal], nullptr);
    caught[signal] = false;
  }
}

}  // namespace

EchoGuard::EchoGuard(int fd) : fd_(fd) {
  struct termios settings;
  if (fd < 0 || !::isatty(fd) || ::tcgetattr(fd, &settings) != 0) return;
  savedSettings = settings;
  hiddenSettings = settings;
  hiddenSettings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  guardedFd = fd;
  catchAll();
  ::tcsetattr(fd, TCSAFLUSH, &hiddenSettings);
  active_ = true;
}

EchoGuard::EchoGuard(EchoGuard&& other) noexcept : fd_(other.fd_), active_(other.active_) {
  other.active_ = false;
}

EchoGuard::~EchoGuard() {
  if (!active_) return;
  ::tcsetattr(fd_, TCSANOW, &savedSettings);
  releaseAll();
  guardedFd = -1;
}

}  // namespace qingwu
