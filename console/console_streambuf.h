#pragma once
// Stream buffers over a file descriptor that read and write in large blocks.
// What the output is made into on the way (the screen filter, then the
// terminal's charset) is done by ScreenFilter and TerminalWriter; the input
// is turned into GBK here.

#include <cstdint>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "charset/charset_converter.h"
#include "console/idle_limit.h"
#include "console/screen_filter.h"
#include "console/terminal_writer.h"

namespace qingwu {

class ConsoleOutBuf : public std::streambuf {
 public:
  // `toTerminal` may be null: the bytes then pass unchanged. It must outlive
  // the buffer. With `screen`, what a terminal would be shown wrongly is
  // filtered first (ScreenFilter).
  ConsoleOutBuf(int fd, CharsetConverter* toTerminal, bool screen);
  ~ConsoleOutBuf() override;

  // Writes `control` (an escape sequence of the program's own) after what
  // was written before it, past the screen filter.
  bool writeControl(std::string_view control);

 protected:
  int_type overflow(int_type c) override;
  int sync() override;
  // A write larger than the buffer's room goes out from where it is.
  std::streamsize xsputn(const char* data, std::streamsize size) override;

 private:
  // Writes out the buffer. Blanks held back by the filter stay back unless
  // the output is to be visible now (`all`).
  bool drain(bool all);
  // Filters `bytes` for the screen, when the output is one, and writes them.
  bool send(std::string_view bytes, bool all);

  bool screen_;
  ScreenFilter filter_;
  TerminalWriter writer_;
  std::string buffer_;
  std::string filtered_;
};

class ConsoleInBuf : public std::streambuf {
 public:
  // `fromTerminal` may be null: the bytes then pass unchanged. A read waits
  // for the descriptor by `idle`, and ends the input when it runs out.
  // REQUIRES: both outlive the buffer.
  ConsoleInBuf(int fd, CharsetConverter* fromTerminal, IdleLimit& idle);

  // How many bytes have been taken from the stream so far.
  uint64_t position() const;
  // Whether a character with no GBK form was replaced in [from, to).
  bool replacedBetween(uint64_t from, uint64_t to) const;

  // Zeroes the bytes already taken that the buffer still holds, such as a
  // secret just read; what is still to be read stays.
  void wipe();

 protected:
  int_type underflow() override;
  // Drops what was read from the descriptor but not taken yet: typed-ahead
  // text that a prompt must not receive.
  int sync() override;

 private:
  // Makes `size` bytes at `bytes` the next to be taken.
  void show(char* bytes, size_t size);
  // Reads from the descriptor, or gives 0 when the idle limit ran out.
  ssize_t readSome();
  // Keeps the positions of the characters replaced in the block just shown.
  void rememberReplacements();

  int fd_;
  CharsetConverter* fromTerminal_;
  std::string raw_;
  std::string unfinished_;
  std::string converted_;
  std::string next_;
  uint64_t shownStart_ = 0;  // the position of the get area's start
  // Positions of replaced characters, kept from the start of the line in
  // progress on: a word never spans two lines.
  std::vector<uint64_t> replacements_;
  uint64_t lineStart_ = 0;
  std::vector<size_t> replacedHere_;
  IdleLimit& idle_;
};

}  // namespace qingwu
