#pragma once
// The sheets of an .xlsx package, read part by part with liborcus's zip and
// XML parsers. liborcus's own .xlsx import hands over neither inline
// strings nor the text results of formulas, nor hidden rows and sheets;
// reading the parts here keeps every cell.

#include "spreadsheet/workbooks/workbook_file.h"
#include "spreadsheet/workbooks/workbook_sheet.h"

namespace qingwu {

// Every sheet the package's workbook names, in its order. False when the
// file is no package, or holds no workbook that can be read.
bool readXlsx(const WorkbookFile& file, WorkbookSheets* sheets);

// Text as .xlsx keeps it: _xHHHH_ stands for the UTF-16 unit HHHH
// (_x000D_ a carriage return, _x005F_ an underscore).
std::string decodedXlsxText(std::string_view text);

// The row and column (from 0) of a reference such as B7 or $B$7; false
// when it is none or lies outside the largest sheet.
bool parseCellReference(std::string_view reference, uint32_t* row, uint32_t* column);
// Whether `reference` has a reference's form (B7, $B$7) but lies past the
// largest sheet, XFD1048576: a cell such a file puts there is refused.
bool isReferencePastTheSheet(std::string_view reference);

}  // namespace qingwu
