#pragma once

#include "commands/session.h"

namespace qingwu {

// The roster as a numbered table, then a pause, then the list is saved.
// Mode 1 loads the roster file first; any other mode shows the list as it is.
void display(Session& session, int mode);

}  // namespace qingwu
