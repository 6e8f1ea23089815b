#pragma once
// Reading a spreadsheet file's bytes so that no input can fill the memory
// or take the time without end. What kind of file it is is told here, once,
// by its first bytes (workbook_formats.h): a workbook is held whole, up to
// kLargestInput; a text is read to where its reading ends (text_bounds.h:
// its first cell longer than any a record may have, or a start that the
// import refuses whatever follows).
//
// Where a text is kept while it is read, by the kind of input:
//   a regular file     nowhere: its bytes are looked at as they come, and
//                      the import reads them again where they lie, a piece
//                      at a time (text_pieces.h)
//   a pipe, a device   read only once: its first blocks are held until they
//                      have said whether it is refused, the rest goes to a
//                      file with no name (anonymous_file.h) that the import
//                      reads as a regular file; where none can be made, or
//                      it cannot grow, in memory. Either way it ends at
//                      kLargestInput: past it, the input is too large
//   TextReading::kWhole  in memory, whatever it comes from (only to check
//                      that both readings read the same)

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/unique_fd.h"
#include "spreadsheet/import/text_bounds.h"
#include "spreadsheet/text/byte_source.h"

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
  // A workbook, or input from a pipe or a device, past kLargestInput:
  // nothing of it is kept.
  bool tooLarge = false;
};

// How a text is read: a regular file's where it lies and a pipe's from its
// spool, a piece at a time, or kept whole in `bytes`.
enum class TextReading { kInPieces, kWhole };

// What the import tells the input stage of a text.
struct TextRules {
  bool utf16 = false;    // told to be UTF-16, whatever its first bytes say
  RefusedStart refused;  // the import's question of a pipe's start
};

// Reads what the descriptor gives into `input`; false on a read error.
// `piece` is how much of a regular file's text the import reads at a time.
bool readInput(int fd, SpreadsheetInput* input, const TextRules& rules,
               TextReading reading = TextReading::kInPieces, size_t piece = kTextPiece);

}  // namespace qingwu
