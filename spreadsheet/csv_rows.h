#pragma once
// The cells of CSV or tab-separated text, read with libcsv, row by row.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qingwu {

// What a reader of CSV is told, cell by cell, in order.
class CsvCells {
 public:
  virtual ~CsvCells() = default;
  // The cell in `column` (from 0) of the row being read. Blanks around an
  // unquoted cell are dropped already. `text` holds only during the call.
  virtual void cell(size_t column, std::string_view text) = 0;
  // The end of a row that held at least one cell. Rows are numbered as a
  // spreadsheet program counts them: empty lines too.
  virtual void rowEnd(uint64_t row) = 0;
  // The end of the text.
  virtual void end() {}
};

// How the text is read: a line without a quote that starts a row is split
// at its delimiters at once (the fast way, for a list's usual shape), or
// every line goes through libcsv (the plain way, which the fast way gives
// every other line to and is checked against). Both tell the same cells.
enum class CsvReading { kPlainLinesSplitAtOnce, kAllThroughLibcsv };

// The delimiter of `text`: a tab when its first row holds more tabs than
// commas outside quotes, else a comma.
char detectDelimiter(std::string_view text);

// Reads every cell of `text`. Returns false when the memory runs out, in
// libcsv or in `cells`.
bool readCsv(std::string_view text, char delimiter, CsvCells& cells,
             CsvReading reading = CsvReading::kPlainLinesSplitAtOnce);

}  // namespace qingwu
