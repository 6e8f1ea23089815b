#pragma once
// The sheets of a workbook, cell by cell: .xlsx and .ods read part by part
// with liborcus's zip and XML parsers, .xls with FreeXL, told apart by
// their content.

#include <string_view>

#include "spreadsheet/csv_rows.h"
#include "spreadsheet/workbook_sheet.h"

namespace qingwu {

enum class WorkbookKind { kNone, kZip, kXls };

// What `bytes` hold: a zip file (.xlsx or .ods), an .xls file, or neither.
WorkbookKind workbookKindOf(std::string_view bytes);

// Every sheet of the workbook in `bytes`, in the workbook's order. False
// when it is no workbook that can be read.
bool readWorkbookSheets(std::string_view bytes, WorkbookSheets* sheets);

// Tells the cells of the workbook's first sheet to `cells`, rows numbered
// as the spreadsheet numbers them. False when it is no workbook that can be
// read.
bool readWorkbook(std::string_view bytes, CsvCells& cells);

}  // namespace qingwu
