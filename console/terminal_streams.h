#pragma once
// Standard input, output and error as the program's GBK streams, and what
// only the terminal behind them can do.

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "charset/charset_converter.h"
#include "console/console_streambuf.h"
#include "console/idle_limit.h"
#include "console/terminal_mode.h"

namespace qingwu {

class TerminalStreams {
 public:
  // Reads the locale's character set. Under a UTF-8 locale the streams
  // convert GBK to UTF-8 on the way out and UTF-8 to GBK on the way in; under
  // any other locale the bytes pass unchanged. Output that goes to a
  // terminal passes the ScreenFilter; through a pipe every byte stays.
  TerminalStreams(int inputFd, int outputFd, int errorFd);
  ~TerminalStreams();
  TerminalStreams(const TerminalStreams&) = delete;
  TerminalStreams& operator=(const TerminalStreams&) = delete;

  std::istream& in() { return in_; }
  std::ostream& out() { return out_; }
  std::ostream& err() { return err_; }

  bool inputIsTerminal() const { return inputIsTerminal_; }
  bool outputIsTerminal() const { return outputIsTerminal_; }

  // How many rows the output terminal shows now, or 0 when the output is no
  // terminal or does not say.
  int outputRows() const;

  // Writes one of the program's escape sequences to the output.
  void writeControl(std::string_view control);

  // Echo off at a terminal, and what was typed ahead of the prompt dropped.
  [[nodiscard]] TerminalMode hideTyping();
  // At a terminal: whether a line (Enter) was typed within `milliseconds`,
  // taking it; and dropping what was typed but not read yet.
  bool lineTypedWithin(int milliseconds);
  void dropTypedKeys();
  // Zeroes what the input buffers hold, after a secret was read.
  void wipeInput() { inBuf_.wipe(); }

  // Writes `prompt` (GBK) and reads a line at the terminal with line editing
  // and Tab completing file names (line_editor.h); a line typed ahead is
  // taken instead. Returns the line in GBK; nothing after Ctrl-D, or when the
  // idle limit ran out (the input then ends, as idledOut() tells).
  // REQUIRES: the input and the output are the terminal.
  std::optional<std::string> readEditedLine(std::string_view prompt);

  // The kiosk's keyboard: no key raises a signal or ends the input.
  [[nodiscard]] TerminalMode keysCannotEndTheProgram();

  // How long a read from `in()` waits for a key before the input ends
  // (idle_limit.h); a wait for another session counts by it too.
  // resumeAfterIdle() makes the stream readable again after such an end.
  IdleLimit& idle() { return idle_; }
  const IdleLimit& idle() const { return idle_; }
  void resumeAfterIdle();
  // Ends the input as the idle limit does, from outside a read (a wait).
  void endInputForIdle();

  // How many bytes have been taken from `in()`, and whether a typed
  // character with no GBK form was replaced by '?' between two positions.
  uint64_t inputPosition() const { return inBuf_.position(); }
  bool replacedBetween(uint64_t from, uint64_t to) const {
    return inBuf_.replacedBetween(from, to);
  }

  // A text of the locale's encoding, such as a setting or an argument, as
  // GBK bytes: with '?' for a character that has no GBK form, or exactly,
  // and then nothing when a character of it has none.
  std::string toGbk(std::string_view text);
  // GBK text in the locale's encoding, such as a typed file name to open.
  std::string fromGbk(std::string_view gbk);
  std::optional<std::string> toGbkExactly(std::string_view text);

 private:
  int inputFd_;
  int outputFd_;
  bool keysCannotEnd_ = false;  // the kiosk's keyboard, for the whole run
  IdleLimit idle_;
  bool inputIsTerminal_;
  bool outputIsTerminal_;
  std::unique_ptr<CharsetConverter> toTerminal_;
  std::unique_ptr<CharsetConverter> toTerminalErr_;
  std::unique_ptr<CharsetConverter> fromTerminal_;
  ConsoleOutBuf outBuf_;
  ConsoleOutBuf errBuf_;
  ConsoleInBuf inBuf_;
  std::ostream out_;
  std::ostream err_;
  std::istream in_;
};

}  // namespace qingwu
