#include "commands/row_format.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "commands/field_prompts.h"

namespace qingwu {
namespace {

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
  size_t longest = 1;  // the line end
  for (const FieldInfo& info : kFields) {
    const size_t value = info.kind == FieldKind::kText ? record.text(info.field).size()
                                                        : kLongestDecimal;
    longest += std::max(value, promptsOf(info.field).width);
  }
  return longest;
}

char* formatRowPrefix(char* out, int number) {
  std::memset(out, ' ', 3);
  out = paddedNumber(out + 3, number, 3);
  std::memset(out, ' ', 4);
  return out + 4;
}

char* formatRow(char* out, const Student& record) {
  for (const FieldInfo& info : kFields) {
    const size_t width = promptsOf(info.field).width;
    out = info.kind == FieldKind::kText ? formatPadded(out, record.text(info.field), width)
                                        : paddedNumber(out, record.number(info.field), width);
  }
  *out++ = '\n';
  return out;
}

}  // namespace qingwu
