#include "commands/row_format.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace qingwu {
namespace {

// The widths of name, number, sex, dorm and birth in the record row.
constexpr size_t kNameWidth = 8;
constexpr size_t kNumberWidth = 15;
constexpr size_t kSexWidth = 8;
constexpr size_t kDormWidth = 10;
constexpr size_t kBirthWidth = 10;

char* paddedNumber(char* out, int32_t value, size_t width) {
  char* end = writeDecimal(out, value);
  const size_t size = static_cast<size_t>(end - out);
  if (size >= width) return end;
  std::memset(end, ' ', width - size);
  return out + width;
}

}  // namespace

char* formatPadded(char* out, std::string_view text, size_t width) {
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  out += text.size();
  if (text.size() < width) {
    std::memset(out, ' ', width - text.size());
    out += width - text.size();
  }
  return out;
}

size_t longestRow(const Student& record) {
  return std::max(record.name().size(), kNameWidth) + std::max(kNumberWidth, kLongestDecimal) +
         std::max(record.sex().size(), kSexWidth) + std::max(kDormWidth, kLongestDecimal) +
         std::max(kBirthWidth, kLongestDecimal) + 1;
}

char* formatRowPrefix(char* out, int number) {
  std::memset(out, ' ', 3);
  out = paddedNumber(out + 3, number, 3);
  std::memset(out, ' ', 4);
  return out + 4;
}

char* formatRow(char* out, const Student& record) {
  out = formatPadded(out, record.name(), kNameWidth);
  out = paddedNumber(out, record.number(), kNumberWidth);
  out = formatPadded(out, record.sex(), kSexWidth);
  out = paddedNumber(out, record.dorm(), kDormWidth);
  out = paddedNumber(out, record.birth(), kBirthWidth);
  *out++ = '\n';
  return out;
}

}  // namespace qingwu
