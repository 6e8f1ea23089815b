#include "spreadsheet/cells/cell_charset.h"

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
// for a character that is no blank. None of these has a GBK form. The
// ideographic space is a blank too, but GBK has it, so toGbk() keeps it and
// the field's rule takes it.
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

// Whether a byte is an ASCII blank or the lead of a blank beyond ASCII.
bool mayStartABlank(char c) {
  return isBlankByte(c) || c == '\xC2' || c == '\xE1' || c == '\xE2' || c == '\xE3' ||
         c == '\xEF';
}

// Whether the last character of `cell` (not empty) may be a blank.
bool mayEndABlank(std::string_view cell) {
  const auto last = static_cast<unsigned char>(cell.back());
  if (last < 0x80) return isBlankByte(cell.back());
  return (cell.size() >= 2 && cell[cell.size() - 2] == '\xC2') ||
         (cell.size() >= 3 && mayStartABlank(cell[cell.size() - 3]));
}

// The length of the blank of a UTF-8 text that starts at `at`, or 0.
size_t utf8BlankAt(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return isBlankByte(text[at]) ? 1 : 0;
  if (lead != 0xC2 && (lead < 0xE1 || lead > 0xE3) && lead != 0xEF) return 0;
  uint32_t c = 0;
  const size_t length = decodeShort(text, at, &c);
  return length != 0 && isUnicodeBlank(c) ? length : 0;
}

}  // namespace

CellCharset::CellCharset(CellEncoding encoding)
    : utf8_(encoding == CellEncoding::kUtf8), fromGbk_("UTF-8", "GBK") {}

bool CellCharset::toGbk(std::string_view cell, std::string* gbk) {
  if (utf8_) {
    // No blank that asciiBlankFor() turns has a GBK form: a cell that
    // converts holds none.
    if (fromUtf8_.convert(cell, gbk)) return true;
    return mayHoldUnicodeBlanks(cell) && fromUtf8_.convert(withAsciiBlanks(cell), gbk);
  }
  const bool ascii = std::all_of(cell.begin(), cell.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii && !isGbk(cell, fromGbk_)) return false;
  gbk->assign(cell);
  return true;
}

std::string_view CellCharset::withoutBlanks(std::string_view cell) const {
  if (!utf8_) return withoutBlanksAround(cell);
  // Most cells start and end with a byte that is no blank's (an ASCII
  // character, the last byte of a Chinese one whose lead starts no blank).
  if (cell.empty() || (!mayStartABlank(cell.front()) && !mayEndABlank(cell))) return cell;
  while (!cell.empty()) {
    const size_t blank = utf8BlankAt(cell, 0);
    if (blank == 0) break;
    cell.remove_prefix(blank);
  }
  while (!cell.empty()) {
    if (isBlankByte(cell.back())) {
      cell.remove_suffix(1);
      continue;
    }
    // No blank beyond ASCII has more than three bytes: its lead is two or
    // three bytes before the end.
    if (static_cast<unsigned char>(cell.back()) < 0x80 || cell.size() < 2) break;
    auto leadAt = [&cell](size_t back) {
      return cell.size() >= back ? static_cast<unsigned char>(cell[cell.size() - back]) : 0;
    };
    const size_t length = leadAt(2) >= 0xC2 && leadAt(2) <= 0xDF   ? 2
                          : leadAt(3) >= 0xE0 && leadAt(3) <= 0xEF ? 3
                                                                   : 0;
    if (length == 0) break;
    const size_t last = cell.size() - length;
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
