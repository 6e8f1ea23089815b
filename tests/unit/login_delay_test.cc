// The wait after a wrong password: flat for a teacher's own program, and at
// the kiosk growing after the third wrong one in a row, up to a minute; a
// right password starts again. The sleeper records instead of sleeping.

#include "shell/login_delay.h"

#include <gtest/gtest.h>

#include <vector>

namespace qingwu {
namespace {

using std::chrono::seconds;

std::vector<long> waitsOf(LoginDelay& delay, std::vector<long>& slept, int wrongOnes) {
  slept.clear();
  for (int i = 0; i < wrongOnes; ++i) delay.wrong();
  return slept;
}

TEST(LoginDelay, TwoSecondsEachWithoutGrowth) {
  std::vector<long> slept;
  LoginDelay delay([&slept](seconds wait) { slept.push_back(wait.count()); });
  EXPECT_EQ(waitsOf(delay, slept, 6), (std::vector<long>{2, 2, 2, 2, 2, 2}));
}

TEST(LoginDelay, DoublesAfterTheThirdInARowUpToAMinute) {
  std::vector<long> slept;
  LoginDelay delay([&slept](seconds wait) { slept.push_back(wait.count()); });
  delay.growAfterThree();
  EXPECT_EQ(waitsOf(delay, slept, 10), (std::vector<long>{2, 2, 2, 4, 8, 16, 32, 60, 60, 60}));
  EXPECT_EQ(delay.inARow(), 10);
  delay.right();
  EXPECT_EQ(waitsOf(delay, slept, 4), (std::vector<long>{2, 2, 2, 4}));
}

TEST(LoginDelay, ManyInARowStillWaitAMinute) {
  LoginDelay delay([](seconds) {});
  delay.growAfterThree();
  for (int n : {9, 50, 5000}) EXPECT_EQ(delay.waitFor(n), seconds(60)) << n;
}

}  // namespace
}  // namespace qingwu
