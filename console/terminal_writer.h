#pragma once
// The last step of the program's output: GBK bytes turned into the
// terminal's charset, when it has another, and written to the descriptor.
// A character that one write cuts off waits for the next.

#include <string>
#include <string_view>

#include "charset/charset_converter.h"

namespace qingwu {

class TerminalWriter {
 public:
  // `toTerminal` may be null: the bytes then pass unchanged. It must outlive
  // the writer.
  TerminalWriter(int fd, CharsetConverter* toTerminal) : fd_(fd), toTerminal_(toTerminal) {}

  // Converts and writes `bytes`; with `whole`, a cut-off character at their
  // end is written too (replaced) instead of waiting. False on a write error.
  bool write(std::string_view bytes, bool whole);
  // Writes `bytes` as they are, after what was written before.
  bool writeUnconverted(std::string_view bytes);

 private:
  int fd_;
  CharsetConverter* toTerminal_;
  std::string unfinished_;  // the start of a character cut off by a write
  std::string converted_;
};

}  // namespace qingwu
