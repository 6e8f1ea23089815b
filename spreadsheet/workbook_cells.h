#pragma once
// The first sheet of a workbook, cell by cell, as CSV's cells are told:
// .xlsx and .ods read with liborcus, .xls with FreeXL, told apart by their
// content. Numbers come as whole numbers, date cells as yyyymmdd, a formula
// by the value the file keeps of it, texts in UTF-8.

#include <string_view>

#include "spreadsheet/csv_rows.h"

namespace qingwu {

enum class WorkbookKind { kNone, kZip, kXls };

// What `bytes` hold: a zip file (.xlsx or .ods), an .xls file, or neither.
WorkbookKind workbookKindOf(std::string_view bytes);

// Tells the cells of the workbook's first sheet to `cells`, rows numbered
// as the spreadsheet numbers them. False when it is no workbook that can be
// read.
bool readWorkbook(std::string_view bytes, CsvCells& cells);

}  // namespace qingwu
