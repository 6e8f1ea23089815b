#include "spreadsheet/cell_charset.h"

#include <algorithm>
#include <cstdint>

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

CellCharset::CellCharset(CellEncoding encoding)
    : utf8_(encoding == CellEncoding::kUtf8), fromGbk_("UTF-8", "GBK") {}

bool CellCharset::toGbk(std::string_view cell, std::string* gbk) {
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

std::string_view CellCharset::withoutBlanks(std::string_view cell) const {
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

std::string CellCharset::shownAsGbk(std::string_view cell) {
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
