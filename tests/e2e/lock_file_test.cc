// The lock file holds its holder's line only while a command holds the
// roster: once a command, or an import, has ended it is empty again, so
// that nobody reads a holder who is gone.

#include <gtest/gtest.h>

#include "e2e/class_roster.h"
#include "e2e/program_run.h"
#include "e2e/screens.h"
#include "e2e/step_run.h"

namespace qingwu::test {
namespace {

std::string lockFileOf(const WorkDir& dir) { return readFile(dir.path() + "/.Student.txt.lock"); }

TEST(LockFile, HoldsTheHolderWhileACommandRunsAndIsEmptyOnceItEnded) {
  WorkDir dir;
  dir.writeRoster(kR1);
  StepRun run(dir);
  run.type(kLogin + "7\n1\n");
  ASSERT_TRUE(run.waitFor("请输入姓名："));
  EXPECT_NE(lockFileOf(dir), "") << "the holder's line, while menu 7 waits";
  run.type("新 9 女 109 20000909\n1\n");
  ASSERT_TRUE(run.waitFor(menuScreen()));
  EXPECT_EQ(lockFileOf(dir), "") << "empty once the command has ended, the program still running";
  run.type(kLogout);
  EXPECT_EQ(run.finish(), 0);
  EXPECT_EQ(dir.roster(), kNew + kR1);
  EXPECT_EQ(lockFileOf(dir), "");
}

TEST(LockFile, IsEmptyOnceAnImportHasEnded) {
  WorkDir other;
  other.writeRoster(kR2);
  RunOptions exporting;
  exporting.password = std::nullopt;
  exporting.args = {"--export", "class.csv"};
  ASSERT_EQ(runProgram(other, "", exporting).status, 0);
  WorkDir dir;
  dir.writeRoster(kR1);
  RunOptions options;
  options.password = std::nullopt;
  options.args = {"--import", other.path() + "/class.csv"};
  const RunResult result = runProgram(dir, "", options);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(dir.roster(), kR1 + kR2);
  EXPECT_EQ(lockFileOf(dir), "");
}

// Told that the roster cannot be changed after all (it passed the access
// check, then could not be opened for writing: a shim), a command lets the
// roster go before it waits for Enter: a colleague's change goes through.
TEST(LockFile, ACommandToldTheRosterIsReadOnlyHoldsNothingWhileItWaits) {
  WorkDir dir;
  dir.writeRoster(kR1);
  RunOptions refused;
  refused.preload = {QINGWU_ROSTER_NOT_WRITABLE};
  StepRun run(dir, refused);
  run.type(kLogin + "7\n");
  ASSERT_TRUE(run.waitFor("名册是只读的，不能修改\n"));
  EXPECT_EQ(lockFileOf(dir), "") << "no holder's line while the message waits";
  StepRun colleague(dir);
  colleague.type(kLogin + "7\n1\n");
  EXPECT_TRUE(colleague.waitFor("请输入姓名：")) << "the colleague waits: " << colleague.pending();
  colleague.type("新 9 女 109 20000909\n1\n" + kLogout);
  EXPECT_EQ(colleague.finish(), 0);
  EXPECT_EQ(dir.roster(), kNew + kR1);
  run.type("\n" + kLogout);
  EXPECT_EQ(run.finish(), 0);
  EXPECT_EQ(dir.roster(), kNew + kR1);
}

}  // namespace
}  // namespace qingwu::test
