#pragma once
// Keeps a terminal from echoing what is typed, for the guard's lifetime.

#include <termios.h>

namespace qingwu {

class EchoGuard {
 public:
  // Switches echo off on `fd` when it is a terminal; otherwise does nothing.
  // The terminal's settings come back when the guard is destroyed, and also
  // when an interrupt, hang-up or termination signal ends the process first.
  explicit EchoGuard(int fd);
  ~EchoGuard();
  EchoGuard(EchoGuard&& other) noexcept;
  EchoGuard(const EchoGuard&) = delete;
  EchoGuard& operator=(const EchoGuard&) = delete;
  EchoGuard& operator=(EchoGuard&&) = delete;

 private:
  int fd_;
  bool active_ = false;
};

}  // namespace qingwu
