#pragma once
// What a workbook reader hands back: every sheet, in the workbook's order,
// with its name, whether it is hidden, which rows and columns are hidden,
// and every cell that holds something, as text.
//
// A cell's text and kind are as CellTable (cell_table.h) says: text in
// UTF-8 (rich-text runs joined, line breaks as "\n"), numbers in decimal,
// dates as yyyymmdd, TRUE or FALSE, an error as the file names it. A
// formula cell is the result the file keeps of it. The readers collect
// cells here, in whatever order the file holds them; the sheets go on to
// the import as tables (tableOf(), or the contained reader's frames).

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "spreadsheet/cells/cell_table.h"

namespace qingwu {

struct WorkbookCell {
  CellKind kind = CellKind::kText;
  std::string text;
};

// Rows and columns count from 0, as row 1 and column A.
struct WorkbookSheet {
  std::string name;
  bool hidden = false;  // hidden or "very hidden"
  std::set<uint32_t> hiddenRows;
  std::set<uint32_t> hiddenColumns;
  std::map<uint32_t, std::map<uint32_t, WorkbookCell>> rows;

  void put(uint32_t row, uint32_t column, CellKind kind, std::string text) {
    rows[row][column] = WorkbookCell{kind, std::move(text)};
  }
};

using WorkbookSheets = std::vector<WorkbookSheet>;

// The largest sheet a spreadsheet program makes: XFD1048576.
constexpr uint32_t kSheetRows = 1048576;
constexpr uint32_t kSheetColumns = 16384;

// A sheet as a table: its rows in order, hidden rows and columns marked.
CellTable tableOf(const WorkbookSheet& sheet);

}  // namespace qingwu
