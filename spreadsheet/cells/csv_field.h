#pragma once
// One field of a CSV row as RFC 4180 writes it, and what no exported cell
// passes on.

#include <string>
#include <string_view>

namespace qingwu {

// Whether a spreadsheet program could take the text cell `text` (GBK or
// UTF-8) for a formula: its first character after any control characters
// and blanks (the full-width one too) is =, +, -, @, a tab or CR; or it
// starts with ', a text mark the program would drop.
bool needsTextMark(std::string_view text);

// Appends the text cell `text` to `row`, in quotes when it holds a comma, a
// quote, CR or LF, its quotes doubled, and with one ' in front when
// needsTextMark(). On GBK text this is safe: none of these bytes is ever
// part of a two-byte character.
void appendCsvField(std::string& row, std::string_view text);
// The same with the mark decided by the caller.
void appendCsvField(std::string& row, std::string_view text, bool marked);

// A text cell read back: one leading ' less, as appendCsvField added it.
std::string_view withoutTextMark(std::string_view cell);

// Whether `text` holds a control character other than a tab, which no
// exported cell holds: the import refuses such a cell, a spreadsheet
// program may act on it, and a NUL ends a C library's string.
bool hasControlCharacter(std::string_view text);

// The UTF-8 text `utf8` with each control character but a tab shown as its
// picture (U+2400 to U+241F, U+2421 for DEL: ␀, ␛, ␍): seen in the cell,
// and refused again by an import, as the character itself would be.
std::string withControlPictures(std::string_view utf8);

}  // namespace qingwu
