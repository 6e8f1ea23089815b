#include "spreadsheet/text/text_charset.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "charset/gbk_character.h"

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


// The bytes that begin no character of the encoding, in `bytes` read as
// UTF-8 and as GBK, whichever is fewer; a character cut at the end counts
// as whole.
size_t faultsOfTheBetterEncoding(std::string_view bytes) {
  size_t utf8 = 0, gbk = 0;
  for (size_t at = 0; at < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    const size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2
                          : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    size_t whole = length == 0 ? 0 : 1;
    while (whole != 0 && whole < length && at + whole < bytes.size() &&
           (static_cast<unsigned char>(bytes[at + whole]) & 0xC0) == 0x80) {
      ++whole;
    }
    if (length == 0 || (whole < length && at + whole < bytes.size())) {
      ++utf8;
      ++at;
    } else {
      at += whole;
    }
  }
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = gbkCharacterAt(bytes, at);
    // A byte beyond ASCII alone is no character, but at the very end it may
    // be the first of one that was cut.
    if (length == 1 && static_cast<unsigned char>(bytes[at]) >= 0x80 && at + 1 < bytes.size()) ++gbk;
    at += length;
  }
  return std::min(utf8, gbk);
}

}  // namespace

// Text has few control bytes and few bytes that are no character of its
// encoding; any other file (an image, a program, random bytes) has many.
bool looksLikeText(std::string_view bytes) {
  const std::string_view start = bytes.substr(0, 1 << 16);
  const size_t controls = static_cast<size_t>(std::count_if(start.begin(), start.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f';
  }));
  // A few in a short file are a mistake in a cell, which its row is told.
  const size_t few = std::max<size_t>(4, start.size() / 32);
  return controls <= few && faultsOfTheBetterEncoding(start) <= few;
}

// Every character has a UTF-32 form, so only a malformed one is replaced.
CharsetReading::CharsetReading(const char* from)
    : toCodePoints_("UTF-32LE", from, std::string(4, '\0')) {}

void CharsetReading::feed(std::string_view piece, bool final) {
  if (!wellFormed_) return;  // the first sequence that is no character ends it
  if (cut_.empty()) {
    read(piece, final);
    return;
  }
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
    for (size_t byte = 0; likeAClassList_ && byte + 4 <= wide_.size(); byte += 4) {
      uint32_t c = 0;
      std::memcpy(&c, wide_.data() + byte, 4);
      likeAClassList_ = isClassListCharacter(c);
    }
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
  const Reading asUtf8 = readAs(csv_, "UTF-8");
  // GBK bytes can happen to be valid UTF-8 too (谢肖 reads as лФ).
  utf8_ = asUtf8.wellFormed &&
          (asUtf8.likeAClassList || !readAs(csv_, "GBK").likeAClassList);
}


namespace {

using Encoding = SpreadsheetText::Encoding;

// Reads every piece of `source` from its start into `reading` until it is
// decided, or the text ends; then leaves the source at its start again.
template <typename Decided>
bool readAll(TextSource& source, size_t piece, CharsetReading* reading, Decided decided) {
  std::string buffer(std::min(piece, kTextPiece), '\0');
  bool ok = true;
  for (;;) {
    const ssize_t got = source.read(buffer.data(), buffer.size());
    if (got < 0) {
      ok = false;
      break;
    }
    reading->feed(std::string_view(buffer.data(), static_cast<size_t>(got)), got == 0);
    if (got == 0 || decided(*reading)) break;
  }
  source.rewind();
  return ok;
}

}  // namespace

bool findTextEncoding(TextSource& source, Encoding encoding, size_t piece, TextEncoding* found) {
  *found = TextEncoding();
  std::string first;
  char byte[3];
  while (first.size() < 3) {
    const ssize_t got = source.read(byte, 3 - first.size());
    if (got < 0) return false;
    if (got == 0) break;
    first.append(byte, static_cast<size_t>(got));
  }
  source.rewind();
  found->utf16Marked = hasUtf16Mark(first);
  if (encoding == Encoding::kUtf16 || (encoding == Encoding::kGuess && found->utf16Marked)) {
    found->utf16 = true;
    found->utf8 = true;
    return true;
  }
  found->utf8Marked = first == kUtf8ByteOrderMark;
  if (encoding != Encoding::kGuess || found->utf8Marked) {
    found->utf8 = encoding != Encoding::kGbk;
    return true;
  }
  // As SpreadsheetText decides, but each reading stops once nothing that
  // follows can change what it says.
  CharsetReading asUtf8("UTF-8");
  if (!readAll(source, piece, &asUtf8, [](const CharsetReading& r) { return !r.wellFormed(); })) {
    return false;
  }
  if (!asUtf8.wellFormed() || asUtf8.likeAClassList()) {
    found->utf8 = asUtf8.wellFormed();
    return true;
  }
  CharsetReading asGbk("GBK");
  if (!readAll(source, piece, &asGbk, [](const CharsetReading& r) { return !r.likeAClassList(); })) {
    return false;
  }
  found->utf8 = !asGbk.likeAClassList();
  return true;
}

}  // namespace qingwu
