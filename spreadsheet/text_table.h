#pragma once
// A text file's cells as tables of rows, a few thousand rows at a time (so
// that a long list is read while its rows are in the cache): CSV or
// tab-separated text in UTF-8, GBK or UTF-16 (spreadsheet_text.h), the
// delimiter the one its header row uses.

#include <cstddef>
#include <optional>
#include <string_view>

#include "spreadsheet/cell_table.h"
#include "spreadsheet/csv_rows.h"
#include "spreadsheet/spreadsheet_text.h"

namespace qingwu {

// Whether `bytes` (a text file's first 64 KiB, say) may be a spreadsheet's
// text: few control bytes, and UTF-8 or GBK but for a few faults (UTF-16
// is told by its mark).
bool looksLikeText(std::string_view bytes);

class TextRows {
 public:
  // How many rows a table is given at most, but for one row's cells.
  static constexpr size_t kRowsAtATime = 4096;

  // REQUIRES: `bytes` outlive the reader. Throws std::bad_alloc. A table
  // holds `rowsAtATime` rows (other than kRowsAtATime only to check that
  // the import is the same however the rows are cut).
  TextRows(std::string_view bytes, SpreadsheetText::Encoding encoding,
           size_t rowsAtATime = kRowsAtATime);

  // False for bytes that are no text (an image, a program, random bytes).
  bool isText() const { return text_.has_value(); }
  CellEncoding encoding() const { return text_->encoding(); }

  // Puts the next rows in `table` (emptied first); false when the memory
  // ran out. REQUIRES: isText().
  bool next(CellTable* table);
  // Whether every row has been given.
  bool done() const { return reader_->done(); }
  // The rows left out as wider than any list's (csv_rows.h).
  const CsvReader& reader() const { return *reader_; }

 private:
  size_t rowsAtATime_;
  std::optional<SpreadsheetText> text_;
  std::optional<CsvReader> reader_;
};

}  // namespace qingwu
