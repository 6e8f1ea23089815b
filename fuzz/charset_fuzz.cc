// Any bytes, in pieces of any size, both ways between GBK and UTF-8: the
// converter gives what it gives for the whole input at once, byte for byte,
// with the same replacements, however the input is cut.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "charset/charset_converter.h"

namespace {

using qingwu::CharsetConverter;

void compare(const char* to, const char* from, std::string_view input, size_t piece) {
  CharsetConverter pieces(to, from, "#");
  CharsetConverter whole(to, from, "#");
  std::string piecesOut, rest;
  for (size_t at = 0; at < input.size(); at += piece) {
    const bool last = at + piece >= input.size();
    rest.append(input.substr(at, piece));
    rest.erase(0, pieces.convert(rest, piecesOut, last));
  }
  const std::string wholeOut = whole.convertAll(input);
  if (!rest.empty() || piecesOut != wholeOut || pieces.replacements() != whole.replacements() ||
      pieces.malformed() != whole.malformed()) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t piece = data[0] % 32 + 1;
  compare("UTF-8", "GBK", input, piece);
  compare("GBK", "UTF-8", input, piece);
  return 0;
}
