#include "commands/session.h"

#include <cassert>

#include "commands/roster_messages.h"

namespace qingwu {

Session::Session(Console& console, RosterFile& roster) : console_(console), roster_(roster) {
  check(roster_.ensureExists());
}

bool Session::lockRoster() {
  return check(roster_.lock(&lock_, [this] { writeRosterBusy(out()); }));
}

bool Session::load() {
  return check(lock_.held() ? roster_.load(lock_, list_) : roster_.load(list_));
}

bool Session::save() {
  assert(lock_.held());
  return check(roster_.save(lock_, list_));
}

bool Session::check(const RosterStatus& status) {
  if (status.ok()) return true;
  writeRosterFailure(out(), status);
  failed_ = true;
  return false;
}

}  // namespace qingwu
