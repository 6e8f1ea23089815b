#pragma once
// What the user is told when a roster-file operation fails.

#include <ostream>
#include <string>

#include "roster/roster_status.h"

namespace qingwu {

// Writes the message for `status` and a line end. REQUIRES: !status.ok().
void writeRosterFailure(std::ostream& out, const RosterStatus& status);

// The line a session shows once while `holder` (a login name, or empty when
// it is not known) holds the roster; `canGiveUp` adds how to give up.
void writeRosterBusy(std::ostream& out, const std::string& holder, bool canGiveUp);

// The notice after a command whose save could not keep the undo file.
void writeUndoNotKept(std::ostream& out, const std::string& undoName);

// Before a changing command on a roster that the user cannot save.
void writeRosterReadOnly(std::ostream& out);

}  // namespace qingwu
