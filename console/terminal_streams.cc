#include "console/terminal_streams.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>

namespace qingwu {
namespace {

bool localeIsUtf8() {
  std::setlocale(LC_CTYPE, "");
  return std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
}

std::unique_ptr<CharsetConverter> converterIf(bool wanted, const char* to,
                                              const char* from) {
  if (!wanted) return nullptr;
  auto converter = std::make_unique<CharsetConverter>(to, from);
  return converter->valid() ? std::move(converter) : nullptr;
}

}  // namespace

TerminalStreams::TerminalStreams(int inputFd, int outputFd)
    : toTerminal_(converterIf(localeIsUtf8(), "UTF-8", "GBK")),
      fromTerminal_(converterIf(toTerminal_ != nullptr, "GBK", "UTF-8")),
      outBuf_(outputFd, toTerminal_.get()),
      inBuf_(inputFd, fromTerminal_.get()),
      out_(&outBuf_),
      in_(&inBuf_) {}

TerminalStreams::~TerminalStreams() { out_.flush(); }

std::string TerminalStreams::toGbk(std::string_view text) {
  if (fromTerminal_ == nullptr) return std::string(text);
  return fromTerminal_->convertAll(text);
}

}  // namespace qingwu
