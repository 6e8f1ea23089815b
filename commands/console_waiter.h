#pragma once
// The wait for another session's command, on the console: said once, and
// at a terminal given up by Enter or by the idle limit; what was typed
// during the wait answers nothing.

#include "console/console.h"
#include "roster/lock_waiter.h"

namespace qingwu {

class ConsoleWaiter : public LockWaiter {
 public:
  explicit ConsoleWaiter(Console& console) : console_(console) {}

  void waiting(const LockHolder& holder) override;
  bool canGiveUp() const override { return console_.canWatchForEnter(); }
  bool gaveUp() override { return console_.enterPressedWithin(100); }
  void taken() override { console_.dropTypedKeys(); }

 private:
  Console& console_;
};

}  // namespace qingwu
