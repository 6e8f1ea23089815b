#include "roster/roster_command.h"

#include <cerrno>
#include <utility>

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

}  // namespace

RosterCommand::RosterCommand(RosterFile& roster) : roster_(roster) {
  if (!roster_.locate(&location_)) locateError_ = errno;
}

RosterStatus RosterCommand::createIfMissing() {
  // A path that leads nowhere now is said by the command's first call that
  // needs the roster.
  return locateError_ != 0 ? RosterStatus() : roster_.ensureExists(location_);
}

bool RosterCommand::missing() const {
  struct stat info;
  return locateError_ == 0 && !location_.stat(&info) && errno == ENOENT;
}

RosterStatus RosterCommand::begin(RosterWork work, LockWaiter& waiter) {
  work_ = work;
  if (work == RosterWork::kLooksUp) return {};
  // Only writers lock: one who may only read views as a reader does and
  // leaves no lock file behind.
  readOnly_ = locateError_ == 0 && !roster_.mayWrite(location_);
  if (readOnly_) return changesTheRoster(work) ? RosterStatus(RosterStatus::kReadOnly, 0) : RosterStatus();
  if (locateError_ != 0) return RosterStatus::fromErrno(locateError_);
  return roster_.lock(location_.duplicate(), &lock_, waiter);
}

RosterStatus RosterCommand::load(StudentList& list) {
  if (lock_.held()) return roster_.load(lock_, list, &loaded_);
  if (locateError_ != 0) return RosterStatus::fromErrno(locateError_);
  return roster_.load(location_, list, &loaded_);
}

RosterStatus RosterCommand::save(const StudentList& list) {
  switch (work_) {
    case RosterWork::kLooksUp:
      return {};
    case RosterWork::kViews:
      return writeDueRewrite(list);
    default:
      break;
  }
  // A reader's save has nothing to write only where the file is in the
  // saved form already.
  if (readOnly_) return loaded_.savedForm ? RosterStatus() : RosterStatus(RosterStatus::kReadOnly, 0);
  if (saved_ && savedGeneration_ == list.generation()) return {};
  const RosterStatus status = roster_.save(lock_, list);
  if (!status.ok()) return status;
  saved_ = true;
  savedGeneration_ = list.generation();
  return {};
}

RosterStatus RosterCommand::writeDueRewrite(const StudentList& list) {
  // A reader's view is not rewritten, and says nothing of it.
  if (loaded_.savedForm || saved_ || readOnly_) return {};
  saved_ = true;  // tried once, whatever comes of it
  NoWaiting waiter;
  if (!roster_.lock(location_.duplicate(), &lock_, waiter).ok()) return {};
  RosterStatus status;
  if (roster_.unchangedSince(lock_, loaded_)) status = roster_.save(lock_, list);
  lock_.release();
  return status;
}

}  // namespace qingwu
