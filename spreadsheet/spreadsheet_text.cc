#include "spreadsheet/spreadsheet_text.h"

#include <cstdint>
#include <cstring>

namespace qingwu {
namespace {

// What `text` is in the charset `from`: whether every byte sequence is a
// character of it, and whether every character is ASCII, Chinese, common
// punctuation or a blank, which is what a class list holds. One pass, ended by the
// first sequence that is no character.
struct Reading {
  bool wellFormed = true;
  bool likeAClassList = true;
};

Reading readAs(std::string_view text, const char* from) {
  // Every character has a UTF-32 form, so only a malformed one is replaced.
  CharsetConverter toCodePoints("UTF-32LE", from, std::string(4, '\0'));
  constexpr size_t kPiece = 1 << 16;
  Reading reading;
  std::string wide;
  for (size_t at = 0; at < text.size();) {
    wide.clear();
    const std::string_view piece = text.substr(at, kPiece);
    const size_t used = toCodePoints.convert(piece, wide, at + piece.size() == text.size());
    if (toCodePoints.replacements() > 0) return {false, false};
    for (size_t byte = 0; reading.likeAClassList && byte + 4 <= wide.size(); byte += 4) {
      uint32_t c = 0;
      std::memcpy(&c, wide.data() + byte, 4);
      reading.likeAClassList = c < 0x80 || (c >= 0x4E00 && c <= 0x9FFF) ||
                               (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x3000 && c <= 0x303F) ||
                               (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x2000 && c <= 0x202F) ||
                               c == 0x00B7 || c == 0x00A0 || c == 0x205F || c == 0x2060 ||
                               c == 0xFEFF;
    }
    if (used == 0) break;
    at += used;
  }
  return reading;
}

}  // namespace

SpreadsheetText::SpreadsheetText(std::string_view bytes, Encoding encoding)
    : csv_(bytes) {
  const bool utf16Marked = hasUtf16Mark(bytes);
  if (encoding == Encoding::kUtf16 || (encoding == Encoding::kGuess && utf16Marked)) {
    // With its mark iconv's UTF-16 reads either order; without, a spreadsheet
    // program's is little-endian.
    CharsetConverter toUtf8("UTF-8", utf16Marked ? "UTF-16" : "UTF-16LE");
    converted_ = toUtf8.convertAll(bytes);
    csv_ = converted_;
    utf8_ = true;
    return;
  }
  const bool marked = bytes.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark;
  if (marked) csv_.remove_prefix(kUtf8ByteOrderMark.size());
  switch (encoding) {
    case Encoding::kUtf8:
      utf8_ = true;
      return;
    case Encoding::kGbk:
      utf8_ = false;
      return;
    case Encoding::kGuess:
    case Encoding::kUtf16:
      break;
  }
  if (marked) {
    utf8_ = true;
    return;
  }
  const Reading asUtf8 = readAs(csv_, "UTF-8");
  // GBK bytes can happen to be valid UTF-8 too (谢肖 reads as лФ).
  utf8_ = asUtf8.wellFormed &&
          (asUtf8.likeAClassList || !readAs(csv_, "GBK").likeAClassList);
}

}  // namespace qingwu
