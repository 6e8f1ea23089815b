// Any bytes, in pieces of any size, both ways between GBK and UTF-8: the
// converter gives what it gives for the whole input at once, byte for byte,
// with the same replacements, however the input is cut. The same bytes as
// UTF-8 cells for the GBK lookup: it gives what iconv gives, whether it
// asks for a character or remembers it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "charset/charset_converter.h"
#include "charset/gbk_of_utf8.h"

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

// Each cell (the input cut at line ends) twice through one lookup, and
// through iconv alone.
void compareLookup(std::string_view input) {
  qingwu::GbkOfUtf8 lookup;
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t at = 0; at <= input.size();) {
      size_t end = input.find('\n', at);
      if (end == std::string_view::npos) end = input.size();
      const std::string_view cell = input.substr(at, end - at);
      std::string viaLookup, viaIconv;
      const bool lookupOk = lookup.convert(cell, &viaLookup);
      const bool iconvOk = lookup.convertThroughIconv(cell, &viaIconv);
      if (lookupOk != iconvOk || (lookupOk && viaLookup != viaIconv)) std::abort();
      at = end + 1;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t piece = data[0] % 32 + 1;
  compare("UTF-8", "GBK", input, piece);
  compare("GBK", "UTF-8", input, piece);
  compareLookup(input);
  return 0;
}
