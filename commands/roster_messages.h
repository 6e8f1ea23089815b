#pragma once
// What the user is told when a roster-file operation fails.

#include <ostream>
#include <string>

#include "roster/lock_file.h"
#include "roster/roster_file.h"
#include "roster/roster_status.h"

namespace qingwu {

// Writes the message for `status` and a line end. REQUIRES: !status.ok().
void writeRosterFailure(std::ostream& out, const RosterStatus& status);

// The second line of a failure to open or write a file, for standard error:
// "qingwu: FILE: REASON", FILE being the status's file or else `rosterName`
// (both GBK), REASON the words for its errno value (systemErrorWords), after
// what was missing where a missing roster could not be made. Nothing where
// the status has no such reason.
void writeFailureReason(std::ostream& err, const RosterStatus& status,
                        const std::string& rosterName);

// The line a session shows once while `holder` holds the roster (its name
// empty when it is not known): who, at which terminal, since when;
// `canGiveUp` adds how to give up.
void writeRosterBusy(std::ostream& out, const LockHolder& holder, bool canGiveUp);

// After the user gave up waiting for the roster.
void writeWaitGivenUp(std::ostream& out);

// After a dialog that held the roster waited too long for a key.
void writeIdleReleased(std::ostream& out);

// The notice after a command whose save could not keep the undo file.
void writeUndoNotKept(std::ostream& out, const std::string& undoName);

// The first time in a run that the roster itself is locked because its
// directory takes no lock file `lockName`.
void writeLockFallback(std::ostream& out, const std::string& lockName);

// At a classroom terminal, for a roster that is not there yet and that
// the terminal may not make (`status.missing`): the teacher's first run in
// the class directory makes it.
void writeRosterNotYetMade(std::ostream& out);

// The first time in a run that a save of another user's roster kept the
// rights of its owner or group (roster_file.h), and how.
void writeRightsKept(std::ostream& out, const RightsKept& kept);

// Before a changing command on a roster that the user cannot save.
void writeRosterReadOnly(std::ostream& out);

// What a command's saves have to say (roster_file.h), after its output:
// the rights kept, the lock's fallback, the undo file not kept, in that
// order, each that there is.
void writeRosterNotices(std::ostream& out, const RosterNotices& notices);

}  // namespace qingwu
