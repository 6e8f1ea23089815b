#pragma once
// Menu 6: writing the roster file from the run's records.

#include "commands/session.h"

namespace qingwu {

// Teacher menu 6: rewrites the roster file from its own records.
DialogEnd saveFile(Session& session);

}  // namespace qingwu
