#pragma once
// A spreadsheet file's bytes as GBK text. The file is UTF-8, with or without
// a byte-order mark, or GBK, which is what a Chinese spreadsheet program
// saves as CSV by default: a file that is not valid UTF-8 is read as GBK.

#include <string>
#include <string_view>

namespace qingwu {

// Stands in the text for a character that has no GBK form (or for bytes of
// a GBK file that are no GBK character). No GBK text holds this byte, and
// it is no delimiter, quote or line end.
inline constexpr char kNoGbkForm = '\xFF';

std::string spreadsheetTextAsGbk(std::string_view bytes);

}  // namespace qingwu
