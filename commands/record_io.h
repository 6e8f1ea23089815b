#pragma once
// Carrying one Student between the console and memory.

#include <istream>
#include <ostream>

#include "roster/student.h"

namespace qingwu {

// The entry dialog: prompts for each field in the order of kFields, one
// word each, and sets the fields in that order. The prompts go to the stream
// tied to `in`, which is the console output. Numbers follow leadingDigits().
// When the input ends before the fifth answer the stream fails, and the
// record holds only what was read. REQUIRES: `record` is in no list.
std::istream& operator>>(std::istream& in, Student& record);

// The record row: the five fields left-aligned in 8, 15, 8, 10 and 10 bytes,
// then a line end. A wider value is written whole and pushes the rest right.
std::ostream& operator<<(std::ostream& out, const Student& record);

}  // namespace qingwu
