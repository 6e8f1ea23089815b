#pragma once
// The roster file's calls as a command makes them (roster/roster_command.h
// resolves the path once for all of them), with the path resolved at each
// call: what the unit tests ask of a RosterFile directly.

#include <cerrno>
#include <functional>
#include <utility>

#include "files/file_location.h"
#include "roster/lock_waiter.h"
#include "roster/roster_file.h"
#include "roster/roster_lock.h"
#include "roster/student_list.h"

namespace qingwu {

inline RosterStatus lockNow(const RosterFile& roster, RosterLock* lock, LockWaiter& waiter) {
  FileLocation location;
  if (!roster.locate(&location)) return RosterStatus::fromErrno(errno);
  return roster.lock(std::move(location), lock, waiter);
}

// `whileWaiting` runs once before a wait.
inline RosterStatus lockNow(const RosterFile& roster, RosterLock* lock,
                            const std::function<void()>& whileWaiting = {}) {
  SayingWaiter waiter(whileWaiting);
  return lockNow(roster, lock, waiter);
}

// A reader's load, without the lock.
inline RosterStatus loadNow(RosterFile& roster, StudentList& list) {
  FileLocation location;
  if (!roster.locate(&location)) return RosterStatus::fromErrno(errno);
  return roster.load(location, list);
}

inline RosterStatus ensureNow(const RosterFile& roster) {
  FileLocation location;
  return roster.locate(&location) ? roster.ensureExists(location) : RosterStatus();
}

}  // namespace qingwu
