#pragma once
// Whether a text file whose header was not found reads like a list saved in
// another character set, which is what a spreadsheet program's CSV in
// Windows-1252 (LibreOffice's default in a Western locale) is: its Chinese
// is gone, each character a '?', and any accented letter is a lone byte
// that is neither UTF-8 nor GBK.

#include <string_view>

namespace qingwu {

// Looks at the first rows of `csv` (the file's bytes, less a byte-order
// mark): true when one of its first non-empty lines (first_rows.h) holds
// two or more cells made of question marks alone, or when its start is
// neither UTF-8 nor GBK.
bool readsLikeAnotherCharset(std::string_view csv);

}  // namespace qingwu
