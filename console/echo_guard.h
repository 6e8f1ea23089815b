#pragma once
// Keeps a terminal from echoing what is typed, for the guard's lifetime.

#include <termios.h>

namespace qingwu {

class EchoGuard {
 public:
  // Switches echo off on `fd` when it is a terminal, as getpass(3) does:
  // with TCSAFLUSH, so that what was typed before is discarded and never
  // taken as the secret. Otherwise does nothing. The terminal's settings
  // come back when the guard is destroyed, and before any signal whose
  // default action ends the process does so. A terminal stop (Ctrl-Z)
  // gives echo back while the program is stopped and takes it away again
  // when it continues.
  // REQUIRES: no other guard is active.
  explicit EchoGuard(int fd);
  ~EchoGuard();
  EchoGuard(EchoGuard&& other) noexcept;
  EchoGuard(const EchoGuard&) = delete;
  EchoGuard& operator=(const EchoGuard&) = delete;
  EchoGuard& operator=(EchoGuard&&) = delete;

  bool active() const { return active_; }

 private:
  int fd_;
  bool active_ = false;
};

}  // namespace qingwu
