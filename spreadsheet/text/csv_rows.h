#pragma once
// The cells of CSV or tab-separated text, read with libcsv into a table,
// the text given whole or a piece at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
#include <string>
#include <string_view>

#include "spreadsheet/cells/cell_table.h"
#include "spreadsheet/text/text_pieces.h"

namespace qingwu {

// How the text is read: a line without a quote that starts a row is split
// at its delimiters at once (the fast way, for a list's usual shape), or
// every line goes through libcsv (the plain way, which the fast way gives
// every other line to and is checked against). Both tell the same cells.
enum class CsvReading { kPlainLinesSplitAtOnce, kAllThroughLibcsv };

// The delimiter of `text`: a tab when its first row holds more tabs than
// commas outside quotes, else a comma.
char detectDelimiter(std::string_view text);

// A row wider than any list's is not kept: more than kMostCellsOfARow
// cells, or more than kLongestRow bytes of cells (a delimiter each). A line
// of endless short cells would cost memory without end.
constexpr size_t kMostCellsOfARow = 1000;
constexpr size_t kLongestRow = size_t{64} << 10;

struct TooWideRow {
  uint64_t row;
  bool manyCells;  // more than kMostCellsOfARow cells, else too many bytes
};

// How much of the text the reader looks at at once: a line is split at
// once when its end lies within it, and libcsv is given no more at a time
// (so that a failure stops it soon).
constexpr size_t kCsvLookAhead = 1 << 16;

// Reads the rows of a text a table at a time. Only the text from the row
// being read on is held, at least `lookAhead` bytes of it, so the memory
// does not grow with the text.
class CsvReader {
 public:
  // REQUIRES: `text` outlives the reader.
  CsvReader(std::string_view text, char delimiter,
            CsvReading reading = CsvReading::kPlainLinesSplitAtOnce);
  // The text of `pieces`. REQUIRES: `pieces` outlive the reader;
  // `lookAhead` > 0.
  CsvReader(TextPieces& pieces, char delimiter,
            CsvReading reading = CsvReading::kPlainLinesSplitAtOnce,
            size_t lookAhead = kCsvLookAhead);
  ~CsvReader();
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  // Adds the next rows to `table`, as readCsv() does, until it holds at
  // least `rows` rows (with kAllThroughLibcsv: until the end). False when
  // the memory runs out. REQUIRES: `table` holds no row half built, as
  // after the last call.
  bool read(CellTable* table, size_t rows);
  // Whether the whole text has been read.
  bool done() const;
  // The rows left out as too wide: the first `kept` of them, and how many.
  static constexpr size_t kTooWideRowsKept = 20;
  const std::vector<TooWideRow>& tooWideRows() const;
  uint64_t tooWideRowCount() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Adds every row of `text` that holds a cell to `table`, its cells
// untyped, blanks around an unquoted cell dropped already. Rows are
// numbered as a spreadsheet program counts them: empty lines too. Returns
// false when the memory runs out.
bool readCsv(std::string_view text, char delimiter, CellTable* table,
             CsvReading reading = CsvReading::kPlainLinesSplitAtOnce);
// The same for the text of `pieces`, looked at `lookAhead` bytes at once.
bool readCsv(TextPieces& pieces, char delimiter, CellTable* table, CsvReading reading,
             size_t lookAhead);

}  // namespace qingwu
