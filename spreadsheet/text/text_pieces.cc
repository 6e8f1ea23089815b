/*
 * Streams a text file's bytes from its source as UTF-8 or GBK text, dropping UTF-8's mark. UTF-16
 * bytes wait in raw_ until the converter takes them. Each next() call does one read, and the call
 * that meets the end still returns true, so callers append whatever it gave before the next call
 * returns false.
 */
#include "spreadsheet/text/text_pieces.h"

#include <algorithm>
#include <memory>

namespace qingwu {
StreamedText::StreamedText(TextSource& source, const TextEncoding& encoding, size_t piece)
    : source_(source),
      piece_(std::min(piece, kTextPiece)),
      utf8_(encoding.utf8),
      markLeft_(!encoding.utf16 && encoding.utf8Marked ? kUtf8ByteOrderMark.size() : 0) {
  // With its mark iconv's UTF-16 reads either order; without, a
  // spreadsheet program's is little-endian.
  if (encoding.utf16) {
    fromUtf16_ = std::make_unique<CharsetConverter>("UTF-8", encoding.utf16Marked ? "UTF-16" : "UTF-16LE");
  }
}

bool StreamedText::next(std::string* text) {
  if (ended_) return false;
  std::string* const into = fromUtf16_ ? &raw_ : text;
  const size_t have = into->size();
  into->resize(have + piece_);
  const ssize_t got = source_.read(into->data() + have, piece_);
  into->resize(have + static_cast<size_t>(std::max<ssize_t>(got, 0)));
  if (got < 0) failed_ = true;
  if (got <= 0) ended_ = true;
  // A short read may split the mark: after 2 of its 3 bytes, 1 is left for the next call to erase.
  if (markLeft_ > 0) {
    const size_t skipped = std::min(markLeft_, into->size() - have);
    into->erase(have, skipped);
    markLeft_ -= skipped;
  }
  if (fromUtf16_) {
    const size_t used = fromUtf16_->convert(raw_, *text, ended_);
    raw_.erase(0, used);
  }
  return true;
}

}  // namespace qingwu
