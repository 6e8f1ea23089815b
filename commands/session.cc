#include "commands/session.h"

#include "commands/roster_messages.h"

namespace qingwu {

Session::Session(Console& console, RosterFile& roster) : console_(console), roster_(roster) {
  check(roster_.ensureExists());
}

void Session::lockRoster() {
  check(roster_.lock(&lock_, [this] { writeRosterBusy(out()); }));
}

void Session::load() {
  check(lock_.held() ? roster_.load(lock_, list_) : roster_.load(list_));
}

void Session::save() { check(roster_.save(lock_, list_)); }

void Session::check(const RosterStatus& status) {
  if (status.ok()) return;
  writeRosterFailure(out(), status);
  console_.endProcess(1);
}

}  // namespace qingwu
