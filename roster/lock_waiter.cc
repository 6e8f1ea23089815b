/*
 * Tries the lock without blocking first, so that a waiter hears of a wait only when another
 * session holds it.
 */
#include "roster/lock_waiter.h"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace qingwu {

RosterStatus waitForLock(int fd, LockWaiter& waiter, bool readHolderFromFd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return {};
  if (errno != EWOULDBLOCK) return RosterStatus::fromErrno(errno);
  waiter.waiting(readHolderFromFd ? readHolder(fd) : LockHolder());
  if (!waiter.canGiveUp()) {
    while (::flock(fd, LOCK_EX) != 0) {
      if (errno != EINTR) return RosterStatus::fromErrno(errno);
    }
  } else {
    // LOCK_NB returns at once, so the pause inside gaveUp() is all that keeps this loop from
    // spinning.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK) return RosterStatus::fromErrno(errno);
      if (waiter.gaveUp()) return RosterStatus(RosterStatus::kGaveUp, 0);
    }
  }
  waiter.taken();
  return {};
}

void OnceWaiter::waiting(const LockHolder& holder) {
  if (!said_) waiter_.waiting(holder);
  said_ = true;
}

bool OnceWaiter::gaveUp() {
  // A waiter that cannot give up may return without pausing, so the sleep paces a caller that
  // polls anyway.
  if (waiter_.canGiveUp()) return waiter_.gaveUp();
  ::usleep(20 * 1000);
  return false;
}

}  // namespace qingwu
