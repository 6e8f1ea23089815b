#pragma once
// One field of a CSV row as RFC 4180 writes it.

#include <string>
#include <string_view>

namespace qingwu {

// Appends the text cell `text` to `row`, in quotes when it holds a comma, a
// quote, CR or LF, its quotes doubled. On GBK text this is safe: none of
// these bytes is ever part of a two-byte character. A text that starts with
// =, +, -, @, a tab, CR or ' gets one ' in front, so that no spreadsheet
// program takes it for a formula.
void appendCsvField(std::string& row, std::string_view text);

// A text cell read back: one leading ' less, as appendCsvField added it.
std::string_view withoutTextMark(std::string_view cell);

}  // namespace qingwu
