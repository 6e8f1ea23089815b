#pragma once
// The sheets of an .xls workbook, read record by record from its stream:
// BIFF8 (Excel 97 and later, as LibreOffice, Gnumeric and SheetJS write
// it; the Workbook stream, strings in UTF-16) and BIFF5/BIFF7 (Excel 5.0
// and 95; the Book stream, strings in the Windows codepage its CODEPAGE
// record names). FreeXL hands over neither the results of formulas, nor
// which sheets, rows and columns are hidden, and gives up on an Excel 95
// workbook whose defined names hold GBK, so the records are read here.

#include <string>
#include <string_view>

#include "charset/charset_converter.h"
#include "spreadsheet/workbooks/workbook_file.h"
#include "spreadsheet/workbooks/workbook_sheet.h"

namespace qingwu {

// The charset (iconv's name) of the strings of the Excel 95 workbook
// `file`: its CODEPAGE, Windows-1252 where it names none. Empty for a
// workbook of Excel 97 and later, for no workbook, and for a codepage of
// no charset iconv has. A converter from it is made before reading, where
// iconv may still load what it needs from the file system.
std::string xlsByteCharset(std::string_view file);

// Every sheet (worksheet) the workbook names, in its order. The file's
// byteStrings() converts an Excel 95 workbook's strings to UTF-8 (from
// xlsByteCharset()); without one such a workbook is unreadable. False when
// it is unreadable.
bool readXls(const WorkbookFile& file, WorkbookSheets* sheets);

}  // namespace qingwu
