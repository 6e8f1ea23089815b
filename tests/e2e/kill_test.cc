// A kill at any moment of a save leaves the roster as it was before the save
// or as it is after it, never a mix or a truncation.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "e2e/large_roster.h"
#include "e2e/program_run.h"

namespace qingwu::test {
namespace {

constexpr int kRecords = 200000;

pid_t startSave(const WorkDir& dir) {
  pid_t child = ::fork();
  if (child == 0) {
    const std::string input = dir.path() + "/keys";
    std::ofstream(input) << "1\n123456\n6\n0\n0\n";
    std::freopen(input.c_str(), "r", stdin);
    std::freopen("/dev/null", "w", stdout);
    execProgram(dir, RunOptions{});
  }
  return child;
}

TEST(Kill, RosterIsEitherTheOldOrTheNewAfterEveryKill) {
  // A hand-made form and the saved one: every byte tells which one it is.
  const auto [handMade, saved] = makeLargeRoster(kRecords);
  WorkDir dir;

  // How long a whole run takes here, so that the kills spread across it.
  dir.writeRoster(handMade);
  auto started = std::chrono::steady_clock::now();
  int status = 0;
  ::waitpid(startSave(dir), &status, 0);
  const auto whole = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(dir.roster(), saved);

  constexpr int kKills = 40;
  int old = 0;
  int fresh = 0;
  for (int k = 0; k < kKills; ++k) {
    dir.writeRoster(handMade);
    pid_t child = startSave(dir);
    std::this_thread::sleep_for(whole * k / kKills);
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    std::optional<std::string> roster = dir.roster();
    ASSERT_TRUE(roster == handMade || roster == saved) << "after the kill at step " << k;
    (roster == handMade ? old : fresh)++;
  }
  EXPECT_GT(old, 0);
  RecordProperty("kills_leaving_the_old_roster", old);
  RecordProperty("kills_leaving_the_new_roster", fresh);

  // What a kill left behind does not disturb the next run.
  dir.writeRoster(handMade);
  ::waitpid(startSave(dir), &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(dir.roster(), saved);
}

}  // namespace
}  // namespace qingwu::test
