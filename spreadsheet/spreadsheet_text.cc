/*
 * Settles whether a text is read as UTF-8, GBK or UTF-16 and gives its CSV bytes without a UTF-8
 * or UTF-16 mark. A named encoding or a mark decides at once; otherwise the text is converted to
 * code points as UTF-8 and, if that leaves doubt, as GBK. Pieces must be fed in order, because a
 * character cut at the end of one is carried into the next.
 */
#include "spreadsheet/spreadsheet_text.h"

#include <cstdint>
#include <cstring>

namespace qingwu {
namespace {

bool isClassListCharacter(uint32_t c) {
  return c < 0x80 || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x2000 && c <= 0x202F) || c == 0x00B7 || c == 0x00A0 || c == 0x205F ||
         c == 0x2060 || c == 0xFEFF;
}

struct Reading {
  bool wellFormed;
  bool likeAClassList;
};

Reading readAs(std::string_view text, const char* from) {
  CharsetReading reading(from);
  reading.feed(text, true);
  return {reading.wellFormed(), reading.likeAClassList()};
}

}  // namespace

// Every character has a UTF-32 form, so only a malformed one is replaced.
CharsetReading::CharsetReading(const char* from)
    : toCodePoints_("UTF-32LE", from, std::string(4, '\0')) {}

void CharsetReading::feed(std::string_view piece, bool final) {
  if (!wellFormed_) return;  // the first sequence that is no character ends it
  if (cut_.empty()) {
    read(piece, final);
    return;
  }
  // cut_ is emptied before read(), which may fill it with a new remainder; `text` is a local
  // string, so that assignment cannot overwrite its own input.
  std::string text = std::move(cut_);
  cut_.clear();
  text.append(piece);
  read(text, final);
}

void CharsetReading::read(std::string_view text, bool final) {
  constexpr size_t kPiece = 1 << 16;
  for (size_t at = 0; at < text.size();) {
    wide_.clear();
    const std::string_view piece = text.substr(at, kPiece);
    const size_t used = toCodePoints_.convert(piece, wide_, final && at + piece.size() == text.size());
    if (toCodePoints_.replacements() > 0) {
      wellFormed_ = false;
      return;
    }
    // Once a character is unlike a class list's, this loop is skipped for good, but the converting
    // goes on: a malformed sequence may still follow.
    for (size_t byte = 0; likeAClassList_ && byte + 4 <= wide_.size(); byte += 4) {
      uint32_t c = 0;
      std::memcpy(&c, wide_.data() + byte, 4);
      likeAClassList_ = isClassListCharacter(c);
    }
    // No progress means the rest is an unfinished character, kept for the next feed. One cut at an
    // inner 64 KiB edge is read again from `at` instead.
    if (used == 0) {
      cut_.assign(text.substr(at));
      return;
    }
    at += used;
  }
}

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
  // An empty or all-ASCII text is settled here as UTF-8, without the second reading as GBK.
  const Reading asUtf8 = readAs(csv_, "UTF-8");
  // GBK bytes can happen to be valid UTF-8 too (谢肖 reads as лФ).
  utf8_ = asUtf8.wellFormed &&
          (asUtf8.likeAClassList || !readAs(csv_, "GBK").likeAClassList);
}

}  // namespace qingwu
