#pragma once
// Guided mode (--guided): what a teacher new to the program is told beside
// the program's own words. A dialog asks its Guidance, handed down from the
// shell, and without it behaves as it always did.

#include <istream>
#include <ostream>

namespace qingwu {

struct Guidance {
  bool on = false;
  // The screen's rows when the command began (the shell asks the console);
  // 0 when not known, and then no table is paged.
  int screenRows = 0;
};

// Said at every pause of a guided dialog.
inline constexpr const char* kPauseHint = "（按 Enter 继续）";

// Writes `hint` when guided.
void hint(std::ostream& out, const Guidance& guidance, const char* text);

// The pause of answers.h, said first when guided.
void pause(std::istream& in, std::ostream& out, const Guidance& guidance);

}  // namespace qingwu
