#pragma once
// Stream buffers over a file descriptor that read and write in large blocks
// and, given a converter, translate between the terminal's charset and GBK.

#include <streambuf>
#include <string>

#include "console/charset_converter.h"

namespace qingwu {

class ConsoleOutBuf : public std::streambuf {
 public:
  // `toTerminal` may be null: the bytes then pass unchanged. It must outlive
  // the buffer.
  ConsoleOutBuf(int fd, CharsetConverter* toTerminal);
  ~ConsoleOutBuf() override;

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool drain(bool final);

  int fd_;
  CharsetConverter* toTerminal_;
  std::string buffer_;
  std::string unfinished_;  // the start of a character cut off by a drain
  std::string converted_;
};

class ConsoleInBuf : public std::streambuf {
 public:
  // `fromTerminal` may be null: the bytes then pass unchanged.
  ConsoleInBuf(int fd, CharsetConverter* fromTerminal);

 protected:
  int_type underflow() override;

 private:
  int fd_;
  CharsetConverter* fromTerminal_;
  std::string raw_;
  std::string unfinished_;
  std::string converted_;
};

}  // namespace qingwu
