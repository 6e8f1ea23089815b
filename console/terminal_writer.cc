/*
 * Converts output before writing it, carrying the bytes the converter did not use from one call to
 * the next.
 */
#include "console/terminal_writer.h"

#include "files/file_io.h"

namespace qingwu {

bool TerminalWriter::write(std::string_view bytes, bool whole) {
  if (toTerminal_ == nullptr) return writeAll(fd_, bytes);
  converted_.clear();
  if (unfinished_.empty()) {
    const size_t used = toTerminal_->convert(bytes, converted_, whole);
    unfinished_.assign(bytes.substr(used));
  } else {
    unfinished_.append(bytes);
    // If one call ends in half a character, the next appends the rest and converts both together.
    unfinished_.erase(0, toTerminal_->convert(unfinished_, converted_, whole));
  }
  return writeAll(fd_, converted_);
}

bool TerminalWriter::writeUnconverted(std::string_view bytes) { return writeAll(fd_, bytes); }

}  // namespace qingwu
