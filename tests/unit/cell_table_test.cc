// The table of cells that every reader gives the import.

#include "spreadsheet/cells/cell_table.h"

#include <gtest/gtest.h>

namespace qingwu {
namespace {

// Cells gather in the open row until endRow closes it under the caller's row number, which is
// apart from the index used to read it back: index 0 here is row 3.
TEST(CellTable, KeepsRowsWithTheirNumbersAndCellsWithTheirKinds) {
  CellTable table;
  table.sheetName = "名单";
  table.addCell("姓名", CellKind::kText);
  table.addCell("学号", CellKind::kText);
  table.endRow(3);
  table.addCell(1, "2023001", CellKind::kNumber);  // column 0 left empty
  table.addCell("20080917", CellKind::kDate);
  table.endRow(5, true);
  ASSERT_EQ(table.rowCount(), 2u);
  EXPECT_EQ(table.rowNumber(0), 3u);
  EXPECT_FALSE(table.rowHidden(0));
  EXPECT_EQ(table.cell(0, 1).text, "学号");
  EXPECT_EQ(table.cell(0, 1).kind, CellKind::kText);
  EXPECT_EQ(table.rowNumber(1), 5u);
  EXPECT_TRUE(table.rowHidden(1));
  EXPECT_EQ(table.cellCount(1), 3u);
  EXPECT_EQ(table.cell(1, 0).kind, CellKind::kEmpty);
  EXPECT_EQ(table.cell(1, 0).text, "");
  EXPECT_EQ(table.cell(1, 1).text, "2023001");
  EXPECT_EQ(table.cell(1, 2).kind, CellKind::kDate);
  EXPECT_EQ(table.cell(1, 7).kind, CellKind::kEmpty);  // past the row's end
}

TEST(CellTable, ARowWithoutACellIsDropped) {
  CellTable table;
  table.endRow(1);
  // One cell keeps row 2 even though its text is empty, while row 1, closed with no cell, leaves
  // nothing, so row 2 is found at index 0.
  table.addCell("", CellKind::kUntyped);
  table.endRow(2);
  ASSERT_EQ(table.rowCount(), 1u);
  EXPECT_EQ(table.rowNumber(0), 2u);
  EXPECT_EQ(table.cellCount(0), 1u);
}

TEST(CellTable, KnowsItsHiddenColumns) {
  CellTable table;
  table.hideColumn(3);
  EXPECT_TRUE(table.columnHidden(3));
  EXPECT_FALSE(table.columnHidden(2));
  // Column 40 lies far past the one that was hidden, and asking about it must simply give false.
  EXPECT_FALSE(table.columnHidden(40));
}

}  // namespace
}  // namespace qingwu
