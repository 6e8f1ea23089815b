#pragma once
// A 32-bit number in decimal, with a minus sign when negative and nothing
// else: no plus sign, no leading zeros, no padding.

#include <charconv>
#include <cstdint>
#include <string_view>

namespace qingwu {

inline constexpr size_t kLongestDecimal = 11;  // "-2147483648"

// Writes `value` at `out`, which has room for kLongestDecimal bytes, and
// returns the end of what was written.
inline char* writeDecimal(char* out, int32_t value) {
  return std::to_chars(out, out + kLongestDecimal, value).ptr;
}

class Decimal {
 public:
  explicit Decimal(int32_t value)
      : size_(static_cast<size_t>(writeDecimal(digits_, value) - digits_)) {}

  std::string_view view() const { return std::string_view(digits_, size_); }

 private:
  char digits_[kLongestDecimal];
  size_t size_;
};

}  // namespace qingwu
