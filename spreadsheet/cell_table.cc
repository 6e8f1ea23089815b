/*
 * Packs a sheet's cells into one text buffer with an end offset per cell, so a cell starts where
 * the one before it ends. addCell() builds the current row and endRow() closes it.
 */
#include "spreadsheet/cell_table.h"

namespace qingwu {

void CellTable::addCell(size_t column, std::string_view text, CellKind kind) {
  // After one cell, a cell for column 3 first adds two empty ones, whose ends repeat the last
  // offset.
  while (cellsInRow() < column) {
    ends_.push_back(text_.size());
    kinds_.push_back(CellKind::kEmpty);
  }
  text_.append(text);
  ends_.push_back(text_.size());
  kinds_.push_back(kind);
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

CellTable::Cell CellTable::cell(size_t row, size_t column) const {
  if (column >= cellCount(row)) return {{}, CellKind::kEmpty};
  const size_t at = rows_[row].firstCell + column;
  // Ends 2, 2, 5 give cell 1 no text and cell 2 the bytes from 2 up to 5.
  const size_t start = at == 0 ? 0 : ends_[at - 1];
  return {std::string_view(text_).substr(start, ends_[at] - start), kinds_[at]};
}

}  // namespace qingwu
