#pragma once
// Which formulas give a date: a cell whose format is General shows the
// result of =DATE(...) as a date in LibreOffice and Gnumeric, and they
// save it so (General, the day number) in .ods and .xls. The outermost
// function tells: DATE, DATEVALUE, TODAY, EDATE, EOMONTH, WORKDAY.

#include <string_view>

namespace qingwu {

// A formula as .xlsx (DATE(2005,9,16)) or .ods (of:=DATE(2005;9;16))
// writes it.
bool formulaGivesDate(std::string_view formula);

// A formula as .xls keeps it: its parsed tokens (rgce). False for a token
// this reader does not know.
bool xlsFormulaGivesDate(std::string_view tokens);

}  // namespace qingwu
