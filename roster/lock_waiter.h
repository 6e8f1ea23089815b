#pragma once
// What a session does while another one holds the roster's lock: it says so
// once, and where the user can give up (at a terminal), it is asked between
// tries whether they did.

#include "roster/lock_file.h"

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

}  // namespace qingwu
