#pragma once
// The record row and the numbered prefix of the roster table, written
// straight into memory, so that a table of a million rows is a few large
// writes. Widths are bytes; a value as wide as its field or wider is
// written whole and pushes the rest of the row to the right.

#include <cstddef>
#include <string_view>

#include "roster/decimal.h"
#include "roster/student.h"

namespace qingwu {

// The most bytes of a row prefix: three blanks, the number in three bytes
// or more, four blanks.
inline constexpr size_t kLongestRowPrefix = 3 + kLongestDecimal + 4;

// The most bytes of the record row of `record`, its line end included.
size_t longestRow(const Student& record);

// Write at `out`, which has room for what they write, and return its end.
// `text` left-aligned in `width` bytes, whole when it is as wide or wider.
char* formatPadded(char* out, std::string_view text, size_t width);
char* formatRowPrefix(char* out, int number);
char* formatRow(char* out, const Student& record);

// The roster table's numbered row at once: the same bytes as
// formatRow(formatRowPrefix(out, number), record), each field written over
// sixteen blanks stored first. The plain pair above is its reference. `out`
// has room for longestTableRow() bytes, which is more than the row takes.
size_t longestTableRow(const Student& record);
char* formatTableRow(char* out, int number, const Student& record);

}  // namespace qingwu
