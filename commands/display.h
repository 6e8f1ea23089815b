#pragma once
// Showing the roster as a table: menu 1, and the table the other dialogs
// show before they keep the list.

#include "commands/session.h"

namespace qingwu {

// Teacher menu 1: the roster as a numbered table, then a pause.
DialogEnd display(Session& session);

// The table of the list as the dialog has it, then a pause; then the list
// is kept (Session::saveNow()). False when keeping it failed.
bool showAndKeep(Session& session);

}  // namespace qingwu
