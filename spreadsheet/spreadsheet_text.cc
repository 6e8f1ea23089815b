#include "spreadsheet/spreadsheet_text.h"

#include <algorithm>


namespace qingwu {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Valid UTF-8: no byte sequence is malformed. (A character without a GBK
// form is well-formed.)
bool isUtf8(std::string_view bytes) {
  CharsetConverter decoder("GBK", "UTF-8");
  std::string scratch;
  constexpr size_t kPiece = 1 << 16;
  for (size_t at = 0; at < bytes.size() && decoder.malformed() == 0;) {
    scratch.clear();
    const std::string_view piece = bytes.substr(at, kPiece);
    const size_t used = decoder.convert(piece, scratch, at + piece.size() == bytes.size());
    if (used == 0) break;
    at += used;
  }
  return decoder.malformed() == 0;
}

// Whether every character of the GBK `cell` is one: what iconv can turn
// into Unicode.
bool isGbk(std::string_view cell, CharsetConverter& fromGbk) {
  const size_t before = fromGbk.replacements();
  std::string scratch;
  fromGbk.convert(cell, scratch, true);
  return fromGbk.replacements() == before;
}

}  // namespace

SpreadsheetText::SpreadsheetText(std::string_view bytes)
    : csv_(bytes), fromUtf8_("GBK", "UTF-8"), fromGbk_("UTF-8", "GBK") {
  const bool marked = bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark;
  if (marked) csv_.remove_prefix(kByteOrderMark.size());
  utf8_ = marked || isUtf8(csv_);
}

bool SpreadsheetText::toGbk(std::string_view cell, std::string* gbk) {
  const bool ascii = std::all_of(cell.begin(), cell.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii || (!utf8_ && isGbk(cell, fromGbk_))) {
    gbk->assign(cell);
    return true;
  }
  if (!utf8_) return false;
  const size_t before = fromUtf8_.replacements();
  gbk->clear();
  fromUtf8_.convert(cell, *gbk, true);
  return fromUtf8_.replacements() == before;
}

}  // namespace qingwu
