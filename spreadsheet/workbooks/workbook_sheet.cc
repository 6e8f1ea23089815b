/*
 * Turns the sparse rows of one sheet into a CellTable. A first pass measures the widest row and
 * the bytes of text for reserve(); a second adds the cells row by row, and hidden columns are
 * marked last.
 */
#include "spreadsheet/workbooks/workbook_sheet.h"

#include <algorithm>

namespace qingwu {

CellTable tableOf(const WorkbookSheet& sheet) {
  CellTable table;
  table.sheetName = sheet.name;
  table.sheetHidden = sheet.hidden;
  table.encoding = CellEncoding::kUtf8;
  size_t cells = 0;
  size_t bytes = 0;
  for (const auto& [row, values] : sheet.rows) {
    cells = std::max(cells, values.empty() ? size_t{0} : size_t{values.rbegin()->first} + 1);
    for (const auto& [column, cell] : values) bytes += cell.text.size();
  }
  table.reserve(sheet.rows.size(), cells, bytes);
  for (const auto& [row, values] : sheet.rows) {
    for (const auto& [column, cell] : values) table.addCell(column, cell.text, cell.kind);
    // Rows are kept from 0 but ended under their number from 1.
    table.endRow(uint64_t{row} + 1, sheet.hiddenRows.count(row) > 0);
  }
  for (const uint32_t column : sheet.hiddenColumns) table.hideColumn(column);
  return table;
}

}  // namespace qingwu
