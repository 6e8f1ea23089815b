/*
 * Gathers streamed bytes in line_ until a newline, then hands the log one prefixed UTF-8 message;
 * single characters and blocks both pass through xsputn.
 */
#include "shell/log_stream.h"

namespace qingwu {
namespace {

constexpr const char* kOwnName = "qingwu: ";

}  // namespace

LogLineBuf::LogLineBuf(SystemLog& log, int priority, std::string prefix)
    : log_(log), priority_(priority), prefix_(std::move(prefix)) {}

LogLineBuf::~LogLineBuf() {
  // Text left without a closing newline would otherwise be lost.
  if (!line_.empty()) sendLine();
}

LogLineBuf::int_type LogLineBuf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  xsputn(&byte, 1);
  return c;
}

std::streamsize LogLineBuf::xsputn(const char* bytes, std::streamsize count) {
  for (std::streamsize at = 0; at < count; ++at) {
    if (bytes[at] == '\n') {
      sendLine();
    } else {
      line_ += bytes[at];
    }
  }
  return count;
}

void LogLineBuf::sendLine() {
  // The log names the program itself.
  const std::string own = kOwnName;
  const std::string text = line_.compare(0, own.size(), own) == 0 ? line_.substr(own.size()) : line_;
  // Converting only whole lines keeps a two-byte GBK character intact even when its bytes come in
  // separate writes.
  log_.say(priority_, prefix_ + toUtf8_.convertAll(text));
  line_.clear();
}

}  // namespace qingwu
