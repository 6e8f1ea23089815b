/*
 * Owns the descriptors of a taken lock and drops them in a fixed order; a save moves the mark in
 * two steps, markReplacement before its rename and replaceRoster after.
 */
#include "roster/roster_lock.h"

#include <unistd.h>

#include "files/record_lock.h"
#include "roster/lock_file.h"

namespace qingwu {

RosterLock::~RosterLock() { release(); }

void RosterLock::release() {
  // The holder's line and mark go before the lock does.
  if (lockFile_.valid()) clearHolder(lockFile_.get());
  markPending_.reset();
  mark_.reset();
  roster_.reset();
  lockFile_.reset();
  location_ = FileLocation();
  identity_ = FileIdentity();
}

void RosterLock::take(FileLocation location, UniqueFd lockFile, UniqueFd roster,
                      FileIdentity identity, UniqueFd mark) {
  location_ = std::move(location);
  lockFile_ = std::move(lockFile);
  mark_ = std::move(mark);
  replaceRoster(std::move(roster), identity);
}

void RosterLock::markReplacement(int fd) {
  // A mark that cannot be taken is not reported: the save goes on without it.
  if (mark_.valid() && tryHolderMark(fd)) markPending_ = UniqueFd(::dup(fd));
}

void RosterLock::replaceRoster(UniqueFd roster, FileIdentity identity) {
  roster_ = std::move(roster);
  identity_ = identity;
  // With nothing pending, as when take() fills a fresh lock, mark_ stays as it was.
  if (markPending_.valid()) mark_ = std::move(markPending_);
}

}  // namespace qingwu
