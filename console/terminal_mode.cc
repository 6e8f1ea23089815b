#include "console/terminal_mode.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

namespace qingwu {
namespace {

// Every signal whose default action ends the process, and the terminal stop;
// the real-time signals are added from SIGRTMIN to SIGRTMAX.
constexpr int kCaughtSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,
    SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,   SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
    SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGSYS,  SIGTSTP};

// A handler cannot reach a guard, so what it needs lives here while any
// guard is active.
int guardedFd = -1;
int activeGuards = 0;
struct termios originalSettings;  // before the first guard
struct termios currentSettings;   // as the innermost guard set them
struct sigaction savedActions[NSIG];
bool caught[NSIG];

void catchSignal(int signal);
void (*lastWords)(int signal) = nullptr;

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
  ::tcsetattr(guardedFd, TCSANOW, &originalSettings);
  setDefault(signal);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  if (signal != SIGTSTP) {
    if (lastWords != nullptr) lastWords(signal);
    // Ends the process the way the signal would have, once the handler
    // returns and the signal is no longer held back.
    ::raise(signal);
    errno = savedErrno;
    return;
  }
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(SIGTSTP);  // stops here until SIGCONT
  install(SIGTSTP);
  ::tcsetattr(guardedFd, TCSANOW, &currentSettings);
  errno = savedErrno;
}

bool catchable(int signal) {
  return signal != SIGKILL && signal != SIGSTOP && signal != SIGCONT &&
         signal != SIGCHLD && signal != SIGURG && signal != SIGWINCH && signal != SIGTTIN &&
         signal != SIGTTOU;
}

void take(int signal) {
  struct sigaction current;
  caught[signal] = ::sigaction(signal, nullptr, &current) == 0 &&
                   current.sa_handler == SIG_DFL;  // an ignored one stays ignored
  if (!caught[signal]) return;
  savedActions[signal] = current;
  install(signal);
}

void catchAll() {
  for (int signal : kCaughtSignals) take(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    if (catchable(signal)) take(signal);
  }
}

void releaseAll() {
  for (int signal = 1; signal < NSIG; ++signal) {
    if (caught[signal]) ::sigaction(signal, &savedActions[signal], nullptr);
    caught[signal] = false;
  }
}

struct termios changed(struct termios settings, TerminalMode::Change change) {
  switch (change) {
    case TerminalMode::Change::kHideTyping:
      settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      break;
    case TerminalMode::Change::kKiosk:
      for (int key : {VINTR, VQUIT, VSUSP, VEOF}) settings.c_cc[key] = _POSIX_VDISABLE;
      // Ctrl-S would freeze the screen, with a card on it, until Ctrl-Q.
      settings.c_iflag &= ~static_cast<tcflag_t>(IXON);
      break;
  }
  return settings;
}

}  // namespace

void TerminalMode::setLastWords(void (*words)(int signal)) { lastWords = words; }

TerminalMode::TerminalMode(int fd, Change change) : fd_(fd) {
  if (fd < 0 || !::isatty(fd) || ::tcgetattr(fd, &previous_) != 0) return;
  if (activeGuards++ == 0) {
    originalSettings = previous_;
    guardedFd = fd;
    catchAll();
  }
  currentSettings = changed(previous_, change);
  ::tcsetattr(fd, change == Change::kHideTyping ? TCSAFLUSH : TCSANOW, &currentSettings);
  active_ = true;
}

TerminalMode::TerminalMode(TerminalMode&& other) noexcept
    : fd_(other.fd_), active_(other.active_), previous_(other.previous_) {
  other.active_ = false;
}

TerminalMode::~TerminalMode() {
  if (!active_) return;
  currentSettings = previous_;
  ::tcsetattr(fd_, TCSANOW, &previous_);
  if (--activeGuards == 0) {
    releaseAll();
    guardedFd = -1;
  }
}

}  // namespace qingwu
