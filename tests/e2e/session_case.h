#pragma once
// One scripted session: the roster before, the keystrokes, and what must
// come out: the exact screen bytes, the exact roster bytes, the exit status.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "e2e/program_run.h"

namespace qingwu::test {

struct SessionCase {
  std::string name;
  std::optional<std::string> rosterBefore;  // nothing: no Student.txt
  std::string input;
  std::string screen;
  std::optional<std::string> rosterAfter;   // nothing: still no Student.txt
  int status = 0;
};

inline std::ostream& operator<<(std::ostream& out, const SessionCase& c) {
  return out << c.name;
}

inline std::string caseName(const testing::TestParamInfo<SessionCase>& info) {
  return info.param.name;
}

inline void expectSession(const SessionCase& c, const RunOptions& options = {}) {
  WorkDir dir;
  if (c.rosterBefore) dir.writeRoster(*c.rosterBefore);
  RunResult result = runProgram(dir, c.input, options);
  EXPECT_EQ(result.out, c.screen);
  EXPECT_EQ(dir.roster(), c.rosterAfter);
  EXPECT_EQ(result.status, c.status);
}

}  // namespace qingwu::test
