#pragma once
// Reading a spreadsheet file's bytes so that no input can fill the memory:
// a text file is read until its first cell longer than any cell a record
// may have (4096 bytes; the rest is never looked at, and that row is the
// import's bad row), a workbook up to a size no class list comes near.

#include <string>

namespace qingwu {

// Reads what the descriptor gives into `bytes`; false on a read error.
bool readSpreadsheetInput(int fd, std::string* bytes);

}  // namespace qingwu
