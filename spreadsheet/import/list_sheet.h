#pragma once
// Where the class list stands in a file's tables: which sheet, which row is
// its header, which rows are its records, and what is left out with a
// notice.
//
// - The sheet: the first visible sheet whose first rows (first_rows.h) hold
//   a header; without one, the first visible sheet (a text file's one
//   table). Hidden sheets are passed over.
// - The columns: by the header (roster_header.h); without one, the first
//   five visible columns in the roster's order.
// - The rows: every row below the header (or from the first, without one)
//   that holds text in a visible column. Hidden rows and hidden columns are
//   left out. After the last row that holds a 学号 or a 性别, the rows that
//   hold neither (a signature, a total, a note) are the footer, left out.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "roster/field_rules.h"
#include "spreadsheet/cells/cell_charset.h"
#include "spreadsheet/cells/cell_table.h"

namespace qingwu {

// The list's sheet among a workbook's sheets. REQUIRES: `sheets` is not empty.
size_t listSheet(const std::vector<CellTable>& sheets);

// The column of each field (by Field), where the list has one.
using Columns = std::array<std::optional<size_t>, kFieldCount>;

// What is done with the rows of the list.
class ListReader {
 public:
  virtual ~ListReader() = default;
  // The columns, before any record: by the header in row `headerRow`, or
  // without one (nullopt) in the roster's order.
  virtual void columns(const Columns& columnOf, std::optional<uint64_t> headerRow) = 0;
  // Row `row` of `table` is a record of the list (or a bad row).
  virtual void record(const CellTable& table, size_t row) = 0;
};

// What the list's reading left out.
struct ListNotices {
  std::vector<uint64_t> hiddenRows;   // hidden rows with text, by number
  std::vector<size_t> hiddenColumns;  // hidden columns with text, from 0
  uint64_t footerRow = 0;             // the footer's first row; 0: none
};

// Sorts the rows of the list's sheet, given in order a table at a time.
class ListRows {
 public:
  // REQUIRES: `reader` and `notices` outlive the object.
  ListRows(CellEncoding encoding, ListReader& reader, ListNotices* notices);

  // The next rows of the sheet. A table may be dropped after the call.
  void take(const CellTable& rows);
  // The end of the sheet.
  void end();

 private:
  void decideColumns();
  void place(const CellTable& table, size_t row);
  void readDeferredRows();

  CellCharset charset_;
  ListReader& reader_;
  ListNotices* notices_;
  bool columnsKnown_ = false;
  bool hiddenColumnsCopied_ = false;
  size_t rowsWithText_ = 0;
  CellTable pending_;    // the first rows, until the header is found
  Columns columnOf_ = {};
  bool recordSeen_ = false;
  CellTable deferred_;   // rows after the last record that may be the footer
  std::vector<bool> hiddenColumnHoldsText_;
};

}  // namespace qingwu
