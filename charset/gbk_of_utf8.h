#pragma once
// UTF-8 text turned into GBK a cell at a time, as an import does for a
// million names. iconv's GBK converter costs some ten nanoseconds a
// character; here it is asked once for each character and its answer is
// remembered, so a list of a few thousand different characters costs a
// table lookup each. Anything the lookup does not take (a character beyond
// the Basic Multilingual Plane, bytes that are no UTF-8) goes to iconv as a
// whole, so the answers are iconv's either way.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "charset/charset_converter.h"

namespace qingwu {

class GbkOfUtf8 {
 public:
  GbkOfUtf8();

  // Puts the GBK bytes of `utf8` in `gbk` and returns true, or returns
  // false when a character of it has no GBK form or it is not UTF-8.
  bool convert(std::string_view utf8, std::string* gbk);

  // The same through iconv alone, as the reference of the lookup.
  bool convertThroughIconv(std::string_view utf8, std::string* gbk);

 private:
  // The remembered answer for a code point: not asked yet, no GBK form, one
  // byte (kOneByte | the byte) or the two bytes of a GBK pair, whose first
  // byte is 0x81 or more.
  static constexpr uint16_t kNotAsked = 0;
  static constexpr uint16_t kOneByte = 0x0100;
  static constexpr uint16_t kNoForm = 0xFFFF;

  uint16_t ask(uint32_t codePoint, std::string_view utf8);

  CharsetConverter iconv_;
  std::unique_ptr<uint16_t[]> answers_;  // by code point, U+0000 to U+FFFF
};

}  // namespace qingwu
