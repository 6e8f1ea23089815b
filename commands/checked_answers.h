#pragma once
// Guided answers, checked where they are typed: an answer is the rest of
// the line (blanks and line ends before it skipped, its line end left for
// the next read, as after a word), and one that is no value of its field is
// asked again with the reason. All of them return nothing once the input
// has ended.

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "roster/field_rules.h"
#include "roster/student.h"

namespace qingwu {

// The rest of the line after any blanks and line ends; its line end stays.
std::optional<std::string> readAnswerLine(std::istream& in);

// Writes `prompt` and reads a value of `field` until one is right: a name
// or sex without a blank, a whole number in the 32-bit range, a birth date
// as a number or as a real date (2008-11-03, 2008/11/3, 2008年11月3日).
// A text goes to `text`, a number to `number`.
bool readCheckedValue(std::istream& in, std::ostream& out, Field field, const char* prompt,
                      std::string* text, int32_t* number);

// The entry dialog with each answer checked, then the record as it will be
// stored and the question whether to keep it (0) or type it again.
// REQUIRES: `in` is tied to nothing, or to `out`.
bool readCheckedRecord(std::istream& in, std::ostream& out, Student* record);

// The row at which a new record is to stand, of `count` records: any
// number of digits; 1 to count + 1, where a larger one says it goes last
// and gives count + 1.
std::optional<int64_t> readCheckedPosition(std::istream& in, std::ostream& out, int64_t count);

}  // namespace qingwu
