#pragma once
// A workbook's number as the import reads it.

#include <string>

namespace qingwu {

// A whole number up to 2^53 in decimal without a point (2023001, -7); any
// other the shortest decimal that reads back as the same double (3.5, 0.1,
// 1e+20).
std::string numberText(double value);

}  // namespace qingwu
