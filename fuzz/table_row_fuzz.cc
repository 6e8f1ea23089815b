// Any record and row number: the roster table's row written at once
// (formatTableRow) is byte for byte the plain prefix and record row
// (formatRowPrefix, formatRow), and stays within longestTableRow().

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "commands/row_format.h"

namespace {

int32_t takeNumber(const uint8_t** data, size_t* size) {
  uint32_t value = 0;
  const size_t taken = *size < sizeof value ? *size : sizeof value;
  std::memcpy(&value, *data, taken);
  *data += taken;
  *size -= taken;
  return static_cast<int32_t>(value);
}

// A text of up to 63 bytes; the first byte says how long.
std::string_view takeText(const uint8_t** data, size_t* size) {
  if (*size == 0) return {};
  size_t length = **data % 64;
  ++*data;
  --*size;
  if (length > *size) length = *size;
  const std::string_view text(reinterpret_cast<const char*>(*data), length);
  *data += length;
  *size -= length;
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int32_t row = takeNumber(&data, &size);
  const int32_t number = takeNumber(&data, &size);
  const int32_t dorm = takeNumber(&data, &size);
  const int32_t birth = takeNumber(&data, &size);
  const std::string_view name = takeText(&data, &size);
  const std::string_view sex = takeText(&data, &size);
  // Row numbers count from 1 up.
  const int rowNumber = row == INT32_MIN ? 1 : row < 0 ? -row : row;
  const qingwu::Student record(name, number, sex, dorm, birth);

  std::string plain(qingwu::kLongestRowPrefix + qingwu::longestRow(record), '\0');
  char* plainEnd = qingwu::formatRow(qingwu::formatRowPrefix(plain.data(), rowNumber), record);
  plain.resize(static_cast<size_t>(plainEnd - plain.data()));

  const size_t longest = qingwu::longestTableRow(record);
  // Exactly the room it asks for, so that the sanitizer sees a write past it.
  std::unique_ptr<char[]> fast(new char[longest]);
  const char* fastEnd = qingwu::formatTableRow(fast.get(), rowNumber, record);
  if (std::string_view(fast.get(), static_cast<size_t>(fastEnd - fast.get())) != plain) {
    std::abort();
  }
  return 0;
}
