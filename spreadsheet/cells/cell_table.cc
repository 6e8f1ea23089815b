/*
 * Builds and copies rows over three parallel stores: the text, each cell's end in it and each
 * cell's kind. Cells past rowStart_ belong to the row still being built.
 */
#include "spreadsheet/cells/cell_table.h"

namespace qingwu {

void CellTable::addEmptyCells(size_t count) {
  // Repeating the current text size as the end gives each added cell a length of zero.
  ends_.insert(ends_.end(), count, text_.size());
  kinds_.insert(kinds_.end(), count, CellKind::kEmpty);
}

void CellTable::endRow(uint64_t number, bool hidden) {
  if (cellsInRow() == 0) return;
  rows_.push_back({number, rowStart_, hidden});
  rowStart_ = ends_.size();
}

void CellTable::hideColumn(size_t column) {
  if (hiddenColumns_.size() <= column) hiddenColumns_.resize(column + 1);
  hiddenColumns_[column] = true;
}

void CellTable::reserve(size_t rows, size_t cellsPerRow, size_t textBytes) {
  rows_.reserve(rows);
  ends_.reserve(rows * cellsPerRow);
  kinds_.reserve(rows * cellsPerRow);
  text_.reserve(textBytes);
}

void CellTable::addRowOf(const CellTable& from, size_t row) {
  for (size_t column = 0; column < from.cellCount(row); ++column) {
    const Cell cell = from.cell(row, column);
    addCell(cell.text, cell.kind);
  }
  endRow(from.rowNumber(row), from.rowHidden(row));
}

void CellTable::dropRow() {
  // With rowStart_ 3 and ends_[2] 7, the text is cut back to its first 7 bytes.
  text_.resize(rowStart_ == 0 ? 0 : ends_[rowStart_ - 1]);
  ends_.resize(rowStart_);
  kinds_.resize(rowStart_);
}

void CellTable::clearRows() {
  text_.clear();
  ends_.clear();
  kinds_.clear();
  rows_.clear();
  // Left at its old value, this would make cellsInRow() wrap below zero.
  rowStart_ = 0;
}

}  // namespace qingwu
