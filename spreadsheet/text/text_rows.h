#pragma once
// A text file's cells as tables of rows, a few thousand rows at a time (so
// that a long list is read while its rows are in the cache): CSV or
// tab-separated text in UTF-8, GBK or UTF-16 (spreadsheet_text.h), the
// delimiter the one its header row uses. The file is read a piece at a
// time (streamed_text.h): the memory holds its first MiB, in which the
// header and the delimiter are looked for, and the rows at hand.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "spreadsheet/cells/cell_table.h"
#include "spreadsheet/text/byte_source.h"
#include "spreadsheet/text/csv_rows.h"
#include "spreadsheet/text/text_charset.h"
#include "spreadsheet/text/text_pieces.h"

namespace qingwu {

// How much of a text's start the header, its delimiter and the hint of
// another character set (charset_hint.h) are looked for in: far more than
// the first rows they look at (first_rows.h) take in any list.
constexpr size_t kTextHeadBytes = size_t{1} << 20;

class TextRows {
 public:
  // How many rows a table is given at most, but for one row's cells.
  static constexpr size_t kRowsAtATime = 4096;

  // Reads the text of `source` from its start, `piece` bytes at a time.
  // REQUIRES: `source` outlives the reader. Throws std::bad_alloc. A table
  // holds `rowsAtATime` rows (other than kRowsAtATime, and `piece` other
  // than kTextPiece, only to check that the import is the same however the
  // rows and the pieces are cut).
  TextRows(TextSource& source, SpreadsheetText::Encoding encoding,
           size_t rowsAtATime = kRowsAtATime, size_t piece = kTextPiece);

  // False for bytes that are no text (an image, a program, random bytes),
  // or when the source could not be read.
  bool isText() const { return text_.has_value(); }
  CellEncoding encoding() const { return text_->encoding(); }
  // Whether a read of the source failed.
  bool failed() const { return failed_ || (text_ && text_->failed()); }
  // The file's first bytes, kTextHeadBytes of them at most.
  std::string_view head() const { return head_; }
  // Whether the file is read as UTF-16.
  bool utf16() const { return utf16_; }

  // Puts the next rows in `table` (emptied first); false when the memory
  // ran out. REQUIRES: isText().
  bool next(CellTable* table);
  // Whether every row has been given.
  bool done() const { return reader_->done(); }
  // The rows left out as wider than any list's (csv_rows.h).
  const CsvReader& reader() const { return *reader_; }

 private:
  size_t rowsAtATime_;
  std::string head_;
  bool utf16_ = false;
  bool failed_ = false;
  std::optional<StreamedText> text_;
  std::unique_ptr<TextPieces> pieces_;  // the text as the reader takes it
  std::optional<CsvReader> reader_;
};

}  // namespace qingwu
