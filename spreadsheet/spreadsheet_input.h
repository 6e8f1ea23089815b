#pragma once
// Reading a spreadsheet file's bytes so that no input can fill the memory
// or take the time without end: a text file is read until its first cell
// longer than any cell a record may have (4096 bytes; the rest is never
// looked at, and that row is the import's bad row), or until it is known
// to be refused whatever follows (its first 64 KiB are no text, or, from a
// pipe or a device, its first ten rows hold no header and a bad row: what
// was read says why); a workbook up to a size no class list comes near.
// What kind of file it is is told here, once, by its first bytes.

#include <string>
#include <string_view>

#include "spreadsheet/spreadsheet_text.h"

namespace qingwu {

// A zip file (.xlsx or .ods, told apart by what the zip holds), an .xls
// file, or text (CSV, tab-separated, or anything else, which the text
// reader refuses).
enum class SpreadsheetKind { kText, kZip, kXls };

// What the first bytes of a file say it is.
SpreadsheetKind spreadsheetKindOf(std::string_view bytes);

struct SpreadsheetInput {
  std::string bytes;
  SpreadsheetKind kind = SpreadsheetKind::kText;
};

// Reads what the descriptor gives into `input`; false on a read error.
// `encoding` is the one the import is to be told.
bool readSpreadsheetInput(int fd, SpreadsheetInput* input,
                          SpreadsheetText::Encoding encoding = SpreadsheetText::Encoding::kGuess);

}  // namespace qingwu
