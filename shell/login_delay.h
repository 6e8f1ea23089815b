#pragma once
// The wait after a wrong teacher's password at a terminal, as login(1)
// waits: two seconds for each of the first three in a row; with growth (the
// kiosk), each further one doubles the wait, up to a minute, and each wrong
// one is reported first (to the system log). A right password starts the
// count again. The login screen keeps it (login_screen.h); from a pipe there
// is no wait.

#include <chrono>
#include <functional>

namespace qingwu {

class LoginDelay {
 public:
  using Sleeper = std::function<void(std::chrono::seconds)>;
  using Report = std::function<void(int inARow, std::chrono::seconds wait)>;

  // `sleep` waits; the real one by default, a recording one in tests.
  explicit LoginDelay(Sleeper sleep = {});

  // The kiosk's: growing waits, each told to `report` before it.
  void growAfterThree(Report report = {});

  // The wait for the wrong password number `inARow` (1 for the first).
  std::chrono::seconds waitFor(int inARow) const;

  // Counts a wrong password, reports and waits; returns how many are in a
  // row now.
  int wrong();
  // The next wait is the first one's again.
  void right() { inARow_ = 0; }
  int inARow() const { return inARow_; }

 private:
  Sleeper sleep_;
  Report report_;
  bool growing_ = false;
  int inARow_ = 0;
};

}  // namespace qingwu
