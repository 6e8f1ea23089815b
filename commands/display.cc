#include "commands/display.h"

#include "commands/answers.h"
#include "commands/table_lines.h"

namespace qingwu {

void display(Session& session, DisplayMode mode) {
  if (mode == DisplayMode::kLoadFirst && !session.load()) return;
  writeTable(session.out(), session.list());
  pause(session.in());
  session.save();
}

}  // namespace qingwu
