#pragma once
// What the user is told when a roster-file operation fails.

#include <ostream>

#include "roster/roster_status.h"

namespace qingwu {

// Writes the message for `status` and a line end. REQUIRES: !status.ok().
void writeRosterFailure(std::ostream& out, const RosterStatus& status);

// The line a session shows once while another one holds the roster.
void writeRosterBusy(std::ostream& out);

}  // namespace qingwu
