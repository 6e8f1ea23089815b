#pragma once
// A 32-bit number in decimal, with a minus sign when negative and nothing
// else: no plus sign, no leading zeros, no padding.

#include <charconv>
#include <cstdint>
#include <string_view>

namespace qingwu {

class Decimal {
 public:
  explicit Decimal(int32_t value)
      : size_(static_cast<size_t>(
            std::to_chars(digits_, digits_ + sizeof digits_, value).ptr - digits_)) {}

  std::string_view view() const { return std::string_view(digits_, size_); }

 private:
  char digits_[12];  // "-2147483648" is the longest
  size_t size_;
};

}  // namespace qingwu
