#pragma once

#include "commands/session.h"

namespace qingwu {

// Whether the table shows the roster file or the list as the dialog has it.
enum class DisplayMode { kLoadFirst, kListAsItIs };

// The roster as a numbered table, then a pause, then the list is saved.
void display(Session& session, DisplayMode mode);

}  // namespace qingwu
