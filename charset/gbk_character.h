#pragma once
// How long a GBK character is, the one rule every reader of GBK bytes goes
// by: a lead byte (0x81 to 0xFE) and a trail byte (0x40 to 0xFE, but 0x7F)
// are one character of two bytes; any other byte, a lead byte without a
// trail byte after it among them, is one of its own. No byte of ASCII is
// ever the lead byte of a pair, so a text cut at an ASCII byte is cut between
// characters.

#include <cstddef>
#include <string_view>

namespace qingwu {

// Whether `c` begins a two-byte character when a trail byte follows it.
constexpr bool isGbkLead(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x81 && byte <= 0xFE;
}

// Whether `c` may end a two-byte character.
constexpr bool isGbkTrail(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

// The bytes of the character at `at` of `gbk`: 2 for a lead byte and a
// trail byte, else 1. REQUIRES: at < gbk.size().
constexpr size_t gbkCharacterAt(std::string_view gbk, size_t at) {
  return isGbkLead(gbk[at]) && at + 1 < gbk.size() && isGbkTrail(gbk[at + 1]) ? 2 : 1;
}

}  // namespace qingwu
