#pragma once
// Writing a value left-aligned in a field of fixed width, counted in bytes,
// without the cost of the stream's own formatting on every field of a large
// table. A value as wide as the field or wider is written whole.

#include <cstdint>
#include <ostream>
#include <string_view>

namespace qingwu {

void writePadded(std::ostream& out, std::string_view text, int width);
void writePadded(std::ostream& out, int32_t number, int width);

}  // namespace qingwu
