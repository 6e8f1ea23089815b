// Two options that a classroom terminal's service needs instead of a shell
// around the program: -C DIR enters the class directory first, and
// --password-file FILE names the hash file that whoever set the terminal up
// wrote, under the same trust rules as the user's own file.

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "e2e/class_roster.h"
#include "e2e/class_users.h"
#include "e2e/program_run.h"
#include "e2e/screens.h"

namespace qingwu::test {
namespace {

namespace fs = std::filesystem;

RunOptions withArgs(std::vector<std::string> args) {
  RunOptions options;
  options.password = std::nullopt;
  options.args = std::move(args);
  return options;
}

mode_t modeOf(const std::string& path) {
  struct stat info = {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

const std::string kRefused = "：它不属于你，或别人可以改写它\n";

// -C with a directory that cannot be entered says which and why, and
// starts nothing: no roster is made anywhere, nothing is asked.
struct DirectoryCase {
  std::string name;
  std::vector<std::string> args;  // "@" stands for the work directory
  std::string err;                // likewise
};

std::ostream& operator<<(std::ostream& out, const DirectoryCase& c) { return out << c.name; }

class EnteringADirectory : public testing::TestWithParam<DirectoryCase> {};

TEST_P(EnteringADirectory, FailsWithStatusTwoAndStartsNothing) {
  WorkDir dir;
  std::ofstream(dir.path() + "/plain") << "x";
  std::vector<std::string> args;
  for (std::string arg : GetParam().args) {
    if (arg.find('@') != std::string::npos) arg.replace(arg.find('@'), 1, dir.path());
    args.push_back(arg);
  }
  std::string err = GetParam().err;
  if (err.find('@') != std::string::npos) err.replace(err.find('@'), 1, dir.path());
  const RunResult result = runProgram(dir, "2\n1001\n张三\n\n0\n", withArgs(args));
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, err);
  EXPECT_EQ(result.status, 2);
  EXPECT_FALSE(dir.roster());
  EXPECT_FALSE(fs::exists(dir.path() + "/class-3/Student.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Options, EnteringADirectory,
    testing::Values(
        DirectoryCase{"Missing", {"-C", "class-3"}, "qingwu: 进不了目录 class-3：没有这个目录\n"},
        DirectoryCase{"MissingLong", {"--directory", "@/class-3"},
                      "qingwu: 进不了目录 @/class-3：没有这个目录\n"},
        DirectoryCase{"MissingWithEquals", {"--directory=class-3", "--kiosk"},
                      "qingwu: 进不了目录 class-3：没有这个目录\n"},
        DirectoryCase{"AFile", {"-C", "plain"}, "qingwu: 进不了目录 plain：不是目录\n"},
        DirectoryCase{"SecondOfTwo", {"-C", "/", "-C", "plain"},
                      "qingwu: 进不了目录 plain：没有这个目录\n"},
        DirectoryCase{"BeforeSettingThePassword", {"-C", "class-3", "--set-password"},
                      "qingwu: 进不了目录 class-3：没有这个目录\n"}),
    [](const testing::TestParamInfo<DirectoryCase>& info) { return info.param.name; });

// In a UTF-8 locale the whole line is UTF-8, the reason too.
TEST(EnteringADirectory, TheReasonInAUtf8Locale) {
  WorkDir dir;
  RunOptions options = withArgs({"-C", "class-3"});
  options.locale = "C.UTF-8";
  const RunResult result = runProgram(dir, "", options);
  const std::string utf8 =
      "qingwu: \xE8\xBF\x9B\xE4\xB8\x8D\xE4\xBA\x86\xE7\x9B\xAE\xE5\xBD\x95 class-3"
      "\xEF\xBC\x9A\xE6\xB2\xA1\xE6\x9C\x89\xE8\xBF\x99\xE4\xB8\xAA\xE7\x9B\xAE"
      "\xE5\xBD\x95\n";  // 进不了目录 class-3：没有这个目录
  EXPECT_EQ(result.err, utf8);
  EXPECT_EQ(result.status, 2);
}

TEST(EnteringADirectory, NeedsAValue) {
  WorkDir dir;
  const RunResult result = runProgram(dir, "", withArgs({"-C"}));
  EXPECT_EQ(result.err, "qingwu: 选项 -C 需要一个值\n请用 qingwu --help 查看用法\n");
  EXPECT_EQ(result.status, 2);
}

TEST(EnteringADirectory, OneWithoutTheRightToEnterIsRefused) {
  WorkDir dir;
  fs::create_directory(dir.path() + "/class-3");
  ::chmod((dir.path() + "/class-3").c_str(), 0700);
  RunOptions options = withArgs({"-C", "class-3"});
  options.user = kNobody;
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as nobody";
  ::chmod(dir.path().c_str(), 0755);
  const RunResult result = runProgram(dir, "0\n", options);
  EXPECT_EQ(result.err, "qingwu: 进不了目录 class-3：没有权限\n");
  EXPECT_EQ(result.status, 2);
}

// The roster is the one in the directory entered, and the undo file and
// the lock lie beside it; relative names of other options count from there.
TEST(EnteringADirectory, TheRosterIsTheOneThere) {
  WorkDir dir;
  fs::create_directories(dir.path() + "/class-3");
  std::ofstream(dir.path() + "/class-3/Student.txt", std::ios::binary) << kR1;
  RunOptions lookup = withArgs({"-C", "class-3"});
  lookup.password = "123456";
  const RunResult result = runProgram(dir, "2\n1\n甲\n\n0\n", lookup);
  EXPECT_NE(result.out.find("姓名：甲 学号：1"), std::string::npos) << result.out;
  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(dir.roster()) << "no roster in the directory the program started in";

  const RunResult exported = runProgram(dir, "", withArgs({"-C", "class-3", "--export", "out.csv"}));
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_TRUE(fs::exists(dir.path() + "/class-3/out.csv"));
}

// A hash file of the kiosk's, written where --password-file says.
class NamedPasswordFile : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(place);
    ::chmod(place.c_str(), 0755);
  }

  RunResult setPassword(const std::string& typed) {
    return runProgram(dir, typed, withArgs({"--set-password", "--password-file", file}));
  }

  RunResult login(const std::string& typed, RunOptions options = withArgs({})) {
    options.args.push_back("--password-file");
    options.args.push_back(file);
    return runProgram(dir, typed, options);
  }

  WorkDir dir;
  const std::string place = dir.path() + "/etc-qingwu";
  const std::string file = place + "/kiosk-password";
};

TEST_F(NamedPasswordFile, SetPasswordWritesItAndTheLoginTakesIt) {
  const RunResult set = setPassword("s3cret\ns3cret\n");
  EXPECT_EQ(set.status, 0) << set.out;
  EXPECT_EQ(set.out, "请输入新的教师密码（存入 " + file + "）：\n请再输入一次：\n教师密码已设置\n")
      << "whoever types is told where the password goes";
  EXPECT_EQ(modeOf(file), 0600u) << "a new file is private";
  EXPECT_EQ(modeOf(place), 0755u) << "the directory is left as it was";
  EXPECT_EQ(readFile(file).rfind("$y$", 0), 0u);
  EXPECT_FALSE(fs::exists(dir.path() + "/.config")) << "the user's own file is not touched";

  dir.writeRoster(kR1);
  EXPECT_EQ(login("1\ns3cret\n0\n0\n").out, teacherLogin() + quitByZero());
  const RunResult ownFile = runProgram(dir, "1\ns3cret\n0\n", withArgs({}));
  EXPECT_NE(ownFile.out.find("教师登录尚未开放"), std::string::npos)
      << "without the option the user's own file is asked";
}

TEST_F(NamedPasswordFile, ARelativeNameCountsFromTheDirectoryEntered) {
  fs::create_directories(dir.path() + "/class-3");
  const RunResult set = runProgram(
      dir, "s3cret\ns3cret\n",
      withArgs({"-C", "class-3", "--set-password", "--password-file", "kiosk-password"}));
  EXPECT_EQ(set.status, 0) << set.out << set.err;
  EXPECT_TRUE(fs::exists(dir.path() + "/class-3/kiosk-password"));
}

TEST_F(NamedPasswordFile, ASecondSetKeepsTheModeAndGroupTheFileWasGiven) {
  ASSERT_EQ(setPassword("s3cret\ns3cret\n").status, 0);
  ::chmod(file.c_str(), 0640);
  ::chown(file.c_str(), static_cast<uid_t>(-1), kNobody);
  const std::string before = readFile(file);
  ASSERT_EQ(setPassword("n3w\nn3w\n").status, 0);
  EXPECT_NE(readFile(file), before);
  EXPECT_EQ(modeOf(file), 0640u);
  struct stat info = {};
  ::stat(file.c_str(), &info);
  if (::geteuid() == 0) EXPECT_EQ(info.st_gid, kNobody);
}

// What somebody else could have written is refused with the words of the
// user's own file: a file others may write, or one in a directory others
// may write (as /tmp), and set-password writes nothing there.
TEST_F(NamedPasswordFile, OneOthersCouldWriteIsRefused) {
  ASSERT_EQ(setPassword("s3cret\ns3cret\n").status, 0);
  dir.writeRoster(kR1);
  for (const auto& [path, mode] : {std::pair{file, 0620}, {file, 0602}, {place, 0775},
                                   {place, 01777}}) {
    ::chmod(file.c_str(), 0600);
    ::chmod(place.c_str(), 0755);
    ::chmod(path.c_str(), static_cast<mode_t>(mode));
    const std::string before = readFile(file);
    const RunResult result = login("1\n\n0\n");
    EXPECT_NE(result.out.find("教师登录尚未开放"), std::string::npos) << path << " " << mode;
    EXPECT_EQ(result.err, "qingwu: 不使用密码文件 " + file + kRefused) << path << " " << mode;
    const RunResult set = setPassword("x\nx\n");
    EXPECT_EQ(set.err, "qingwu: 不使用密码文件 " + file + kRefused) << path << " " << mode;
    EXPECT_EQ(set.status, 1);
    EXPECT_EQ(set.out, "") << "nothing is asked";
    EXPECT_EQ(readFile(file), before);
  }
}

TEST(PasswordFileOption, OnlyWithTheTasksThatUseThePassword) {
  WorkDir dir;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--export", "--password-file", "x"},
        {"--import", "a.csv", "--password-file", "x"}}) {
    const RunResult result = runProgram(dir, "", withArgs(args));
    EXPECT_EQ(result.err, "qingwu: 未知选项 --password-file\n请用 qingwu --help 查看用法\n");
    EXPECT_EQ(result.status, 2);
  }
  const RunResult twice =
      runProgram(dir, "", withArgs({"--password-file", "a", "--password-file", "b"}));
  EXPECT_EQ(twice.status, 2);
}

// The kiosk's shape: root's file, readable by the kiosk's group and
// written by nobody else, in root's directory: the kiosk's user logs in.
TEST(PasswordFileOption, RootsFileReadableByTheGroupIsTaken) {
  std::string why;
  std::optional<ClassUsers> users = classUsers(&why);
  if (!users) GTEST_SKIP() << why;
  WorkDir dir;
  const std::string place = dir.path() + "/etc-qingwu";
  const std::string file = place + "/kiosk-password";
  fs::create_directory(place);
  ::chmod(place.c_str(), 0755);
  ASSERT_EQ(runProgram(dir, "s3cret\ns3cret\n",
                       withArgs({"--set-password", "--password-file", file}))
                .status,
            0);
  ::chown(file.c_str(), 0, users->teachers);
  ::chmod(file.c_str(), 0640);
  dir.writeRoster(kR1);
  ::chmod(dir.path().c_str(), 0755);
  RunOptions teacher = users->as(users->teacher1);
  teacher.password = std::nullopt;
  teacher.args = {"--password-file", file};
  EXPECT_EQ(runProgram(dir, "1\ns3cret\n0\n0\n", teacher).out, teacherLogin() + quitByZero());

  // The student is not in the group: the file cannot even be read.
  RunOptions student = users->as(users->student);
  student.password = std::nullopt;
  student.args = {"--password-file", file};
  EXPECT_NE(runProgram(dir, "1\n0\n", student).out.find("教师登录尚未开放"), std::string::npos);
}

}  // namespace
}  // namespace qingwu::test
