/*
 * Writes the text whole, then blanks up to the width, in runs cut from one constant.
 */
#include "commands/padded_field.h"

#include <algorithm>

namespace qingwu {

void writePadded(std::ostream& out, std::string_view text, int width) {
  static constexpr std::string_view kBlanks = "                ";
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // A negative width counts as 0. Comparing before subtracting keeps the unsigned difference from
  // wrapping.
  const auto field = static_cast<size_t>(std::max(width, 0));
  for (size_t missing = field > text.size() ? field - text.size() : 0; missing > 0;) {
    const size_t blanks = std::min(missing, kBlanks.size());
    out.write(kBlanks.data(), static_cast<std::streamsize>(blanks));
    missing -= blanks;
  }
}

}  // namespace qingwu
