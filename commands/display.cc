/*
 * Shows the session's list through the table pager.
 */
#include "commands/display.h"

#include "commands/table_pager.h"

namespace qingwu {

DialogEnd display(Session& session) {
  showTable(session.console(), session.list(), session.guidance());
  return DialogEnd::kKept;
}

bool showAndKeep(Session& session) {
  display(session);
  // Saves only after the table has been shown.
  return session.saveNow();
}

}  // namespace qingwu
