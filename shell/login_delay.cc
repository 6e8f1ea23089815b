/*
 * Turns a run of wrong passwords into a wait that wrong() sleeps through before returning.
 */
#include "shell/login_delay.h"

#include <algorithm>
#include <thread>

namespace qingwu {
namespace {

constexpr std::chrono::seconds kFirstWait{2};
constexpr std::chrono::seconds kLongestWait{60};
constexpr int kFlatTries = 3;

}  // namespace

LoginDelay::LoginDelay(Sleeper sleep) : sleep_(std::move(sleep)) {
  if (!sleep_) sleep_ = [](std::chrono::seconds wait) { std::this_thread::sleep_for(wait); };
}

void LoginDelay::growAfterThree(Report report) {
  growing_ = true;
  report_ = std::move(report);
}

std::chrono::seconds LoginDelay::waitFor(int inARow) const {
  if (!growing_ || inARow <= kFlatTries) return kFirstWait;
  std::chrono::seconds wait = kFirstWait;
  // One doubling per try past the third: 4 s at the fourth, 32 at the seventh, 64 cut to 60 from
  // the eighth.
  for (int n = kFlatTries; n < inARow && wait < kLongestWait; ++n) wait *= 2;
  return std::min(wait, kLongestWait);
}

int LoginDelay::wrong() {
  // Stops at 1000, so the count cannot overflow.
  if (inARow_ < 1000) ++inARow_;
  if (report_) report_(inARow_, waitFor(inARow_));
  sleep_(waitFor(inARow_));
  return inARow_;
}

}  // namespace qingwu
