#include "commands/answers.h"

#include <cctype>
#include <cstdlib>
#include <limits>

namespace qingwu {

std::optional<char> readChoice(std::istream& in) {
  char choice;
  if (in >> choice) return choice;
  return std::nullopt;
}

std::optional<std::string> readWord(std::istream& in) {
  std::string word;
  if (in >> word) return word;
  return std::nullopt;
}

void pause(std::istream& in) {
  in.get();
  in.get();
}

int32_t leadingDigits(const std::string& word) {
  // strtol would also skip leading blanks, which a word never has; it stops
  // at the first byte that is not a digit, and saturates on overflow.
  if (word.empty() || std::isspace(static_cast<unsigned char>(word[0]))) return 0;
  long value = std::strtol(word.c_str(), nullptr, 10);
  if (value > std::numeric_limits<int32_t>::max()) {
    return std::numeric_limits<int32_t>::max();
  }
  if (value < std::numeric_limits<int32_t>::min()) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(value);
}

}  // namespace qingwu
