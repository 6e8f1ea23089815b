#pragma once
// The console as the dialogs see it: GBK text streams, clearing the screen,
// reading a secret without echo and a file's name with line editing, how
// long the input may pause, and the wait for another session. Behind it is
// either the terminal or, for tests and fuzzers, plain string streams. It
// never ends the process: only the shell does.

#include <chrono>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "console/terminal_streams.h"

namespace qingwu {

// What was typed at a prompt that does not echo.
struct Secret {
  std::optional<std::string> text;  // nothing when the input ended first
  bool exact = true;                // false when a character had no GBK form
};

class Console {
 public:
  // Plain streams: nothing is hidden, nothing waits.
  Console(std::istream& in, std::ostream& out);
  // The terminal. REQUIRES: `terminal` outlives the console.
  explicit Console(TerminalStreams& terminal);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // What is written to `out` is visible before anything is read from `in`.
  std::istream& in() { return in_; }
  std::ostream& out() { return out_; }
  // Standard error, for what goes beside the screens (a failure's reason);
  // plain streams have none, and what is written there is dropped. A
  // classroom terminal's goes to its log.
  std::ostream& err() { return errElsewhere_ != nullptr ? *errElsewhere_ : err_; }

  // The next output starts at the top of an empty screen.
  void clearScreen();

  // The rows of the terminal's screen as it is now; 0 for plain streams or
  // an output that is no terminal (nothing is paged then).
  int screenRows() const;

  // One word, or the rest of the line (its line end taken too), read without
  // echo at a terminal; what was typed there before the prompt is dropped.
  Secret readHiddenWord();
  Secret readHiddenLine();

  // Writes `prompt` and reads a line naming a file: at a terminal edited as
  // in a shell, with Tab completing the names of the current directory;
  // from plain streams or a pipe the rest of the last answer's line when it
  // holds more than blanks, else the next line, as it is. Both take the line
  // end. Nothing when the input ended, or at Ctrl-D.
  std::optional<std::string> readFileName(const std::string& prompt);
  // A typed (GBK) file name as the system's calls take it: in the locale's
  // encoding.
  std::string pathOf(const std::string& typed) const;

  // While waiting for another session: whether the user can give up with
  // Enter (only at a terminal), whether Enter came within `milliseconds`,
  // and dropping what was typed meanwhile, so that it answers nothing.
  bool canWatchForEnter() const;
  bool enterPressedWithin(int milliseconds);
  void dropTypedKeys();

  // Whether what is read is typed at a terminal (not a pipe's, a file's).
  bool inputIsTerminal() const;

  // The kiosk's screen: clearing it erases the terminal's scrollback too,
  // so that nobody can scroll back to what the last person saw.
  void eraseScrollbackOnClear() { eraseScrollback_ = true; }

  // The kiosk's: what would go to standard error goes to `log` (REQUIRES:
  // it outlives the console), and the screen, which is all its users see,
  // says a roster failure in words for them.
  void becomeClassroomTerminal(std::ostream& log) { errElsewhere_ = &log; }
  bool isClassroomTerminal() const { return errElsewhere_ != nullptr; }

  // With a limit, input that does not come for `seconds` ends the input, as
  // at the end of a file; only a terminal has one. It counts during a wait
  // for another session too (enterPressedWithin() then says true). idledOut()
  // tells such an end from a real one, and resumeAfterIdle() takes input
  // again, fresh: what was typed before the end, a half-typed word in the
  // terminal's line among it, is dropped.
  void setIdleLimit(int seconds);
  bool idledOut() const;
  void resumeAfterIdle();
  // Runs `read` with an idle limit of at most `seconds`, where there is a
  // limit at all: what a screen shows of others must not stay for long.
  template <typename Read>
  auto withIdleLimitAtMost(int seconds, Read read) {
    IdleLimit* limit = idleLimit();
    IdleLimit::Scope shorter(limit, limit != nullptr ? limit->atMost(seconds) : -1);
    return read();
  }
  // The idle limit of a dialog that holds the roster (the kiosk's own, where
  // that is shorter): nobody holds the roster by walking away.
  // runHoldingTheRoster() runs such a dialog; true when this limit ended its
  // input, which is then taken again, fresh, for the menu that follows.
  void setHoldingIdleLimit(int seconds);
  bool runHoldingTheRoster(const std::function<void()>& dialog);
  // Runs `read` with no idle limit: the login screen may wait for ever.
  template <typename Read>
  auto withoutIdleLimit(Read read) {
    IdleLimit::Scope none(idleLimit(), -1);
    return read();
  }

 private:
  Secret readHidden(const std::function<std::optional<std::string>()>& read);
  // The terminal's; none for plain streams.
  IdleLimit* idleLimit() { return terminal_ != nullptr ? &terminal_->idle() : nullptr; }
  bool idleLimitPassedWhileWaiting();

  std::istream& in_;
  std::ostream& out_;
  std::ostream noErr_{nullptr};
  std::ostream& err_;
  std::ostream* errElsewhere_ = nullptr;
  TerminalStreams* terminal_ = nullptr;
  bool eraseScrollback_ = false;
};

}  // namespace qingwu
