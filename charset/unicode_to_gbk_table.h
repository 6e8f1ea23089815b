#pragma once
// UTF-8 to GBK by table, for the characters that GBK's own characters turn
// into (GbkTable): iconv's own answers for them, from one conversion of
// them all. Anything else (a malformed sequence, another character) is left
// to iconv itself.

#include <array>
#include <cstdint>

namespace qingwu {

class UnicodeToGbkTable {
 public:
  // The table, filled on first use; null when iconv has no GBK.
  static const UnicodeToGbkTable* instance();

  // The GBK bytes of `codePoint`: their number (1 or 2), or 0 when the
  // table has none.
  uint8_t find(uint32_t codePoint, char out[2]) const {
    if (codePoint > 0xFFFF) return 0;
    const uint16_t gbk = codes_[codePoint];
    if (gbk == 0) return 0;
    if (gbk < 0x100) {
      out[0] = static_cast<char>(gbk);
      return 1;
    }
    out[0] = static_cast<char>(gbk >> 8);
    out[1] = static_cast<char>(gbk & 0xFF);
    return 2;
  }

 private:
  bool fill();

  std::array<uint16_t, 0x10000> codes_ = {};  // 0: none
};

}  // namespace qingwu
