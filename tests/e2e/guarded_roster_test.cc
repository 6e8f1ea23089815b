// What a teacher is told instead of being surprised: an undo file that could
// not be kept, an export aimed at the roster, a roster that cannot be saved,
// a password file that somebody else could have written; and no core dump
// that would hold a typed password.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "e2e/class_users.h"
#include "e2e/class_roster.h"
#include "e2e/program_run.h"
#include "e2e/screens.h"
#include "e2e/step_run.h"

namespace qingwu::test {
namespace {

namespace fs = std::filesystem;


RunOptions exporting(std::vector<std::string> args) {
  RunOptions options;
  options.password = std::nullopt;
  options.args = std::move(args);
  return options;
}

TEST(UndoFile, ADirectoryInItsPlaceIsSaidAfterTheCommand) {
  WorkDir dir;
  dir.writeRoster(kR1);
  fs::create_directory(dir.rosterPath() + "~");
  const RunResult result = runProgram(dir, kLogin + kAddInFront + kLogout);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.roster(), kNew + kR1) << "the save went on";
  const std::string notice = "注意：没能保留撤销文件 Student.txt~\n";
  const size_t at = result.out.find(notice);
  ASSERT_NE(at, std::string::npos) << result.out;
  EXPECT_LT(result.out.find("1.否） "), at) << "after the command's own output";
  EXPECT_EQ(result.out.substr(at + notice.size()), menuPass() + quitByZero()) << "then the menu";
  EXPECT_TRUE(fs::is_directory(dir.rosterPath() + "~"));
  for (auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename();
    EXPECT_TRUE(name == "Student.txt" || name == "Student.txt~" || name == ".Student.txt.lock")
        << "left behind: " << name;
  }
}

TEST(Export, OntoTheRosterOrItsUndoFileIsRefused) {
  WorkDir dir;
  dir.writeRoster(kR1);
  ASSERT_EQ(runProgram(dir, kLogin + kAddInFront + kLogout).status, 0);  // makes Student.txt~
  fs::create_symlink("Student.txt", dir.path() + "/link.csv");
  for (const char* target : {"Student.txt", "./Student.txt", "link.csv", "Student.txt~"}) {
    const std::string roster = *dir.roster();
    const std::string undo = readFile(dir.rosterPath() + "~");
    const RunResult result = runProgram(dir, "", exporting({"--export", target}));
    EXPECT_EQ(result.err, "不能导出到名册或它的撤销文件\n") << target;
    EXPECT_EQ(result.status, 1) << target;
    EXPECT_EQ(dir.roster(), roster) << target;
    EXPECT_EQ(readFile(dir.rosterPath() + "~"), undo) << target;
  }
}

// A user who may not write the roster is told before typing a record, and
// the menu comes back; viewing still works.
TEST(ReadOnlyRoster, ChangingCommandsSaySoBeforeTheirFirstQuestion) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as a user without the write right";
  WorkDir dir;
  dir.writeRoster(kR1);
  ::chmod(dir.path().c_str(), 0755);
  ::chmod(dir.rosterPath().c_str(), 0644);
  RunOptions nobody;
  nobody.user = kNobody;
  for (const char* menu : {"2", "4", "5", "7"}) {
    const RunResult result = runProgram(dir, kLogin + menu + "\n\n" + kLogout, nobody);
    EXPECT_EQ(result.out, teacherLogin() + "名册是只读的，不能修改\n" + menuPass() + quitByZero())
        << menu;
    EXPECT_EQ(result.status, 0) << menu;
    EXPECT_EQ(dir.roster(), kR1);
  }
  const RunResult view = runProgram(dir, kLogin + "1\n\n" + kLogout, nobody);
  EXPECT_EQ(view.out.find("名册是只读的"), std::string::npos);
  EXPECT_EQ(view.status, 0);
}

const std::string kRefused = "：它不属于你，或别人可以改写它\n";

// A hash file that somebody else could have written is not used: the road
// in is closed, and standard error says which file.
TEST(PasswordFile, OneThatOthersCouldWriteIsNotUsed) {
  WorkDir dir;
  RunOptions set = exporting({"--set-password"});
  ASSERT_EQ(runProgram(dir, "s3cret\ns3cret\n", set).status, 0);
  const std::string file = dir.path() + "/.config/qingwu/teacher-password";
  ::chmod(file.c_str(), 0666);
  RunOptions login;
  login.password = std::nullopt;
  const RunResult result = runProgram(dir, "1\n\n0\n", login);
  EXPECT_NE(result.out.find("教师登录尚未开放"), std::string::npos) << "the closed road";
  EXPECT_EQ(result.err, "qingwu: 不使用密码文件 " + file + kRefused);
  const RunResult again = runProgram(dir, "x\nx\n", set);
  EXPECT_EQ(again.err, "qingwu: 不使用密码文件 " + file + kRefused);
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.out, "") << "nothing is asked";
}

