#pragma once
// The text of a spreadsheet file read from a TextSource a piece at a time:
// its character set found as SpreadsheetText finds it in the whole file
// (spreadsheet_text.h), and its CSV text (less a byte-order mark, UTF-16
// turned into UTF-8) handed on in pieces, a character cut by a piece's end
// completed by the next. What a rule needs to see of the whole file (is it
// all UTF-8, is it all like a class list) is read in a pass of its own
// before the rows are, so that no reading is undone later; only the pieces
// at hand are held.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "charset/charset_converter.h"
#include "spreadsheet/cell_table.h"
#include "spreadsheet/csv_rows.h"
#include "spreadsheet/spreadsheet_text.h"
#include "spreadsheet/text_source.h"

namespace qingwu {

// How much of a file is read at once.
constexpr size_t kTextPiece = size_t{1} << 20;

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

class StreamedText : public TextPieces {
 public:
  // Reads `source` from where it is (its start). REQUIRES: `source`
  // outlives the text; `piece` > 0.
  StreamedText(TextSource& source, const TextEncoding& encoding, size_t piece);

  bool next(std::string* text) override;

  CellEncoding encoding() const { return utf8_ ? CellEncoding::kUtf8 : CellEncoding::kGbk; }
  // Whether a read of the source failed.
  bool failed() const { return failed_; }

 private:
  TextSource& source_;
  size_t piece_;
  bool utf8_;
  size_t markLeft_;                      // bytes of a UTF-8 mark still to skip
  std::unique_ptr<CharsetConverter> fromUtf16_;  // for a UTF-16 text
  std::string raw_;                      // a UTF-16 text's bytes not yet converted
  bool ended_ = false;
  bool failed_ = false;
};

}  // namespace qingwu
