#include "commands/display.h"

#include "commands/table_pager.h"

namespace qingwu {

void display(Session& session, DisplayMode mode) {
  if (mode == DisplayMode::kLoadFirst && !session.load()) return;
  showTable(session.console(), session.list(), session.guidance());
  session.save();
}

}  // namespace qingwu
