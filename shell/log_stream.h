#pragma once
// What a classroom terminal would write to standard error, sent to the
// system log instead, a line at a time: its standard error may be the very
// screen a student looks at (a console, kmscon, a terminal window), and
// the log is where whoever looks after the terminal reads.

#include <ostream>
#include <streambuf>
#include <string>

#include "charset/charset_converter.h"
#include "shell/system_log.h"

namespace qingwu {

class LogLineBuf : public std::streambuf {
 public:
  // Each line (GBK, without its "qingwu: ") goes to `log` in UTF-8 after
  // `prefix`, with `priority`. REQUIRES: `log` outlives the buffer.
  LogLineBuf(SystemLog& log, int priority, std::string prefix);
  ~LogLineBuf() override;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;

 private:
  void sendLine();

  SystemLog& log_;
  int priority_;
  std::string prefix_;
  std::string line_;
  CharsetConverter toUtf8_{"UTF-8", "GBK"};
};

class LogStream : public std::ostream {
 public:
  LogStream(SystemLog& log, int priority, std::string prefix)
      : std::ostream(nullptr), buf_(log, priority, std::move(prefix)) {
    rdbuf(&buf_);
  }

 private:
  LogLineBuf buf_;
};

}  // namespace qingwu
