#pragma once
// Large rosters for the tests that need a save to take a while.

#include <string>

namespace qingwu::test {

struct LargeRoster {
  std::string handMade;  // blanks between the fields, one line per record
  std::string saved;     // the same records as a save writes them
};

// `records` records, each different, so that every byte of a file tells
// which of the two forms it belongs to.
inline LargeRoster makeLargeRoster(int records) {
  LargeRoster roster;
  for (int i = 0; i < records; ++i) {
    const std::string name = "学生" + std::to_string(i % 997);
    const std::string n = std::to_string(i);
    const std::string dorm = std::to_string(i % 300);
    roster.handMade += name + " " + n + " 男 " + dorm + " 2005" + n + "\n";
    roster.saved += name + "\t" + n + "\t男\t" + dorm + "\t2005" + n + "\n\n";
  }
  return roster;
}

}  // namespace qingwu::test
