#pragma once
// Writing a heading left-aligned in a field of fixed width, counted in
// bytes. A heading as wide as the field or wider is written whole.

#include <ostream>
#include <string_view>

namespace qingwu {

void writePadded(std::ostream& out, std::string_view text, int width);

}  // namespace qingwu
