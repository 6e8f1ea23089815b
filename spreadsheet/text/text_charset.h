#pragma once
// The text of a spreadsheet file. The file is UTF-8, with or without a
// byte-order mark, GBK, which is what a Chinese spreadsheet program saves
// as CSV by default, or UTF-16 with a byte-order mark (a spreadsheet's
// "Unicode text"), which is read as the UTF-8 it converts to. A file that
// is not valid UTF-8 is GBK; one that is valid both ways is read the way
// whose characters are all Chinese, ASCII, common punctuation or blanks, UTF-8
// when both are. Either way its delimiters, quotes, line ends and blanks are
// ASCII, which no other character's bytes are, so the file is read as it
// is, and only the cells that become texts of the roster are turned into
// GBK (cell_charset.h).

#include <string>
#include <string_view>

#include "charset/byte_order_mark.h"
#include "charset/charset_converter.h"
#include "spreadsheet/cells/cell_table.h"
#include "spreadsheet/text/byte_source.h"

namespace qingwu {

// What a text is in the charset `from`, read a piece at a time: whether
// every byte sequence is a character of it, and whether every character is
// ASCII, Chinese, common punctuation or a blank, which is what a class list
// holds. However the text is cut into pieces, the answer is the same.
class CharsetReading {
 public:
  explicit CharsetReading(const char* from);

  // Reads the next piece of the text; `final` for its last (which may be
  // empty).
  void feed(std::string_view piece, bool final);

  bool wellFormed() const { return wellFormed_; }
  bool likeAClassList() const { return wellFormed_ && likeAClassList_; }

 private:
  void read(std::string_view text, bool final);

  CharsetConverter toCodePoints_;
  std::string cut_;  // a character the last piece's end cut
  std::string wide_;
  bool wellFormed_ = true;
  bool likeAClassList_ = true;
};

class SpreadsheetText {
 public:
  // The file's encoding, or kGuess to find it.
  enum class Encoding { kGuess, kUtf8, kGbk, kUtf16 };

  // Finds the encoding of the file's `bytes`, unless `encoding` says it.
  // REQUIRES: `bytes` outlive the text.
  explicit SpreadsheetText(std::string_view bytes, Encoding encoding = Encoding::kGuess);

  // The bytes to read as CSV: the file's, less a byte-order mark.
  std::string_view csv() const { return csv_; }

  // The character set of the cells of csv() (cell_charset.h reads them).
  CellEncoding encoding() const { return utf8_ ? CellEncoding::kUtf8 : CellEncoding::kGbk; }

 private:
  std::string converted_;  // a UTF-16 file's text, as UTF-8
  std::string_view csv_;
  bool utf8_;
};

// Whether `bytes` (a text file's first 64 KiB, say) may be a spreadsheet's
// text: few control bytes, and UTF-8 or GBK but for a few faults (UTF-16
// is told by its mark).
bool looksLikeText(std::string_view bytes);

struct TextEncoding {
  bool utf16 = false;        // read as the UTF-8 it converts to
  bool utf16Marked = false;  // a UTF-16 byte-order mark, in either order
  bool utf8Marked = false;   // UTF-8's byte-order mark, which is no cell's
  bool utf8 = false;         // else GBK (a UTF-16 text is UTF-8 once converted)
};

// Finds the character set of the text of `source` unless `encoding` says
// it, reading the source from its start `piece` bytes at a time and
// leaving it at its start. False on a read error.
bool findTextEncoding(TextSource& source, SpreadsheetText::Encoding encoding, size_t piece,
                      TextEncoding* found);

}  // namespace qingwu
