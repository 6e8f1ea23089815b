#pragma once
// One sheet's cells as a reader hands them to the import: the rows that hold
// a cell, each with the number the spreadsheet program shows for it, each
// cell with its text and what kind of value the file says it is. A CSV or
// tab-separated file gives one table; a workbook one per sheet, in the
// order of its sheets. Everything the import decides (which sheet, which
// row is the header, which rows are records) is decided from this alone,
// so a reader that runs elsewhere only has to send a table.
//
// Invariants: rows are in the order of their numbers, each number at most
// once; a row holds at least one cell, its cells in the order of their
// columns from 0 with no gap (a gap is an empty cell). All texts lie in one
// buffer the table owns.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qingwu {

// What the file says a cell holds. The text is how the reader writes it:
enum class CellKind : uint8_t {
  kEmpty,    // nothing; the text is empty
  kUntyped,  // a cell of CSV or tab text: as typed, a leading ' included
  kText,     // a workbook's text cell (shared, inline, rich text joined, a
             // formula's text result), as it stands: no ' is a mark there
  kNumber,   // a number in decimal: a whole one as its digits ("2023001",
             // "-5", exact up to 2^53), another as the shortest decimal that
             // reads back as the same double ("3.5", "0.1", "1e+20")
  kDate,     // a number shown as a date: its day as yyyymmdd, in the
             // workbook's own date system
  kBoolean,  // a truth value: 1 or 0
  kError,    // a formula's error value as the file names it (#VALUE!)
};

// The character set of a table's texts: a workbook's are UTF-8, a text
// file's are its own (UTF-16 is given as the UTF-8 it converts to).
enum class CellEncoding : uint8_t { kUtf8, kGbk };

class CellTable {
 public:
  struct Cell {
    std::string_view text;  // holds while the table lives and is not added to
    CellKind kind;
  };

  // The sheet's name as the workbook shows it on its tab (UTF-8); empty for
  // a text file.
  std::string sheetName;
  // A hidden sheet (hidden or "very hidden"), which the teacher does not see.
  bool sheetHidden = false;
  CellEncoding encoding = CellEncoding::kUtf8;

  // Building a row: its cells from column 0 on, then its end.
  // REQUIRES: `column` is past the row's last cell so far; the gap is filled
  // with empty cells.
  void addCell(size_t column, std::string_view text, CellKind kind) {
    if (column > cellsInRow()) addEmptyCells(column - cellsInRow());
    addCell(text, kind);
  }
  // The next cell of the row.
  void addCell(std::string_view text, CellKind kind) {
    text_.append(text);
    ends_.push_back(text_.size());
    kinds_.push_back(kind);
  }
  // Ends the row numbered `number` (from 1), when it holds a cell; a row
  // without one is dropped. REQUIRES: `number` is past the last row's.
  void endRow(uint64_t number, bool hidden = false);
  // A column the workbook hides (from 0).
  void hideColumn(size_t column);
  // Adds row `row` of `from` as it stands: its number, whether it is
  // hidden, its cells. REQUIRES: as endRow().
  void addRowOf(const CellTable& from, size_t row);
  // Drops the cells of the row being built.
  void dropRow();
  // Drops every row, keeping the room they took (sheet, encoding and hidden
  // columns stay). REQUIRES: no row is half built.
  void clearRows();
  // Room for about `rows` rows of `cellsPerRow` cells and `textBytes` of text.
  void reserve(size_t rows, size_t cellsPerRow, size_t textBytes);

  size_t rowCount() const { return rows_.size(); }
  uint64_t rowNumber(size_t row) const { return rows_[row].number; }
  bool rowHidden(size_t row) const { return rows_[row].hidden; }
  size_t cellCount(size_t row) const { return endOf(row) - rows_[row].firstCell; }
  // The cell in `column` of `row`; an empty one past the row's end.
  Cell cell(size_t row, size_t column) const {
    const size_t at = rows_[row].firstCell + column;
    if (at >= endOf(row)) return {{}, CellKind::kEmpty};
    const size_t start = at == 0 ? 0 : ends_[at - 1];
    return {std::string_view(text_.data() + start, ends_[at] - start), kinds_[at]};
  }
  bool columnHidden(size_t column) const {
    return column < hiddenColumns_.size() && hiddenColumns_[column];
  }
  // The hidden columns, as a bitmap from column 0 (for whoever copies a table).
  const std::vector<bool>& hiddenColumns() const { return hiddenColumns_; }

 private:
  struct Row {
    uint64_t number;
    size_t firstCell;  // into ends_ and kinds_
    bool hidden;
  };

  size_t cellsInRow() const { return ends_.size() - rowStart_; }
  void addEmptyCells(size_t count);
  size_t endOf(size_t row) const {
    return row + 1 < rows_.size() ? rows_[row + 1].firstCell : rowStart_;
  }

  std::string text_;             // every cell's text, one after another
  std::vector<size_t> ends_;     // where each cell's text ends in text_
  std::vector<CellKind> kinds_;  // each cell's kind
  std::vector<Row> rows_;
  size_t rowStart_ = 0;          // the first cell of the row being built
  std::vector<bool> hiddenColumns_;
};

}  // namespace qingwu
