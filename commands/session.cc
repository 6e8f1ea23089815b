#include "commands/session.h"

#include <cassert>

#include "commands/answers.h"
#include "commands/console_waiter.h"
#include "commands/roster_messages.h"

namespace qingwu {
namespace {

// A view's rewrite does not wait: whoever holds the lock now may be changing
// the file, and the view changed nothing.
class NoWaiting : public LockWaiter {
 public:
  void waiting(const LockHolder&) override {}
  bool canGiveUp() const override { return true; }
  bool gaveUp() override { return true; }
};

bool changesTheRoster(RosterWork work) {
  return work == RosterWork::kChanges || work == RosterWork::kReplaces;
}

}  // namespace

Session::Session(Console& console, RosterFile& roster, Guidance guidance)
    : console_(console), roster_(roster), guidance_(guidance) {}

Session::Outcome Session::run(RosterWork work, const Dialog& dialog) {
  work_ = work;
  located_ = roster_.locate(&location_);  // else each call says why it fails
  if (work == RosterWork::kLooksUp) {
    if (createRosterIfMissing() && load()) dialog(*this);
    return outcome_;
  }
  // Only writers lock: one who may only read views as a reader does, leaves
  // no lock file behind, and is told before a command that would write.
  readOnly_ = located_ ? !roster_.mayWrite(location_) : !roster_.mayWrite();
  if (readOnly_ && changesTheRoster(work)) {
    writeRosterReadOnly(out());
    pause(in(), out(), guidance_);
    return outcome_;
  }
  if (readOnly_) {
    if (load()) dialog(*this);
    finish();
    return outcome_;
  }
  if (!lockRoster()) return outcome_;
  if (changesTheRoster(work) && !roster_.canSave(lock_)) {
    // Said before the first question instead of after the typing; nobody
    // waits for the roster while the message waits for Enter.
    lock_.release();
    writeRosterReadOnly(out());
    pause(in(), out(), guidance_);
    return outcome_;
  }
  if (work != RosterWork::kReplaces && !load()) return outcome_;
  // A view holds nobody up while it waits for its reader.
  if (work == RosterWork::kViews) lock_.release();
  // A dialog that holds the roster and waits too long for a key ends as at
  // the end of the input, and lets the roster go.
  DialogEnd end = DialogEnd::kLeftAlone;
  const auto runDialog = [&] { end = dialog(*this); };
  if (lock_.held()) {
    if (console_.runHoldingTheRoster(runDialog)) notice_ = Notice::kIdleReleased;
  } else {
    runDialog();
  }
  if (end == DialogEnd::kKept && !stopped()) keep();
  finish();
  return outcome_;
}

bool Session::createRosterIfMissing() {
  return check(located_ ? roster_.ensureExists(location_) : roster_.ensureExists());
}

bool Session::keep() {
  switch (work_) {
    case RosterWork::kLooksUp:
      return true;
    case RosterWork::kViews:
      writeDueRewrite();
      return !stopped();
    default:
      if (!readOnly_) return save();
      // A reader's save has nothing to write only where the file is in the
      // saved form already.
      if (!loaded_.savedForm) writeRosterReadOnly(out());
      return loaded_.savedForm;
  }
}

bool Session::keepStoredRecords() {
  assert(work_ == RosterWork::kReplaces);
  return load();
}

void Session::startFromNoRecords() { list().clear(); }

bool Session::lockRoster() {
  ConsoleWaiter waiter(console_);
  const RosterStatus status = located_ ? roster_.lock(location_.duplicate(), &lock_, waiter)
                                       : roster_.lock(&lock_, waiter);
  if (status.kind == RosterStatus::kGaveUp) {
    console_.dropTypedKeys();
    outcome_ = Outcome::kBackToMenu;
    notice_ = Notice::kWaitGivenUp;
    return false;
  }
  return check(status);
}

bool Session::load() {
  const RosterStatus status =
      lock_.held()  ? roster_.load(lock_, list(), &loaded_)
      : located_    ? roster_.load(location_, list(), &loaded_)
                    : roster_.load(list(), &loaded_);
  return check(status);
}

bool Session::save() {
  assert(lock_.held());
  if (saved_ && savedGeneration_ == list().generation()) return true;
  if (!check(roster_.save(lock_, list()))) return false;
  saved_ = true;
  savedGeneration_ = list().generation();
  return true;
}

void Session::writeDueRewrite() {
  // A reader's view is not rewritten, and says nothing of it.
  if (loaded_.savedForm || saved_ || readOnly_) return;
  saved_ = true;  // tried once, whatever comes of it
  NoWaiting waiter;
  if (!roster_.lock(location_.duplicate(), &lock_, waiter).ok()) return;
  if (roster_.unchangedSince(lock_, loaded_)) check(roster_.save(lock_, list()));
  lock_.release();
}

void Session::finish() {
  if (roster_.rightsKept().kind != RightsKept::kNone) {
    writeRightsKept(out(), roster_.rightsKept());
    roster_.forgetRightsKept();
  }
  if (!roster_.lockFallback().empty()) {
    writeLockFallback(out(), roster_.lockFallback());
    roster_.forgetLockFallback();
  }
  if (!roster_.undoMissed().empty()) {
    writeUndoNotKept(out(), roster_.undoMissed());
    roster_.forgetUndoMissed();
  }
}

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
