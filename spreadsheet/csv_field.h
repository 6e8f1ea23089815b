#pragma once
// One field of a CSV row as RFC 4180 writes it.

#include <string>
#include <string_view>

namespace qingwu {

// Appends `text` to `row`, in quotes when it holds a comma, a quote, CR or
// LF, its quotes doubled. On GBK text this is safe: none of these bytes is
// ever part of a two-byte character.
void appendCsvField(std::string& row, std::string_view text);

}  // namespace qingwu
