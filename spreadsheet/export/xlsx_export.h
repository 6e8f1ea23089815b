#pragma once
// The roster as an .xlsx workbook for printing, written with libxlsxwriter:
// one sheet 名册, the header row bold, frozen and with an auto-filter;
// texts as string cells as they are (never formulas, and with no ' in
// front: a string cell is text by its type), numbers as numbers, a birth
// date that is a real date yyyymmdd as a date cell shown yyyy-mm-dd, or,
// before 1900-03-01, which the 1900 date system cannot show, as the text
// yyyy-mm-dd; column
// widths that fit the texts; A4, one page wide, the header row on every
// page and page numbers in the footer.

#include <cstdint>
#include <string>

#include "spreadsheet/export/csv_export.h"

namespace qingwu {

// The most records a sheet holds: its 1,048,576 rows less the header row.
constexpr uint64_t kMostRecordsInASheet = 1048575;

// Replaces the file at `path` atomically with the workbook of `list`, as
// exportToFile() does with CSV. A cell the library does not take (a list
// longer than a sheet) fails the export with kWriteFailed; no record is
// left out silently.
ExportResult exportToXlsx(const StudentList& list, const std::string& path);

}  // namespace qingwu
