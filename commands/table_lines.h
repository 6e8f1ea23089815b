#pragma once
// The fixed lines of the roster table and of the search results.

#include <ostream>

#include "roster/student_list.h"

namespace qingwu {

inline constexpr const char* kSeparatorLine =
    "-------------------------------------------------------\n";  // 55
inline constexpr const char* kHyphenLine =
    "----------------------------------------------------------------\n";  // 64

// The six headings of the roster table, 56 bytes, and a line end.
void writeTableHeader(std::ostream& out);

// The headings again, in the widths of the record row: 62 bytes and a line end.
void writeSearchHeader(std::ostream& out);

// Three blanks, `number` left-aligned in 3 bytes, four blanks. The record row
// follows on the same line.
void writeRowPrefix(std::ostream& out, int number);

// The roster table: the header line, then each record of `list` as a row
// numbered from 1.
void writeTable(std::ostream& out, const StudentList& list);

}  // namespace qingwu