// Its group could have written it as well as others could: a hash file or a
// directory writable by its group is refused in the same words.
TEST(PasswordFile, OneThatItsGroupCouldWriteIsNotUsedEither) {
  WorkDir dir;
  RunOptions set = exporting({"--set-password"});
  ASSERT_EQ(runProgram(dir, "s3cret\ns3cret\n", set).status, 0);
  const std::string directory = dir.path() + "/.config/qingwu";
  const std::string file = directory + "/teacher-password";
  for (const auto& [path, mode] : {std::pair{file, 0620}, {file, 0660}, {directory, 0770},
                                   {directory, 0730}}) {
    ::chmod(file.c_str(), 0600);
    ::chmod(directory.c_str(), 0700);
    ::chmod(path.c_str(), static_cast<mode_t>(mode));
    RunOptions login;
    login.password = std::nullopt;
    const RunResult result = runProgram(dir, "1\n\n0\n", login);
    EXPECT_NE(result.out.find("教师登录尚未开放"), std::string::npos) << path << " " << mode;
    EXPECT_EQ(result.err, "qingwu: 不使用密码文件 " + file + kRefused) << path << " " << mode;
    const RunResult again = runProgram(dir, "x\nx\n", set);
    EXPECT_EQ(again.err, "qingwu: 不使用密码文件 " + file + kRefused) << path << " " << mode;
    EXPECT_EQ(again.status, 1);
  }
}

TEST(PasswordFile, OneInAnotherUsersDirectoryIsNotUsed) {
  std::string why;
  std::optional<ClassUsers> users = classUsers(&why);
  if (!users) GTEST_SKIP() << why;
  WorkDir dir;
  ASSERT_EQ(runProgram(dir, "s3cret\ns3cret\n", exporting({"--set-password"})).status, 0);
  const std::string directory = dir.path() + "/.config/qingwu";
  ::chown(directory.c_str(), users->stranger, users->stranger);
  RunOptions login;
  login.password = std::nullopt;
  const RunResult result = runProgram(dir, "1\n\n0\n", login);
  EXPECT_NE(result.out.find("教师登录尚未开放"), std::string::npos) << "the closed road";
  EXPECT_EQ(result.err, "qingwu: 不使用密码文件 " + directory + "/teacher-password" + kRefused);
}

// With core dumps allowed, a quit signal in the teacher menu dumps nothing.
TEST(CoreDump, NoneHoldsWhatWasTyped) {
  // Whether this machine dumps cores at all: a dumpable process that quits
  // must.
  const WorkDir controlDir;
  pid_t control = ::fork();
  if (control == 0) {
    struct rlimit unlimited = {RLIM_INFINITY, RLIM_INFINITY};
    ::setrlimit(RLIMIT_CORE, &unlimited);
    if (::chdir(controlDir.path().c_str()) != 0) ::_exit(1);
    ::raise(SIGQUIT);
    ::_exit(0);
  }
  int controlStatus = 0;
  ::waitpid(control, &controlStatus, 0);
  if (!WIFSIGNALED(controlStatus) || !WCOREDUMP(controlStatus)) {
    GTEST_SKIP() << "this machine dumps no core for a dumpable process either";
  }
  WorkDir dir;
  dir.writeRoster(kR1);
  struct rlimit unlimited = {RLIM_INFINITY, RLIM_INFINITY};
  struct rlimit before;
  ::getrlimit(RLIMIT_CORE, &before);
  ::setrlimit(RLIMIT_CORE, &unlimited);  // the child inherits it
  StepRun run(dir);
  ::setrlimit(RLIMIT_CORE, &before);
  run.type(kLogin);
  ASSERT_TRUE(run.waitFor(menuScreen()));
  run.kill(SIGQUIT);
  EXPECT_EQ(run.finish(), -1);
  for (auto& entry : fs::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().rfind("core", 0), std::string::npos)
        << entry.path();
  }
}

}  // namespace
}  // namespace qingwu::test
