#pragma once
// Which number formats show a number as a date: a workbook keeps a date as
// a day number, and only its cell's number format tells it is one.

#include <cstddef>
#include <string_view>

namespace qingwu {

// Whether the format code holds a year, month or day code (y, m, d) outside
// what is shown as it stands: quoted text ("年"), a bracket ([Red],
// [$-804], [DBNum1]), an escaped character (\d), the character after _ or *,
// and the word General. An m right after an h or right before an s is a
// minute, so times alone (h:mm, mm:ss, [h]:mm) are no dates.
bool formatShowsDate(std::string_view code);

// Whether the code is General, which shows a number as it is (and a
// formula's result as its function gives it).
bool formatIsGeneral(std::string_view code);

// Whether one of the numbered formats a workbook may use without writing
// its code (as .xlsx and .xls do) shows a date, the Chinese ones (27 to 36,
// 50 to 58) among them.
bool builtInFormatShowsDate(size_t id);

}  // namespace qingwu
