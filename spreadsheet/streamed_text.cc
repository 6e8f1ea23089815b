/*
 * Finds a source's character set in passes of their own, then hands its text on in pieces.
 * findTextEncoding must run first, on a source at its start: it rewinds after each successful
 * pass, and its result tells StreamedText which mark to skip and whether to convert from UTF-16. A
 * failed read ends the pieces like the end of the text does, so the two are told apart by
 * failed().
 */
#include "spreadsheet/streamed_text.h"

#include <algorithm>
#include <memory>

namespace qingwu {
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
    // The empty read at the end is fed as the final piece, so that a character still cut there is
    // judged too.
    reading->feed(std::string_view(buffer.data(), static_cast<size_t>(got)), got == 0);
    // Stopping early is sound because both answers of a CharsetReading can turn from true to false
    // but not back.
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
  // A source may give fewer bytes than asked, even one at a time, so the mark is gathered over
  // several reads.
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
    // A text said to be GBK stays GBK even behind a UTF-8 mark; utf8Marked is set all the same, so
    // the mark is skipped.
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
  // Reached when the whole text is valid UTF-8 but holds a character unlike a class list's; a
  // single such character in the GBK reading keeps it UTF-8.
  CharsetReading asGbk("GBK");
  if (!readAll(source, piece, &asGbk, [](const CharsetReading& r) { return !r.likeAClassList(); })) {
    return false;
  }
  found->utf8 = !asGbk.likeAClassList();
  return true;
}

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
  // The mark may span pieces: with a piece of 2 bytes, the first call drops two bytes and the
  // second the last one.
  if (markLeft_ > 0) {
    const size_t skipped = std::min(markLeft_, into->size() - have);
    into->erase(have, skipped);
    markLeft_ -= skipped;
  }
  if (fromUtf16_) {
    const size_t used = fromUtf16_->convert(raw_, *text, ended_);
    raw_.erase(0, used);
  }
  // True even when this call added nothing: the last one may still have converted what raw_ held,
  // and the next returns false.
  return true;
}

}  // namespace qingwu
