/*
 * Writes a double as decimal text, with few digits where few are enough.
 */
#include "spreadsheet/workbooks/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qingwu {

std::string numberText(double value) {
  // Every whole number up to 2^53 is exact.
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) <= 9007199254740992.0) {
    return std::to_string(static_cast<long long>(value));
  }
  char text[64];
  // 0.1 is done at 15 digits; 0.1 + 0.2 needs 17 (0.30000000000000004).
  for (int digits = 15; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

}  // namespace qingwu
