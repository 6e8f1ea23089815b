#include "commands/session.h"

#include <cassert>

#include "commands/answers.h"
#include "commands/roster_messages.h"

namespace qingwu {
namespace {

// The wait for another session's command, on the console.
class ConsoleWaiter : public LockWaiter {
 public:
  explicit ConsoleWaiter(Console& console) : console_(console) {}

  void waiting(const std::string& holder) override {
    writeRosterBusy(console_.out(), holder, canGiveUp());
  }
  bool canGiveUp() const override { return console_.canWatchForEnter(); }
  bool gaveUp() override { return console_.enterPressedWithin(100); }
  // What was typed during the wait is not an answer to the command.
  void taken() override { console_.dropTypedKeys(); }

 private:
  Console& console_;
};

}  // namespace

Session::Session(Console& console, RosterFile& roster, Guidance guidance)
    : console_(console), roster_(roster), guidance_(guidance) {
  check(roster_.ensureExists());
}

bool Session::lockRoster() {
  ConsoleWaiter waiter(console_);
  const RosterStatus status = roster_.lock(&lock_, waiter);
  if (status.kind == RosterStatus::kGaveUp) {
    console_.dropTypedKeys();
    outcome_ = Outcome::kBackToMenu;
    return false;
  }
  return check(status);
}

bool Session::rosterWritable() const { return roster_.canSave(lock_); }

bool Session::load() {
  return check(lock_.held() ? roster_.load(lock_, list_) : roster_.load(list_));
}

bool Session::save() {
  assert(lock_.held());
  return check(roster_.save(lock_, list_));
}

void Session::finish() {
  if (!roster_.undoMissed().empty()) {
    writeUndoNotKept(out(), roster_.undoMissed());
    roster_.forgetUndoMissed();
  }
}

bool Session::check(const RosterStatus& status) {
  if (status.ok()) return true;
  writeRosterFailure(out(), status);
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
