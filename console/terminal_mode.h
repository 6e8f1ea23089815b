#pragma once
// A change of the terminal's settings for the lifetime of a guard: echo off
// for a secret, or the kiosk's keyboard that cannot end the program.
//
// Guards nest: each gives back the settings it found. While any of them is
// active, a signal whose default action ends the process first puts back
// the settings the terminal had before the first guard, and a terminal stop
// gives those back while the program is stopped and the guarded ones again
// when it continues.

#include <termios.h>

namespace qingwu {

class TerminalMode {
 public:
  enum class Change {
    kHideTyping,  // no echo; what was typed before is discarded (TCSAFLUSH)
    kKiosk,       // Ctrl-C, Ctrl-\, Ctrl-Z and Ctrl-D are ordinary keys, and
                  // Ctrl-S and Ctrl-Q (output flow control) do nothing
  };

  // `words` runs in the handler of a signal that ends the program while a
  // guard is active, after the terminal is restored and before the end.
  // REQUIRES: `words` is async-signal-safe.
  static void setLastWords(void (*words)(int signal));

  // Applies `change` to `fd` when it is a terminal; otherwise does nothing.
  // REQUIRES: guards on one descriptor are destroyed in reverse order.
  TerminalMode(int fd, Change change);
  ~TerminalMode();
  TerminalMode(TerminalMode&& other) noexcept;
  TerminalMode(const TerminalMode&) = delete;
  TerminalMode& operator=(const TerminalMode&) = delete;
  TerminalMode& operator=(TerminalMode&&) = delete;

  bool active() const { return active_; }

 private:
  int fd_;
  bool active_ = false;
  struct termios previous_ = {};
};

}  // namespace qingwu
