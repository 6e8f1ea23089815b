#pragma once
// A class list's start, as every reading of a file's start looks at it:
// its first rows that hold text, among which its header is (a row that
// names at least kNamedCellsOfAHeader fields), the delimiter the header
// uses, the sign of a text saved in another character set, and what ends
// a pipe's reading before its end.

#include <cstddef>

namespace qingwu {

// How many rows holding text a list's start is, and how many fields its
// header names at least.
constexpr size_t kFirstRows = 10;
constexpr size_t kNamedCellsOfAHeader = 3;

}  // namespace qingwu
