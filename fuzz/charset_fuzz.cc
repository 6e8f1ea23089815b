// Any bytes, in pieces of any size, both ways between GBK and UTF-8: the
// converter's tables give what iconv alone gives, byte for byte, with the
// same replacements and the same cut after every piece.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "charset/charset_converter.h"

namespace {

using qingwu::CharsetConverter;

void compare(const char* to, const char* from, std::string_view input, size_t piece) {
  CharsetConverter fast(to, from, "#");
  CharsetConverter plain(to, from, "#", CharsetConverter::Method::kIconvOnly);
  std::string fastOut, plainOut, fastRest, plainRest;
  for (size_t at = 0; at < input.size(); at += piece) {
    const bool last = at + piece >= input.size();
    fastRest.append(input.substr(at, piece));
    plainRest.append(input.substr(at, piece));
    fastRest.erase(0, fast.convert(fastRest, fastOut, last));
    plainRest.erase(0, plain.convert(plainRest, plainOut, last));
    if (fastRest != plainRest) std::abort();
  }
  if (fastOut != plainOut || fast.replacements() != plain.replacements() ||
      fast.malformed() != plain.malformed()) {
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
