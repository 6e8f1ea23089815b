#pragma once
// How the dialogs read what is typed.
//
// An answer is one character: blanks and line ends before it are skipped, one
// byte is taken, and the rest of the line stays for the next read. A text is
// one word, which ends before the next blank, tab or line end. Both are empty
// once the input has ended. A typed number is read by leadingDigits
// (roster/field_rules.h).

#include <cstdint>
#include <istream>
#include <optional>
#include <string>

#include "roster/field_rules.h"  // leadingDigits: a typed number

namespace qingwu {

std::optional<char> readChoice(std::istream& in);

std::optional<std::string> readWord(std::istream& in);

// Reads and discards two single characters, blanks included: normally the
// line end left by the last answer, then the first character of the line the
// user ends with Enter. Returns at once when the input has ended.
void pause(std::istream& in);

}  // namespace qingwu
