#include "commands/padded_field.h"

#include <algorithm>
#include <charconv>

namespace qingwu {

void writePadded(std::ostream& out, std::string_view text, int width) {
  static constexpr std::string_view kBlanks = "                ";
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  for (auto missing = static_cast<size_t>(width > 0 ? width : 0); missing > text.size();) {
    size_t blanks = std::min(missing - text.size(), kBlanks.size());
    out.write(kBlanks.data(), static_cast<std::streamsize>(blanks));
    missing -= blanks;
  }
}

void writePadded(std::ostream& out, int32_t number, int width) {
  char digits[12];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
  (void)error;
  writePadded(out, std::string_view(digits, static_cast<size_t>(end - digits)), width);
}

}  // namespace qingwu
