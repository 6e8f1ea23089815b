#include "commands/session.h"

#include <cassert>

#include "commands/answers.h"
#include "commands/console_waiter.h"
#include "commands/roster_messages.h"

namespace qingwu {

Session::Session(Console& console, RosterFile& roster, Guidance guidance)
    : console_(console), roster_(roster), guidance_(guidance), command_(roster) {}

Session::Outcome Session::run(RosterWork work, const Dialog& dialog) {
  if (work == RosterWork::kLooksUp) {
    if (begin(work) && createRosterIfMissing() && load()) dialog(*this);
    return outcome_;
  }
  if (!begin(work)) return outcome_;
  // One who may only read views as a reader does.
  if (command_.readOnly()) {
    if (load()) dialog(*this);
    sayNotices();
    return outcome_;
  }
  if (changesTheRoster(work) && !command_.canSave()) {
    command_.release();  // nobody waits for the roster while the message waits for Enter
    refuseTheChange();
    return outcome_;
  }
  if (work != RosterWork::kReplaces && !load()) return outcome_;
  // A view holds nobody up while it waits for its reader.
  if (work == RosterWork::kViews) command_.release();
  // A dialog that holds the roster and waits too long for a key ends as at
  // the end of the input, and lets the roster go.
  DialogEnd end = DialogEnd::kLeftAlone;
  const auto runDialog = [&] { end = dialog(*this); };
  if (command_.holdsTheLock()) {
    if (console_.runHoldingTheRoster(runDialog)) notice_ = Notice::kIdleReleased;
  } else {
    runDialog();
  }
  if (end == DialogEnd::kKept && !stopped()) saveNow();
  sayNotices();
  return outcome_;
}

bool Session::createRosterIfMissing() { return check(command_.createIfMissing()); }

bool Session::saveNow() {
  const RosterStatus status = command_.save(list());
  if (status.kind == RosterStatus::kReadOnly) {
    writeRosterReadOnly(out());
    return false;
  }
  return check(status);
}

bool Session::keepStoredRecords() {
  assert(command_.work() == RosterWork::kReplaces);
  return load();
}

void Session::startFromNoRecords() { list().clear(); }

bool Session::begin(RosterWork work) {
  ConsoleWaiter waiter(console_);
  const RosterStatus status = command_.begin(work, waiter);
  if (status.kind == RosterStatus::kReadOnly) {
    refuseTheChange();
    return false;
  }
  if (status.kind == RosterStatus::kGaveUp) {
    console_.dropTypedKeys();
    outcome_ = Outcome::kBackToMenu;
    notice_ = Notice::kWaitGivenUp;
    return false;
  }
  return check(status);
}

void Session::refuseTheChange() {
  writeRosterReadOnly(out());
  pause(in(), out(), guidance_);
}

bool Session::load() { return check(command_.load(list())); }

void Session::sayNotices() { writeRosterNotices(out(), command_.takeNotices()); }

bool Session::check(const RosterStatus& status) {
  if (status.ok()) return true;
  if (status.missing && console_.isClassroomTerminal()) {
    writeRosterNotYetMade(out());
  } else {
    writeRosterFailure(out(), status);
  }
  out().flush();  // the screen's line comes first
  writeFailureReason(console_.err(), status, roster_.path());
  if (status.kind == RosterStatus::kChangedElsewhere) {
    // The command's changes are dropped; the roster as it now is stays,
    // and the teacher can do the change again at once.
    pause(in(), out(), guidance_);
    outcome_ = Outcome::kBackToMenu;
  } else {
    outcome_ = Outcome::kRosterFailed;
  }
  return false;
}

}  // namespace qingwu
