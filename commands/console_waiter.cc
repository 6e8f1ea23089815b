/*
 * Writes the busy line, offering Enter only where the console can watch for it.
 */
#include "commands/console_waiter.h"

#include "commands/roster_messages.h"

namespace qingwu {

void ConsoleWaiter::waiting(const LockHolder& holder) {
  writeRosterBusy(console_.out(), holder, canGiveUp());
}

}  // namespace qingwu
