#pragma once
// The byte-order marks a text file may begin with: UTF-8's, which
// spreadsheet programs look for to read a CSV file as UTF-8, and UTF-16's,
// in either order, which begins a spreadsheet's "Unicode text".

#include <string_view>

namespace qingwu {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Whether `bytes` begin with UTF-16's byte-order mark, in either order.
constexpr bool hasUtf16Mark(std::string_view bytes) {
  return bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF";
}

}  // namespace qingwu
