/*
 * Ties three descriptors to GBK streams and handles terminal input that goes around them. The
 * constructor picks the converters from the locale, and the buffers under the streams borrow them.
 * Some calls read the descriptor directly, so they have to settle what the input buffer already
 * holds and report keys to the idle limit themselves. An idle end is marked both in the limit and
 * in the stream state, and resuming clears the two together.
 */
#include "console/terminal_streams.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstring>

#include "console/line_editor.h"

namespace qingwu {
namespace {

bool localeIsUtf8() {
  std::setlocale(LC_CTYPE, "");
  // The system's messages (a failure's reason) in the locale's language.
  std::setlocale(LC_MESSAGES, "");
  return std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
}

// Null means that bytes pass unchanged, whether no conversion is wanted or the converter could not
// be made.
std::unique_ptr<CharsetConverter> converterIf(bool wanted, const char* to,
                                              const char* from) {
  if (!wanted) return nullptr;
  auto converter = std::make_unique<CharsetConverter>(to, from);
  return converter->valid() ? std::move(converter) : nullptr;
}

}  // namespace

// The initializers run in the order of the members' declaration: the converters must come before
// the buffers that take their pointers, and the buffers before the streams. The last two
// converters are made only if the first was, so input is not converted when output cannot be.
TerminalStreams::TerminalStreams(int inputFd, int outputFd, int errorFd)
    : inputFd_(inputFd),
      outputFd_(outputFd),
      inputIsTerminal_(::isatty(inputFd) == 1),
      outputIsTerminal_(::isatty(outputFd) == 1),
      toTerminal_(converterIf(localeIsUtf8(), "UTF-8", "GBK")),
      toTerminalErr_(converterIf(toTerminal_ != nullptr, "UTF-8", "GBK")),
      fromTerminal_(converterIf(toTerminal_ != nullptr, "GBK", "UTF-8")),
      outBuf_(outputFd, toTerminal_.get(), outputIsTerminal_),
      errBuf_(errorFd, toTerminalErr_.get(), ::isatty(errorFd) == 1),
      inBuf_(inputFd, fromTerminal_.get(), idle_),
      out_(&outBuf_),
      err_(&errBuf_),
      in_(&inBuf_) {
  err_.setf(std::ios::unitbuf);
}

TerminalStreams::~TerminalStreams() {
  out_.flush();
  err_.flush();
}

int TerminalStreams::outputRows() const {
  struct winsize size = {};
  if (!outputIsTerminal_ || ::ioctl(outputFd_, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_row;
}

void TerminalStreams::writeControl(std::string_view control) { outBuf_.writeControl(control); }

TerminalMode TerminalStreams::hideTyping() {
  TerminalMode guard(inputFd_, TerminalMode::Change::kHideTyping);
  // The mode change discards what the terminal still queued; this deals with what the stream had
  // already read.
  if (guard.active()) in_.sync();
  return guard;
}

bool TerminalStreams::lineTypedWithin(int milliseconds) {
  struct pollfd input = {inputFd_, POLLIN, 0};
  // A time-out and a failed poll both count as no line.
  if (::poll(&input, 1, milliseconds) <= 0) return false;
  char typed[256];
  const ssize_t got = ::read(inputFd_, typed, sizeof typed);
  if (got <= 0) return false;
  idle_.keyCame();
  // At a terminal a read gives a line once Enter ends it.
  return std::memchr(typed, '\n', static_cast<size_t>(got)) != nullptr;
}

void TerminalStreams::dropTypedKeys() {
  ::tcflush(inputFd_, TCIFLUSH);
  in_.sync();
}

TerminalMode TerminalStreams::keysCannotEndTheProgram() {
  // Stays set after the returned guard is gone, and is handed on to the line editor.
  keysCannotEnd_ = true;
  return TerminalMode(inputFd_, TerminalMode::Change::kKiosk);
}

void TerminalStreams::endInputForIdle() {
  idle_.markRanOut();
  in_.setstate(std::ios::eofbit | std::ios::failbit);
}

void TerminalStreams::resumeAfterIdle() {
  // An input that ended for another reason, such as Ctrl-D, stays ended.
  if (!idle_.ranOut()) return;
  idle_.clear();
  in_.clear();
}

std::optional<std::string> TerminalStreams::readEditedLine(std::string_view prompt) {
  // The line end that the last answer left is no line of this one; a line
  // typed ahead of the prompt is this one's.
  std::streambuf* typed = in_.rdbuf();
  bool lineEnded = false;
  // Skips blanks up to and including one line end. With "\n" left over, the buffer empties and the
  // editor starts; with "\nabc\n", "abc" remains and is taken below; with "  abc\n", the loop
  // meets the text itself and returns "abc".
  while (typed->in_avail() > 0 && !lineEnded) {
    const int c = typed->sgetc();
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      out_ << prompt;
      std::string line;
      if (std::getline(in_, line)) return line;
      return std::nullopt;
    }
    lineEnded = c == '\n';
    typed->sbumpc();
  }
  if (typed->in_avail() > 0) {
    out_ << prompt;
    std::string line;
    if (std::getline(in_ >> std::ws, line)) return line;
    return std::nullopt;
  }
  // The editor shows the prompt past this stream, so earlier output has to go out first.
  out_.flush();
  in_.sync();
  const EditedLine line =
      qingwu::readEditedLine(inputFd_, fromGbk(prompt), idle_.milliseconds(), keysCannotEnd_);
  if (line.idledOut) {
    endInputForIdle();
    return std::nullopt;
  }
  // The keys went to the line editor, past the input buffer.
  idle_.keyCame();
  if (!line.text) return std::nullopt;
  return toGbk(*line.text);
}

std::string TerminalStreams::fromGbk(std::string_view gbk) {
  if (toTerminal_ == nullptr) return std::string(gbk);
  CharsetConverter toLocale("UTF-8", "GBK");
  return toLocale.convertAll(gbk);
}

std::string TerminalStreams::toGbk(std::string_view text) {
  if (fromTerminal_ == nullptr) return std::string(text);
  CharsetConverter lossy("GBK", "UTF-8");
  return lossy.convertAll(text);
}

std::optional<std::string> TerminalStreams::toGbkExactly(std::string_view text) {
  if (fromTerminal_ == nullptr) return std::string(text);
  CharsetConverter strict("GBK", "UTF-8");
  std::string gbk;
  // The last argument marks the end of the text, so a character cut off there is not left waiting.
  strict.convert(text, gbk, true);
  if (strict.replacements() > 0) return std::nullopt;
  return gbk;
}

}  // namespace qingwu
