#pragma once
// A word for a shell command line that a test writes: `text` as it is,
// whatever blanks, quotes or Chinese characters a path of the clone or of
// TMPDIR holds.

#include <string>

namespace qingwu::test {

inline std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace qingwu::test
