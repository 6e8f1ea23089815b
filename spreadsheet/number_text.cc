/*
 * Writes a double as decimal text, with finite whole numbers below 1e15 in plain digits.
 */
#include "spreadsheet/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qingwu {

std::string numberText(double value) {
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<long long>(value));
  }
  char text[64];
  // 0.1 stops at 15 digits; 0.1 + 0.2 needs 17.
  for (int digits = 15; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

}  // namespace qingwu
