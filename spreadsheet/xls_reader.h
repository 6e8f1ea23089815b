#pragma once
// The sheets of an .xls workbook (BIFF8, Excel 97 and later, as
// LibreOffice, Gnumeric and SheetJS write it), read record by record from
// its Workbook stream. FreeXL hands over neither the results of formulas,
// nor which sheets, rows and columns are hidden, so the records are read
// here.

#include <string_view>

#include "spreadsheet/workbook_sheet.h"

namespace qingwu {

enum class XlsRead { kRead, kNotBiff8, kUnreadable };

// Every sheet (worksheet) the workbook names, in its order. kNotBiff8 for
// a compound file whose workbook is of an older kind (Excel 95 and before).
XlsRead readXls(std::string_view file, WorkbookSheets* sheets);

}  // namespace qingwu
