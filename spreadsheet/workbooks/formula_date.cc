/*
 * Judges by a formula's outermost function whether its result is a date, without computing it. The
 * text form is cut down to its leading name, and the call's closing parenthesis must end the
 * formula. The .xls form is walked token by token; there the operands come first and the outermost
 * function last. Both end in a list of date functions, by name or by number.
 */
#include "spreadsheet/workbooks/formula_date.h"

#include <cctype>
#include <string>

namespace qingwu {
namespace {

bool isDateFunction(std::string_view name) {
  for (std::string_view date : {"DATE", "DATEVALUE", "TODAY", "EDATE", "EOMONTH", "WORKDAY", "WORKDAY.INTL"}) {
    if (name == date) return true;
  }
  return false;
}

// The functions' numbers in .xls formulas.
bool isDateFunction(unsigned number) {
  return number == 65 || number == 140 || number == 221;  // DATE, DATEVALUE, TODAY
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

}  // namespace

bool formulaGivesDate(std::string_view formula) {
  formula = trimmed(formula);
  // A namespace (of:, oooc:, msoxl:) and the = before the expression.
  const size_t equals = formula.find('=');
  // An = after a parenthesis is a comparison, as in IF(A1=2,...), and no prefix.
  if (equals != std::string_view::npos && formula.substr(0, equals).find('(') == std::string_view::npos) {
    formula = trimmed(formula.substr(equals + 1));
  }
  if (formula.substr(0, 6) == "_xlfn.") formula.remove_prefix(6);
  std::string name;
  size_t at = 0;
  for (; at < formula.size() && (std::isalnum(static_cast<unsigned char>(formula[at])) || formula[at] == '.'); ++at) {
    name += static_cast<char>(std::toupper(static_cast<unsigned char>(formula[at])));
  }
  if (!isDateFunction(name) || at >= formula.size() || formula[at] != '(') return false;
  // Its closing parenthesis ends the formula.
  int depth = 0;
  bool quoted = false;
  for (; at < formula.size(); ++at) {
    const char c = formula[at];
    // A doubled quote inside a string flips this twice and changes nothing.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') ++depth;
    // DATE(2005,9,16)+1 fails here: depth is back at 0 before the last character.
    if (c == ')' && --depth == 0) return at + 1 == formula.size();
  }
  return false;
}

bool xlsFormulaGivesDate(std::string_view tokens) {
  // Past the end this gives 0, so a token cut short is not read beyond the view.
  auto byteAt = [&](size_t at) { return at < tokens.size() ? static_cast<unsigned char>(tokens[at]) : 0u; };
  int lastFunction = -1;  // the last token's function, when it is a call
  for (size_t at = 0; at < tokens.size();) {
    const unsigned ptg = byteAt(at);
    // Operand tokens come in three classes, which this folds into one: 0x41 and 0x61 both become
    // 0x21.
    const unsigned base = ptg >= 0x20 ? ((ptg & 0x1F) | 0x20) : ptg;
    size_t size = 0;
    int function = -1;
    switch (base) {
      case 0x01: case 0x02: size = 4; break;               // exp, tbl
      case 0x17: {                                          // a string
        const size_t count = byteAt(at + 1);
        size = 2 + count * ((byteAt(at + 2) & 1) ? 2 : 1);
        break;
      }
      case 0x19: {                                          // attr: spaces, if, choose, sum
        size = 3;
        // Choose carries a jump table of count + 1 two-byte offsets: 2 choices make the size 3 + 6
        // = 9.
        if (byteAt(at + 1) & 0x04) size += (byteAt(at + 2) + (byteAt(at + 3) << 8) + 1) * 2;
        at += size + 1;
        continue;                                           // not a value of its own
      }
      case 0x1C: case 0x1D: size = 1; break;               // err, bool
      case 0x1E: size = 2; break;                          // int
      case 0x1F: size = 8; break;                          // num
      case 0x20: size = 7; break;                          // array
      // The bytes 41 41 00 are a call of function 65, DATE.
      case 0x21: size = 2; function = static_cast<int>(byteAt(at + 1) | (byteAt(at + 2) << 8)); break;
      // The argument count stands before the number, whose top bit is masked off as a flag.
      case 0x22: size = 3; function = static_cast<int>((byteAt(at + 2) | (byteAt(at + 3) << 8)) & 0x7FFF); break;
      case 0x23: case 0x24: case 0x2A: case 0x2C: size = 4; break;
      case 0x25: case 0x2B: case 0x2D: size = 8; break;
      case 0x26: case 0x27: case 0x28: size = 6; break;
      case 0x29: size = 2; break;
      case 0x39: case 0x3A: case 0x3C: size = 6; break;
      case 0x3B: case 0x3D: size = 10; break;
      default:
        // function stays -1 here, so DATE(...)+1, which ends in the plus, is no date.
        if (base >= 0x03 && base <= 0x16) break;           // operators, parentheses, a missing argument
        return false;
    }
    if (base != 0x15) lastFunction = function;             // parentheses keep what they hold
    at += size + 1;
  }
  return lastFunction >= 0 && isDateFunction(static_cast<unsigned>(lastFunction));
}

}  // namespace qingwu
