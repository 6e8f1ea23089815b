#pragma once
// Standard input and output as the program's GBK streams.

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "console/charset_converter.h"
#include "console/console_streambuf.h"

namespace qingwu {

class TerminalStreams {
 public:
  // Reads the locale's character set. Under a UTF-8 locale the streams
  // convert GBK to UTF-8 on the way out and UTF-8 to GBK on the way in; under
  // any other locale the bytes pass unchanged.
  TerminalStreams(int inputFd, int outputFd);
  ~TerminalStreams();

  std::istream& in() { return in_; }
  std::ostream& out() { return out_; }

  // A text of the locale's encoding, such as a setting, as GBK bytes.
  std::string toGbk(std::string_view text);

 private:
  std::unique_ptr<CharsetConverter> toTerminal_;
  std::unique_ptr<CharsetConverter> fromTerminal_;
  ConsoleOutBuf outBuf_;
  ConsoleInBuf inBuf_;
  std::ostream out_;
  std::istream in_;
};

}  // namespace qingwu
