#pragma once
// The console as the dialogs see it: GBK text streams, clearing the screen,
// reading a secret without echo, and ending the process.

#include <functional>
#include <istream>
#include <ostream>

#include "console/echo_guard.h"

namespace qingwu {

class Console {
 public:
  // `inputFd` is the descriptor behind `in` when it may be a terminal, or -1.
  // What is written to `out` is visible before anything is read from `in`.
  Console(std::istream& in, std::ostream& out, int inputFd = -1);

  std::istream& in() { return in_; }
  std::ostream& out() { return out_; }

  // The next output starts at the top of an empty screen.
  void clearScreen();

  // What is typed while the guard lives is not shown.
  [[nodiscard]] EchoGuard hideTyping() { return EchoGuard(inputFd_); }

  // Flushes the output and ends the process with `status`.
  [[noreturn]] void endProcess(int status);

  // Replaces how the process ends, for a harness that must keep running.
  // The replacement must not return.
  void setProcessEnd(std::function<void(int)> end) { end_ = std::move(end); }

 private:
  std::istream& in_;
  std::ostream& out_;
  int inputFd_;
  std::function<void(int)> end_;
};

}  // namespace qingwu
