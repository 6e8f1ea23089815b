#include "spreadsheet/spreadsheet_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "roster/field_rules.h"


namespace qingwu {
namespace {

// Whether every character of the GBK `cell` is one: what iconv can turn
// into Unicode.
bool isGbk(std::string_view cell, CharsetConverter& fromGbk) {
  const size_t before = fromGbk.replacements();
  std::string scratch;
  fromGbk.convert(cell, scratch, true);
  return fromGbk.replacements() == before;
}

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

// The code point of the UTF-8 sequence of two or three bytes at `at`, and
// its length; 0 for anything else (no blank has a longer one).
size_t decodeShort(std::string_view text, size_t at, uint32_t* codePoint) {
  auto continuation = [&](size_t i) {
    return at + i < text.size() && (static_cast<unsigned char>(text[at + i]) & 0xC0) == 0x80;
  };
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead >= 0xC2 && lead <= 0xDF && continuation(1)) {
    *codePoint = (uint32_t{lead} & 0x1F) << 6 | (static_cast<unsigned char>(text[at + 1]) & 0x3F);
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF && continuation(1) && continuation(2)) {
    *codePoint = (uint32_t{lead} & 0x0F) << 12 |
                 uint32_t{static_cast<unsigned char>(text[at + 1]) & 0x3Fu} << 6 |
                 (static_cast<unsigned char>(text[at + 2]) & 0x3F);
    return *codePoint >= 0x800 ? 3 : 0;
  }
  return 0;
}

// What a blank of Unicode stands for in a cell: a space, a line end, or 0
// for a character that is no blank. The ideographic space is one too, but
// GBK has it, so toGbk() keeps it and the field's rule takes it.
char asciiBlankFor(uint32_t c) {
  if (c == 0x0085 || c == 0x2028 || c == 0x2029) return '\n';
  const bool space = c == 0x00A0 || c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200B) ||
                     c == 0x202F || c == 0x205F || c == 0x2060 || c == 0xFEFF;
  return space ? ' ' : 0;
}

bool isUnicodeBlank(uint32_t c) { return c == 0x3000 || asciiBlankFor(c) != 0; }

// Whether `cell` may hold a blank that asciiBlankFor() turns: the lead
// bytes of U+0080 to U+00BF, U+1680 to U+1FFF, U+2000 to U+2FFF and U+F000 to
// U+FFFF. No byte of a Chinese character is one of them.
bool mayHoldUnicodeBlanks(std::string_view cell) {
  for (char c : cell) {
    if (c == '\xC2' || c == '\xE1' || c == '\xE2' || c == '\xEF') return true;
  }
  return false;
}

// `cell` with asciiBlankFor()'s blanks turned into ASCII.
std::string withAsciiBlanks(std::string_view cell) {
  std::string out;
  out.reserve(cell.size());
  for (size_t at = 0; at < cell.size();) {
    uint32_t c = 0;
    const size_t length = decodeShort(cell, at, &c);
    if (length != 0 && asciiBlankFor(c) != 0) {
      out += asciiBlankFor(c);
    } else {
      out.append(cell, at, length != 0 ? length : 1);
    }
    at += length != 0 ? length : 1;
  }
  return out;
}

// The length of the blank of a UTF-8 text that starts at `at`, or 0.
size_t utf8BlankAt(std::string_view text, size_t at) {
  if (isBlankByte(text[at])) return 1;
  uint32_t c = 0;
  const size_t length = decodeShort(text, at, &c);
  return length != 0 && isUnicodeBlank(c) ? length : 0;
}

}  // namespace

SpreadsheetText::SpreadsheetText(std::string_view bytes, Encoding encoding)
    : csv_(bytes), fromGbk_("UTF-8", "GBK") {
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

bool SpreadsheetText::toGbk(std::string_view cell, std::string* gbk) {
  if (utf8_) {
    if (!mayHoldUnicodeBlanks(cell)) return fromUtf8_.convert(cell, gbk);
    return fromUtf8_.convert(withAsciiBlanks(cell), gbk);
  }
  const bool ascii = std::all_of(cell.begin(), cell.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii && !isGbk(cell, fromGbk_)) return false;
  gbk->assign(cell);
  return true;
}

}  // namespace qingwu

namespace qingwu {

std::string_view SpreadsheetText::withoutBlanks(std::string_view cell) const {
  if (!utf8_) return withoutBlanksAround(cell);
  while (!cell.empty()) {
    const size_t blank = utf8BlankAt(cell, 0);
    if (blank == 0) break;
    cell.remove_prefix(blank);
  }
  while (!cell.empty()) {
    // The last character starts at the last byte that continues none.
    size_t last = cell.size() - 1;
    while (last > 0 && (static_cast<unsigned char>(cell[last]) & 0xC0) == 0x80) --last;
    const size_t blank = utf8BlankAt(cell, last);
    if (blank == 0 || last + blank != cell.size()) break;
    cell.remove_suffix(blank);
  }
  return cell;
}

std::string SpreadsheetText::shownAsGbk(std::string_view cell) {
  std::string gbk;
  if (toGbk(cell, &gbk)) return gbk;
  // Character by character: only a cell that is refused comes here.
  const std::string text = utf8_ ? withAsciiBlanks(cell) : std::string(cell);
  CharsetConverter toUtf8("UTF-8", utf8_ ? "UTF-8" : "GBK", "?");
  const std::string utf8 = toUtf8.convertAll(text);
  std::string shown;
  for (size_t at = 0; at < utf8.size();) {
    size_t length = 1;
    while (at + length < utf8.size() &&
           (static_cast<unsigned char>(utf8[at + length]) & 0xC0) == 0x80) {
      ++length;
    }
    shown += fromUtf8_.convert(utf8.substr(at, length), &gbk) ? gbk : "?";
    at += length;
  }
  return shown;
}

}  // namespace qingwu
