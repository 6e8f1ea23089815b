#include "spreadsheet/spreadsheet_text.h"

#include "charset/charset_converter.h"

namespace qingwu {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr size_t kPiece = 1 << 16;

// Converts `bytes` piece by piece, so that the scratch space stays small.
void convertInPieces(CharsetConverter& converter, std::string_view bytes, std::string& out) {
  while (!bytes.empty()) {
    const bool last = bytes.size() <= kPiece;
    const size_t used = converter.convert(bytes.substr(0, last ? bytes.size() : kPiece), out, last);
    bytes.remove_prefix(used);
    if (used == 0 && last) break;
  }
}

// Valid UTF-8: every character decodes, which UTF-32 takes of any.
bool isUtf8(std::string_view bytes) {
  CharsetConverter decoder("UTF-32LE", "UTF-8");
  std::string scratch;
  for (size_t at = 0; at < bytes.size() && decoder.replacements() == 0;) {
    scratch.clear();
    const std::string_view piece = bytes.substr(at, kPiece);
    const size_t used = decoder.convert(piece, scratch, at + piece.size() == bytes.size());
    if (used == 0) break;
    at += used;
  }
  return decoder.replacements() == 0;
}

}  // namespace

std::string spreadsheetTextAsGbk(std::string_view bytes) {
  const bool marked = bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark;
  if (marked) bytes.remove_prefix(kByteOrderMark.size());
  const bool utf8 = marked || isUtf8(bytes);
  // A GBK file goes through the conversion too, which finds what is no GBK.
  CharsetConverter toGbk("GBK", utf8 ? "UTF-8" : "GBK", std::string(1, kNoGbkForm));
  std::string text;
  text.reserve(bytes.size());
  convertInPieces(toGbk, bytes, text);
  return text;
}

}  // namespace qingwu
