#pragma once
// Reading a spreadsheet file's bytes so that no input can fill the memory:
// a text file is read until its first cell longer than any cell a record
// may have (4096 bytes; the rest is never looked at, and that row is the
// import's bad row), a workbook up to a size no class list comes near.
// What kind of file it is is told here, once, by its first bytes.

#include <string>
#include <string_view>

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
bool readSpreadsheetInput(int fd, SpreadsheetInput* input);

}  // namespace qingwu
