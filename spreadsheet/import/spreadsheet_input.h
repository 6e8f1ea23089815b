#pragma once
// Reading a spreadsheet file's bytes so that no input can fill the memory
// or take the time without end: a text file is read until its first cell
// longer than any cell a record may have (4096 bytes; the rest is never
// looked at, and that row is the import's bad row), or until it is known
// to be refused whatever follows (its first 64 KiB are no text, or, from a
// pipe or a device, its first ten rows hold no header and a bad row, a line
// longer than any row among them: what was read says why); a workbook up to
// a size no class list comes near.
// What kind of file it is is told here, once, by its first bytes.
//
// A regular file's text is not kept: its bytes are looked at as they come,
// to find where the reading ends, and the import reads them again where
// they lie, a piece at a time (streamed_text.h). What comes through a pipe
// or from a device can be read only once: its first blocks are kept until
// they have said whether it is refused, the rest goes to a file with no
// name (anonymous_file.h) that the import reads as a regular file; where
// none can be made, or it cannot grow, in memory. Either way it ends at
// kLargestInput, as a workbook does: past it, the input is too large.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/unique_fd.h"
#include "spreadsheet/text/text_charset.h"
#include "spreadsheet/text/text_pieces.h"

namespace qingwu {

// The most a workbook, or what comes through a pipe or from a device, may
// hold: some six million rows of a class list, which no class list comes
// near, and a bound on the memory or the disk that endless input takes.
inline constexpr uint64_t kLargestInput = uint64_t{256} << 20;

struct SpreadsheetInput {
  std::string bytes;
  bool workbook = false;  // its first bytes are a workbook's (workbook_formats.h)
  // The text of a regular file, or of a pipe's spool: the bytes of `file`
  // from `textStart` to `textEnd`, read `piece` at a time; when `file` is
  // not valid, `bytes`.
  UniqueFd file;
  uint64_t textStart = 0;
  uint64_t textEnd = 0;
  size_t piece = kTextPiece;
  // Input from a pipe or a device that went on past kLargestInput: nothing
  // of it is kept.
  bool tooLarge = false;
};

// How a text is read: a regular file's where it lies and a pipe's from its
// spool, a piece at a time, or kept whole in `bytes` (only to check that
// both read the same).
enum class TextReading { kInPieces, kWhole };

// Reads what the descriptor gives into `input`; false on a read error.
// `encoding` is the one the import is to be told; `piece` is how much of a
// regular file's text the import reads at a time.
bool readSpreadsheetInput(int fd, SpreadsheetInput* input,
                          SpreadsheetText::Encoding encoding = SpreadsheetText::Encoding::kGuess,
                          TextReading reading = TextReading::kInPieces, size_t piece = kTextPiece);

}  // namespace qingwu
