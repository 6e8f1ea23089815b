#include "roster/roster_lock.h"

#include "roster/lock_file.h"

namespace qingwu {

RosterLock::~RosterLock() { release(); }

void RosterLock::release() {
  // The holder's line goes before the lock does.
  if (lockFile_.valid()) clearHolder(lockFile_.get());
  roster_.reset();
  lockFile_.reset();
  identity_ = FileIdentity();
}

void RosterLock::take(UniqueFd lockFile, UniqueFd roster, FileIdentity identity) {
  lockFile_ = std::move(lockFile);
  replaceRoster(std::move(roster), identity);
}

void RosterLock::replaceRoster(UniqueFd roster, FileIdentity identity) {
  roster_ = std::move(roster);
  identity_ = identity;
}

}  // namespace qingwu
