// A roster in a directory that a teacher and a class share: sessions take
// turns, planted links are refused, saves are never cut short, nothing is
// rewritten that did not change, and one undo file brings the roster back.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "e2e/large_roster.h"
#include "e2e/mid_save.h"
#include "roster/lock_file.h"
#include "e2e/class_roster.h"
#include "e2e/program_run.h"
#include "e2e/screens.h"
#include "e2e/session_case.h"
#include "e2e/step_run.h"

namespace qingwu::test {
namespace {

namespace fs = std::filesystem;

const std::string kChanged = "名册已在别处被改动，本次修改没有保存\n";
const std::string kMethod = "选择查找方式：\t1.姓名\t 2.学号\t  0.返回";
const std::string kContinue = "请问是要继续么？（0.是\t\t1.否） \n";

const std::string kHandMade = "甲 1 男 101 20000101\n乙 2 女 102 20000202\n";

// The directory's files, less the roster's lock file, which stays.
std::vector<std::string> entries(const WorkDir& dir) {
  std::vector<std::string> names;
  for (auto& entry : fs::directory_iterator(dir.path())) {
    if (entry.path().filename() != ".Student.txt.lock") names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> undoFile(const WorkDir& dir) {
  if (!fs::exists(dir.rosterPath() + "~")) return std::nullopt;
  return readFile(dir.rosterPath() + "~");
}

RunOptions asNobody() {
  RunOptions options;
  options.user = kNobody;
  return options;
}

bool runsAsRoot() { return ::geteuid() == 0; }

// Session A adds a record in menu 2 while session B wants to delete one in
// menu 4: B waits, showing only the wait line, and then works on the roster
// as A left it, so neither loses the other's work.
TEST(TakingTurns, SecondSessionWaitsAndWorksOnWhatTheFirstSaved) {
  WorkDir dir;
  dir.writeRoster(kR1 + kR2);
  StepRun a(dir);
  StepRun b(dir);
  a.type(kLogin + "2\n");
  ASSERT_TRUE(a.waitFor("请输入姓名："));
  b.type(kLogin);
  ASSERT_TRUE(b.waitFor(menuScreen()));
  b.type("4\n");
  ASSERT_TRUE(b.waitFor(kClear + waitLineFor(dir.path())));

  a.type("新 9 女 109 20000909\n\n");
  ASSERT_TRUE(a.waitFor("请选择插入位置："));
  a.type("9\n\n");
  ASSERT_TRUE(a.waitFor(kContinue));
  EXPECT_EQ(b.pending(), "") << "B shows nothing while A holds the roster";
  a.type("1\n");
  ASSERT_TRUE(a.waitFor(menuScreen()));

  ASSERT_TRUE(b.waitFor(kMethod));
  b.type("2\n2\n0\n1\n");
  ASSERT_TRUE(b.waitFor(menuScreen()));
  EXPECT_EQ(dir.roster(), kR1 + kNew);
  a.type(kLogout);
  b.type(kLogout);
  EXPECT_EQ(a.finish(), 0);
  EXPECT_EQ(b.finish(), 0);
}

// Menu 2 saves the new record when it shows the table with it, and goes on
// asking: the command keeps the roster until it returns, so a session that
// chooses a command after that save still waits, showing nothing but the
// wait line.
TEST(TakingTurns, SaveInTheMiddleOfACommandKeepsTheRoster) {
  WorkDir dir;
  dir.writeRoster(kR1 + kR2);
  StepRun a(dir);
  StepRun b(dir);
  a.type(kLogin + "2\n");
  ASSERT_TRUE(a.waitFor("请输入姓名："));
  a.type("新 9 女 109 20000909\n\n9\n\n");
  ASSERT_TRUE(a.waitFor(kContinue));
  ASSERT_EQ(dir.roster(), kR1 + kR2 + kNew) << "the save in the middle is done";
  b.type(kLogin);
  ASSERT_TRUE(b.waitFor(menuScreen()));
  b.type("1\n");
  ASSERT_TRUE(b.waitFor(kClear + waitLineFor(dir.path())));
  ::usleep(500 * 1000);  // a window to look in, not a wait for something
  EXPECT_EQ(b.pending(), "") << "B shows nothing while A's command runs";

  a.type("1\n");
  ASSERT_TRUE(a.waitFor(menuScreen()));
  ASSERT_TRUE(b.waitFor(tableHeader() + numberedRow(1, recordRow("甲", 1, "男", 101, 20000101)) +
                        numberedRow(2, recordRow("乙", 2, "女", 102, 20000202)) +
                        numberedRow(3, recordRow("新", 9, "女", 109, 20000909))));
  b.type("\n" + kLogout);
  a.type(kLogout);
  EXPECT_EQ(a.finish(), 0);
  EXPECT_EQ(b.finish(), 0);
}

TEST(TakingTurns, KilledHolderFreesTheRosterAtOnce) {
  WorkDir dir;
  dir.writeRoster(kR1);
  StepRun a(dir);
  StepRun b(dir);
  a.type(kLogin + "2\n");
  ASSERT_TRUE(a.waitFor("请输入姓名："));
  b.type(kLogin + "3\n");
  ASSERT_TRUE(b.waitFor(waitLineFor(dir.path())));
  a.kill(SIGKILL);
  EXPECT_EQ(a.finish(), -1);
  ASSERT_TRUE(b.waitFor(kMethod));
  b.type("0\n" + kLogout);
  EXPECT_EQ(b.finish(), 0);
  EXPECT_EQ(dir.roster(), kR1);
}

TEST(TakingTurns, StudentLookupDoesNotWait) {
  WorkDir dir;
  dir.writeRoster(kR1);
  StepRun teacher(dir);
  teacher.type(kLogin + "2\n");
  ASSERT_TRUE(teacher.waitFor("请输入姓名："));
  RunResult student = runProgram(dir, "2\n1\n甲\n\n0\n");
  EXPECT_NE(student.out.find("姓名：甲 学号：1"), std::string::npos);
  EXPECT_EQ(student.status, 0);
}

// Someone else who may write the directory puts a link to a file of the
// teacher's (here nobody's) in the roster's place.
class PlantedLinks : public testing::Test {
 protected:
  void SetUp() override {
    if (!runsAsRoot()) GTEST_SKIP() << "needs root to make a link of another user";
    std::ofstream(dir.path() + "/bashrc") << kBashrc;
    fs::create_symlink("bashrc", dir.rosterPath());
    dir.giveTo(kNobody);
  }
  void linkBelongsTo(uid_t user) const {
    ASSERT_EQ(::lchown(dir.rosterPath().c_str(), user, user), 0);
  }
  std::string bashrc() const { return readFile(dir.path() + "/bashrc"); }

  const std::string kBashrc = "alias ls='ls -F'\n";
  WorkDir dir;
};

TEST_F(PlantedLinks, LinkOfAnotherUserIsNeitherReadNorWritten) {
  linkBelongsTo(12345);
  RunResult teacher = runProgram(dir, kLogin + "7\n0\nx 1 男 1 1\n1\n" + kLogout, asNobody());
  EXPECT_EQ(teacher.out, teacherLogin() + "文件打开失败\n");
  EXPECT_EQ(teacher.status, 1);
  RunResult student = runProgram(dir, "2\n1\nx\n\n0\n", asNobody());
  EXPECT_EQ(student.out, loginScreen() + "\n\n请输入学号：请输入名字：文件打开失败\n");
  EXPECT_EQ(student.status, 1);
  EXPECT_EQ(bashrc(), kBashrc);
  EXPECT_TRUE(fs::is_symlink(dir.rosterPath()));
}

TEST_F(PlantedLinks, OwnLinkIsFollowedAsEver) {
  linkBelongsTo(kNobody);
  std::ofstream(dir.path() + "/bashrc") << kHandMade;
  RunResult result = runProgram(dir, kLogin + "6\n" + kLogout, asNobody());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(bashrc(), kR1 + kR2);
  EXPECT_TRUE(fs::is_symlink(dir.rosterPath()));
}

TEST_F(PlantedLinks, LinkSwappedInDuringADialogIsCaughtAtTheSave) {
  fs::remove(dir.rosterPath());
  dir.writeRoster(kR1);
  dir.giveTo(kNobody);
  StepRun run(dir, asNobody());
  run.type(kLogin + "7\n1\n");
  ASSERT_TRUE(run.waitFor("请输入姓名："));
  fs::remove(dir.rosterPath());
  fs::create_symlink("bashrc", dir.rosterPath());
  linkBelongsTo(12345);
  run.type("新 9 女 109 20000909\n1\n");
  ASSERT_TRUE(run.waitFor(kChanged));
  run.type("\n" + kLogout);
  EXPECT_EQ(run.finish(), 0);
  EXPECT_EQ(bashrc(), kBashrc);
}

// The replacement stays, the command's change is dropped, and after a pause
// the menu comes back: the next command works on the new roster.
TEST(ReplacedRoster, ReplacementDuringADialogIsKeptAndNothingIsSaved) {
  WorkDir dir;
  dir.writeRoster(kR1);
  StepRun run(dir);
  run.type(kLogin + "7\n1\n");
  ASSERT_TRUE(run.waitFor("请输入姓名："));
  std::ofstream(dir.path() + "/other") << kR2;
  fs::rename(dir.path() + "/other", dir.rosterPath());
  run.type("新 9 女 109 20000909\n1\n");
  ASSERT_TRUE(run.waitFor(kContinue + std::string(64, '-') + "\n" + kChanged));
  EXPECT_EQ(dir.roster(), kR2);
  run.type("\n");
  ASSERT_TRUE(run.waitFor(menuScreen()));
  run.type("7\n1\n新 9 女 109 20000909\n1\n");
  ASSERT_TRUE(run.waitFor(menuScreen()));
  EXPECT_EQ(dir.roster(), kNew + kR2) << "the change is made on the new roster";
  run.type(kLogout);
  EXPECT_EQ(run.finish(), 0);
}

// A user who may read the roster but not write it can still look at it.
TEST(ReadOnlyRoster, ViewingNeedsNoWriteRight) {
  if (!runsAsRoot()) GTEST_SKIP() << "needs root to run as a user without the write right";
  WorkDir dir;
  dir.writeRoster(kR1);
  ::chmod(dir.path().c_str(), 0755);
  RunResult result =
      runProgram(dir, kLogin + "1\n\n3\n1\n甲\n1\n6\n" + kLogout, asNobody());
  EXPECT_EQ(result.out.find("文件打开失败"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("文件写入成功"), std::string::npos) << "menu 6 has nothing to write";
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.roster(), kR1);
}

TEST(UndoFile, ChangingRunKeepsTheRosterAsItWasAtTheStart) {
  WorkDir dir;
  dir.writeRoster(kHandMade);
  // Clear the roster by mistake, then delete from what is left.
  RunResult result = runProgram(
      dir, kLogin + "7\n0\n新 9 女 109 20000909\n0\n丙 3 男 103 20000303\n1\n4\n2\n3\n0\n1\n" +
               kLogout);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.roster(), kNew);
  EXPECT_EQ(undoFile(dir), kHandMade);
  fs::rename(dir.rosterPath() + "~", dir.rosterPath());
  EXPECT_EQ(dir.roster(), kHandMade) << "mv Student.txt~ Student.txt brings it back";
}

TEST(UndoFile, ViewOnlyRunLeavesNone) {
  WorkDir dir;
  dir.writeRoster(kR1 + kR2);
  RunResult result = runProgram(dir, kLogin + "1\n\n3\n1\n甲\n1\n6\n" + kLogout);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(entries(dir), std::vector<std::string>{"Student.txt"});
}

TEST(DamagedRoster, FieldLongerThanFourKilobytesIsAFaultAtItsLine) {
  WorkDir dir;
  const std::string roster = kR1 + std::string(5000, 'x') + " 2 女 1 1\n";
  dir.writeRoster(roster);
  RunResult result = runProgram(dir, kLogin + "1\n\n" + kLogout);
  EXPECT_EQ(result.out, teacherLogin() + "文件格式错误，第3行\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(dir.roster(), roster);
}

TEST(DamagedRoster, RosterTooLargeForTheMemoryIsReportedNotAborted) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#endif
  WorkDir dir;
  const std::string roster = makeLargeRoster(1000000).saved;
  dir.writeRoster(roster);
  RunOptions options;
  options.memoryLimit = 24L << 20;
  RunResult result = runProgram(dir, kLogin + "1\n\n" + kLogout, options);
  EXPECT_EQ(result.out, teacherLogin() + "内存不足，文件未改动\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(dir.roster() == roster) << "the roster is unchanged";
}

// A signal that ends the program arrives while a save of 10^4 records is
// under way (held at the sync of its new file by a shim until the signal
// has come): the save finishes first, then the signal ends the program,
// and no temporary file remains.
class SignalDuringASave : public testing::TestWithParam<int> {};

TEST_P(SignalDuringASave, TakesEffectAfterTheSave) {
  const LargeRoster roster = makeLargeRoster(10000);
  WorkDir dir;
  dir.writeRoster(roster.handMade);
  const MidSave save = startUntilASaveBegins(dir, kLogin + "6\n" + kLogout, holdSave(dir, {}));
  ASSERT_TRUE(save) << save.failure;
  ::kill(save.program, GetParam());
  releaseSave(dir);
  int status = 0;
  ASSERT_EQ(::waitpid(save.program, &status, 0), save.program);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam())
      << (WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status)) : "signal");
  EXPECT_TRUE(dir.roster() == roster.saved) << "the roster is the saved one";
  EXPECT_FALSE(fs::exists(dir.path() + "/" + save.temporary));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringASave, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
}  // namespace qingwu::test
