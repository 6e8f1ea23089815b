/*
 * Choices and words are read by formatted extraction, so running out of input also leaves the
 * stream failed.
 */
#include "commands/answers.h"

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

}  // namespace qingwu
