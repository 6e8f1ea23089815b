#pragma once
// The header row of a class list: which columns hold which field.
//
// The header is the first of the first rows holding text (first_rows.h) in
// which at least three cells of visible columns name fields (field_names.h: their
// headers and other names, compared without blanks and case); the rows above it (a
// title) are no records. A cell that is a field's own name wins over one
// that gives an other name of it (学号 over 学籍号), wherever they stand;
// between two alike the first wins. Columns that name no field are left
// alone.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "roster/field_rules.h"
#include "spreadsheet/cells/cell_charset.h"
#include "spreadsheet/cells/cell_table.h"
#include "spreadsheet/cells/first_rows.h"

namespace qingwu {

struct Header {
  size_t row;  // the header's row, as an index into the table
  // The column of each field (by Field), when the header names it.
  std::array<std::optional<size_t>, kFieldCount> columnOf;
};

// Whether a cell holds anything but blanks (cell_charset.h's).
inline bool holdsText(std::string_view cell, const CellCharset& charset) {
  // Most cells start with what is plainly no blank: a letter or a digit.
  const auto first = static_cast<unsigned char>(cell.empty() ? ' ' : cell.front());
  if ((first >= '0' && first <= '9') || (first >= 'A' && first <= 'z')) return true;
  return !charset.withoutBlanks(cell).empty();
}

// Whether a row holds text in a column that is not hidden.
bool rowHoldsText(const CellTable& table, size_t row, const CellCharset& charset);

// The header of `table`, whose texts `charset` turns into GBK.
std::optional<Header> findHeader(const CellTable& table, CellCharset& charset);

}  // namespace qingwu
