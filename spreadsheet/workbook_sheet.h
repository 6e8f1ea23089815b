#pragma once
// What a workbook reader hands back: every sheet, in the workbook's order,
// with its name, whether it is hidden, which rows and columns are hidden,
// and every cell that holds something, as text.
//
// A cell's text is what the import reads: a text cell's characters in
// UTF-8 (rich-text runs joined, line breaks as "\n"), a number in decimal
// (a whole number without a point), a date as yyyymmdd, a truth value as
// 1 or 0, an error as the spreadsheet shows it (#VALUE!). A formula cell is
// the result the file keeps of it.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qingwu {

// What kind of value a cell held in the workbook.
enum class WorkbookCellKind { kText, kNumber, kDate, kTruth, kError };

struct WorkbookCell {
  WorkbookCellKind kind = WorkbookCellKind::kText;
  std::string text;
};

// Rows and columns count from 0, as row 1 and column A.
struct WorkbookSheet {
  std::string name;
  bool hidden = false;  // hidden or "very hidden"
  std::set<uint32_t> hiddenRows;
  std::set<uint32_t> hiddenColumns;
  std::map<uint32_t, std::map<uint32_t, WorkbookCell>> rows;

  void put(uint32_t row, uint32_t column, WorkbookCellKind kind, std::string text) {
    rows[row][column] = WorkbookCell{kind, std::move(text)};
  }
};

using WorkbookSheets = std::vector<WorkbookSheet>;

// The largest sheet a spreadsheet program makes: XFD1048576.
constexpr uint32_t kSheetRows = 1048576;
constexpr uint32_t kSheetColumns = 16384;

}  // namespace qingwu
