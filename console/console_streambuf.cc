/*
 * Moves bytes between file descriptors and streams in large blocks. Output gathers in buffer_,
 * passes the filter when it goes to a screen, and ends in writer_. Input goes the other way: a raw
 * block joins the unfinished character of the last one, is converted, and becomes the get area.
 * shownStart_ counts the bytes of earlier get areas, which gives replaced characters positions
 * that stay valid from block to block.
 */
#include "console/console_streambuf.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qingwu {
namespace {

constexpr size_t kOutBlock = 1 << 16;
constexpr size_t kInBlock = 1 << 12;

}  // namespace

ConsoleOutBuf::ConsoleOutBuf(int fd, CharsetConverter* toTerminal, bool screen)
    : screen_(screen), writer_(fd, toTerminal), buffer_(kOutBlock, '\0') {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

ConsoleOutBuf::~ConsoleOutBuf() { drain(true); }

ConsoleOutBuf::int_type ConsoleOutBuf::overflow(int_type c) {
  // Emptying the buffer first makes the room for `c`. Blanks held back by the filter may stay
  // back, as nothing has to be visible yet.
  if (!drain(false)) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int ConsoleOutBuf::sync() { return drain(true) ? 0 : -1; }

// Held-back blanks go out first too, so the sequence acts on a screen that has all the earlier
// text. If that fails, the sequence is not written.
bool ConsoleOutBuf::writeControl(std::string_view control) {
  return drain(true) && writer_.writeUnconverted(control);
}

std::streamsize ConsoleOutBuf::xsputn(const char* data, std::streamsize size) {
  const auto wanted = static_cast<size_t>(size);
  if (wanted <= static_cast<size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), data, wanted);
    pbump(static_cast<int>(wanted));
    return size;
  }
  // The buffered bytes go first to keep the order: with room for 100, a write of 300 drains the
  // buffer and then goes out directly, uncopied.
  return drain(false) && send(std::string_view(data, wanted), false) ? size : 0;
}

bool ConsoleOutBuf::drain(bool all) {
  std::string_view bytes(pbase(), static_cast<size_t>(pptr() - pbase()));
  // Resetting the pointers leaves the bytes in place for send(). The buffer counts as empty even
  // when send() fails, so those bytes are not tried again.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return send(bytes, all);
}

bool ConsoleOutBuf::send(std::string_view bytes, bool all) {
  if (screen_) {
    filtered_.clear();
    filter_.filter(bytes, filtered_);
    if (all) filter_.release(filtered_);
    bytes = filtered_;
  }
  return writer_.write(bytes, all);
}

ConsoleInBuf::ConsoleInBuf(int fd, CharsetConverter* fromTerminal, IdleLimit& idle)
    : fd_(fd), fromTerminal_(fromTerminal), raw_(kInBlock, '\0'), idle_(idle) {}

uint64_t ConsoleInBuf::position() const {
  return shownStart_ + static_cast<uint64_t>(gptr() - eback());
}

bool ConsoleInBuf::replacedBetween(uint64_t from, uint64_t to) const {
  return std::any_of(replacements_.begin(), replacements_.end(),
                     [&](uint64_t at) { return at >= from && at < to; });
}

void ConsoleInBuf::rememberReplacements() {
  // Lines that ended before this block are read past: their positions go.
  replacements_.erase(std::remove_if(replacements_.begin(), replacements_.end(),
                                     [this](uint64_t at) { return at < lineStart_; }),
                      replacements_.end());
  for (size_t at : replacedHere_) replacements_.push_back(shownStart_ + at);
  // The new line start serves the next block's clean-up, since lines of this block are still to be
  // read. If a block shown at 100 has its last line end at offset 2, lineStart_ becomes 103, and
  // the next block drops positions below that.
  const size_t lastLineEnd = converted_.rfind('\n');
  if (lastLineEnd != std::string::npos) lineStart_ = shownStart_ + lastLineEnd + 1;
}

void ConsoleInBuf::show(char* bytes, size_t size) {
  // Adds the whole old area, taken or not, so bytes dropped by sync() count in position() too.
  // This must precede setg(), which forgets the old bounds.
  shownStart_ += static_cast<uint64_t>(egptr() - eback());
  setg(bytes, bytes, bytes + size);
}

void ConsoleInBuf::wipe() {
  // What was taken of the get area; the rest is still to be read.
  if (gptr() != eback()) ::explicit_bzero(eback(), static_cast<size_t>(gptr() - eback()));
  if (fromTerminal_ != nullptr) {
    // Converted already: the raw block and the last converted one are spent.
    ::explicit_bzero(raw_.data(), raw_.size());
    ::explicit_bzero(next_.data(), next_.size());
  }
}

int ConsoleInBuf::sync() {
  show(raw_.data(), 0);
  // Otherwise the first bytes of a dropped character would join the next text typed.
  unfinished_.clear();
  return 0;
}

ssize_t ConsoleInBuf::readSome() {
  for (;;) {
    if (idle_.milliseconds() >= 0) {
      struct pollfd input = {fd_, POLLIN, 0};
      const int ready = ::poll(&input, 1, idle_.milliseconds());
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) {
        // The 0 returned here looks like a real end of file to underflow(); this mark alone tells
        // the two apart.
        idle_.markRanOut();
        return 0;
      }
    }
    const ssize_t got = ::read(fd_, raw_.data(), raw_.size());
    if (got < 0 && errno == EINTR) continue;
    if (got > 0) idle_.keyCame();
    return got;
  }
}

ConsoleInBuf::int_type ConsoleInBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  for (;;) {
    const ssize_t got = readSome();
    const bool ended = got <= 0;
    if (fromTerminal_ == nullptr) {
      if (ended) return traits_type::eof();
      show(raw_.data(), static_cast<size_t>(got));
      return traits_type::to_int_type(raw_[0]);
    }
    if (!ended) unfinished_.append(raw_.data(), static_cast<size_t>(got));
    next_.clear();
    replacedHere_.clear();
    // A block may hold only part of a character: two bytes of a three-byte one give no output,
    // stay in unfinished_, and the loop reads on. At the end of input the conversion is final, so
    // such a remainder still yields a character before the end is reported.
    size_t used = fromTerminal_->convert(unfinished_, next_, ended, &replacedHere_);
    unfinished_.erase(0, used);
    if (!next_.empty()) {
      converted_.swap(next_);
      show(converted_.data(), converted_.size());
      rememberReplacements();
      return traits_type::to_int_type(converted_[0]);
    }
    if (ended) return traits_type::eof();
  }
}

}  // namespace qingwu
