#pragma once
// What a session does while another one holds the roster's lock: it says so
// once, and where the user can give up (at a terminal), it is asked between
// tries whether they did.

#include <functional>

#include "roster/lock_file.h"
#include "roster/roster_status.h"

namespace qingwu {

class LockWaiter {
 public:
  virtual ~LockWaiter() = default;

  // Another session holds the lock; `holder` says who, as far as known.
  // Called once, before the wait.
  virtual void waiting(const LockHolder& holder) = 0;

  // Whether the user can give up the wait. When not, the wait blocks until
  // the lock is free.
  virtual bool canGiveUp() const { return false; }
  // Waits a short while for the user; true when the user gave up.
  virtual bool gaveUp() { return false; }
  // The lock was taken after a wait.
  virtual void taken() {}
};

// Takes flock on `fd`, waiting as `waiter` says; the holder's line is in
// the file when it is a lock file (`readHolderFromFd`). kGaveUp when the
// user gave up.
RosterStatus waitForLock(int fd, LockWaiter& waiter, bool readHolderFromFd);

// Passes a wait on to `waiter` once, however often the lock is waited for.
class OnceWaiter : public LockWaiter {
 public:
  explicit OnceWaiter(LockWaiter& waiter) : waiter_(waiter) {}
  void waiting(const LockHolder& holder) override;
  bool canGiveUp() const override { return waiter_.canGiveUp(); }
  bool gaveUp() override;
  void taken() override { waiter_.taken(); }

 private:
  LockWaiter& waiter_;
  bool said_ = false;
};

// The waiter of a caller that only wants to hear of the wait.
class SayingWaiter : public LockWaiter {
 public:
  explicit SayingWaiter(const std::function<void()>& say) : say_(say) {}
  void waiting(const LockHolder&) override {
    if (say_) say_();
  }

 private:
  const std::function<void()>& say_;
};

}  // namespace qingwu
