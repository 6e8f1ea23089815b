#include "console/console_streambuf.h"

#include <unistd.h>

#include <cerrno>

namespace qingwu {
namespace {

constexpr size_t kOutBlock = 1 << 16;
constexpr size_t kInBlock = 1 << 12;

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

ConsoleOutBuf::ConsoleOutBuf(int fd, CharsetConverter* toTerminal)
    : fd_(fd), toTerminal_(toTerminal), buffer_(kOutBlock, '\0') {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

ConsoleOutBuf::~ConsoleOutBuf() { drain(true); }

ConsoleOutBuf::int_type ConsoleOutBuf::overflow(int_type c) {
  if (!drain(false)) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int ConsoleOutBuf::sync() { return drain(false) ? 0 : -1; }

bool ConsoleOutBuf::drain(bool final) {
  std::string_view bytes(pbase(), static_cast<size_t>(pptr() - pbase()));
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  if (toTerminal_ == nullptr) return writeAll(fd_, bytes.data(), bytes.size());
  unfinished_.append(bytes);
  converted_.clear();
  size_t used = toTerminal_->convert(unfinished_, converted_, final);
  unfinished_.erase(0, used);
  return writeAll(fd_, converted_.data(), converted_.size());
}

ConsoleInBuf::ConsoleInBuf(int fd, CharsetConverter* fromTerminal)
    : fd_(fd), fromTerminal_(fromTerminal), raw_(kInBlock, '\0') {}

ConsoleInBuf::int_type ConsoleInBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  for (;;) {
    ssize_t got = ::read(fd_, raw_.data(), raw_.size());
    if (got < 0 && errno == EINTR) continue;
    const bool ended = got <= 0;
    if (fromTerminal_ == nullptr) {
      if (ended) return traits_type::eof();
      setg(raw_.data(), raw_.data(), raw_.data() + got);
      return traits_type::to_int_type(raw_[0]);
    }
    if (!ended) unfinished_.append(raw_.data(), static_cast<size_t>(got));
    converted_.clear();
    size_t used = fromTerminal_->convert(unfinished_, converted_, ended);
    unfinished_.erase(0, used);
    if (!converted_.empty()) {
      setg(converted_.data(), converted_.data(),
           converted_.data() + converted_.size());
      return traits_type::to_int_type(converted_[0]);
    }
    if (ended) return traits_type::eof();
  }
}

}  // namespace qingwu
