// The command line (help, version, unknown options) and the teacher's
// password set once with --set-password and kept only as a hash.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "e2e/program_run.h"
#include "e2e/screens.h"

namespace qingwu::test {
namespace {

namespace fs = std::filesystem;

const std::string kAsk = "请输入新的教师密码：\n";
const std::string kAgain = "请再输入一次：\n";
const std::string kSet = "教师密码已设置\n";
const std::string kClosed = "教师登录尚未开放：请先运行 qingwu --set-password 设置教师密码\n";

// Leaves the password setting out, so a login in such a run depends on the file that
// --set-password writes.
RunOptions withArgs(std::vector<std::string> args) {
  RunOptions options;
  options.password = std::nullopt;
  options.args = std::move(args);
  return options;
}

RunOptions noSetting() { return withArgs({}); }

std::string passwordFile(const WorkDir& dir) {
  return dir.path() + "/.config/qingwu/teacher-password";
}

mode_t modeOf(const std::string& path) {
  // Zeroed first, so a path that cannot be read gives mode 0 and fails the comparison with 0700 or
  // 0600.
  struct stat info = {};
  ::stat(path.c_str(), &info);
  // The mask drops the file type and keeps the permission bits: 0100600 for a regular file becomes
  // 0600.
  return info.st_mode & 07777;
}

struct OptionCase {
  std::string name;
  std::vector<std::string> args;
  std::string out;  // what stdout starts with
  std::string err;
  int status;
};

// GoogleTest prints a failing parameter through this operator, so the case shows up by name
// instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const OptionCase& c) { return out << c.name; }

class CommandLine : public testing::TestWithParam<OptionCase> {};

TEST_P(CommandLine, AnswersAndEnds) {
  WorkDir dir;
  RunResult result = runProgram(dir, "", withArgs(GetParam().args));
  // Compares a prefix, so the help text can grow below its first line. An empty `out` matches
  // whatever was printed.
  EXPECT_EQ(result.out.substr(0, GetParam().out.size()), GetParam().out);
  EXPECT_EQ(result.err, GetParam().err);
  EXPECT_EQ(result.status, GetParam().status);
  // roster() is empty when there is no roster file; the test wrote none, so the run must not have
  // created one.
  EXPECT_FALSE(dir.roster()) << "no option but the interactive program touches the roster";
}

std::string unknown(const std::string& what) {
  return "qingwu: 未知选项 " + what + "\n请用 qingwu --help 查看用法\n";
}

// Usage errors end with status 2, and the message names the argument refused. A bad --idle value
// is reported with a space however it was typed: --idle=5s gives "--idle 5s". The case names
// become test names, so they must be unique and made of letters and digits. The Options prefix
// keeps these tests apart from the plain CommandLine test below.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    testing::Values(
        OptionCase{"Help", {"--help"}, "用法：qingwu [选项]\n", "", 0},
        OptionCase{"ShortHelp", {"-h"}, "用法：qingwu [选项]\n", "", 0},
        OptionCase{"HelpWins", {"--set-password", "--help"}, "用法：qingwu [选项]\n", "", 0},
        OptionCase{"Version", {"--version"}, "qingwu 1.0\n", "", 0},
        OptionCase{"ShortVersion", {"-V"}, "qingwu 1.0\n", "", 0},
        OptionCase{"UnknownShort", {"-x"}, "", unknown("-x"), 2},
        OptionCase{"UnknownLong", {"--bogus"}, "", unknown("--bogus"), 2},
        OptionCase{"UnknownAfterAKnownOne", {"-V", "--bogus"}, "", unknown("--bogus"), 2},
        OptionCase{"Operand", {"roster.txt"}, "", unknown("roster.txt"), 2},
        OptionCase{"OperandOfSetPassword", {"--set-password", "x"}, "", unknown("x"), 2},
        OptionCase{"KioskNeedsATerminal", {"--kiosk"}, "", "qingwu: --kiosk 只能在终端上使用\n", 2},
        OptionCase{"IdleNeedsADialog", {"--export", "--idle", "5"}, "", unknown("--idle"), 2},
        OptionCase{"IdleOfNoSeconds", {"--kiosk", "--idle", "0"}, "", unknown("--idle 0"), 2},
        OptionCase{"IdleThatIsNoNumber", {"--kiosk", "--idle=5s"}, "", unknown("--idle 5s"), 2},
        OptionCase{"KioskWithAnotherTask", {"--kiosk", "--export"}, "", unknown("--export"), 2}),
    [](const testing::TestParamInfo<OptionCase>& info) { return info.param.name; });

TEST(CommandLine, HelpSaysWhereTheFilesLive) {
  WorkDir dir;
  RunResult result = runProgram(dir, "", withArgs({"--help"}));
  for (const char* named : {"--set-password", "--version", "--import", "--export", "--replace",
                            "--kiosk", "--idle", "Student.txt~",
                            "qingwu/teacher-password"}) {
    EXPECT_NE(result.out.find(named), std::string::npos) << named;
  }
}

TEST(SetPassword, StoresAHashThatTheLoginTakes) {
  WorkDir dir;
  // The two typed lines answer the two prompts.
  RunResult set = runProgram(dir, "s3cret\ns3cret\n", withArgs({"--set-password"}));
  EXPECT_EQ(set.out, kAsk + kAgain + kSet);
  EXPECT_EQ(set.status, 0);
  EXPECT_EQ(modeOf(dir.path() + "/.config/qingwu"), 0700u);
  EXPECT_EQ(modeOf(passwordFile(dir)), 0600u);
  const std::string stored = readFile(passwordFile(dir));
  // rfind with position 0 tests for a prefix; $y$ marks a yescrypt hash in crypt's format.
  EXPECT_EQ(stored.rfind("$y$", 0), 0u) << stored;
  EXPECT_EQ(stored.find("s3cret"), std::string::npos);
  EXPECT_FALSE(dir.roster());

  // After the right password two zeros are needed, one to leave the teacher's menu and one to
  // quit. A wrong password leads back to the first screen, so the run below ends with one.
  RunResult right = runProgram(dir, "1\ns3cret\n0\n0\n", noSetting());
  EXPECT_EQ(right.out, teacherLogin() + quitByZero());
  RunResult wrong = runProgram(dir, "1\ns3cre\n0\n", noSetting());
  EXPECT_EQ(wrong.out, loginScreen() + "请输入密码：" + quitByZero());

  // Set again: the new password replaces the old one.
  runProgram(dir, "n3w\nn3w\n", withArgs({"--set-password"}));
  EXPECT_EQ(runProgram(dir, "1\nn3w\n0\n0\n", noSetting()).out, teacherLogin() + quitByZero());
}

struct RefusalCase {
  std::string name;
  std::string typed;
  std::string out;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c) { return out << c.name; }

class SetPasswordRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(SetPasswordRefusal, ChangesNothing) {
  WorkDir dir;
  RunResult result = runProgram(dir, GetParam().typed, withArgs({"--set-password"}));
  EXPECT_EQ(result.out, GetParam().out);
  // A refused password ends with status 1, unlike the 2 of a wrong command line.
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(fs::exists(passwordFile(dir)));
}

const std::string kBlank = "密码不能为空，也不能含有空格\n";
const std::string kMismatch = "两次输入的密码不一致，密码没有改变\n";

// The expected output also shows when the refusal comes. A blank, tab, carriage return or empty
// line is refused after the first prompt, without kAgain, while a mismatch needs both answers. End
// of input counts as an empty answer: at the first prompt it gives kBlank, at the second
// kMismatch.
INSTANTIATE_TEST_SUITE_P(
    Answers, SetPasswordRefusal,
    testing::Values(RefusalCase{"Mismatch", "s3cret\ns3creT\n", kAsk + kAgain + kMismatch},
                    RefusalCase{"SecondMissing", "s3cret\n", kAsk + kAgain + kMismatch},
                    RefusalCase{"Empty", "\ns3cret\n", kAsk + kBlank},
                    RefusalCase{"NothingTyped", "", kAsk + kBlank},
                    RefusalCase{"Blank", "12 34\n12 34\n", kAsk + kBlank},
                    RefusalCase{"Tab", "12\t34\n", kAsk + kBlank},
                    RefusalCase{"CarriageReturn", "1234\r\n1234\r\n", kAsk + kBlank}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST(SetPassword, SettingTakesPrecedenceOverTheStoredHash) {
  WorkDir dir;
  runProgram(dir, "s3cret\ns3cret\n", withArgs({"--set-password"}));
  // With both a setting and a stored hash present, the setting replaces the hash: "fromenv" gets
  // in and "s3cret" no longer does.
  RunOptions setting;
  setting.password = "fromenv";
  EXPECT_EQ(runProgram(dir, "1\nfromenv\n0\n0\n", setting).out, teacherLogin() + quitByZero());
  EXPECT_EQ(runProgram(dir, "1\ns3cret\n0\n", setting).out,
            loginScreen() + "请输入密码：" + quitByZero());
}

TEST(SetPassword, DamagedHashFileClosesTheLogin) {
  WorkDir dir;
  runProgram(dir, "s3cret\ns3cret\n", withArgs({"--set-password"}));
  std::string stored = readFile(passwordFile(dir));
  // The first 20 characters keep the $y$ start but lose the rest of the hash. The login must then
  // report itself closed, without asking for a password that could not match.
  std::ofstream(passwordFile(dir), std::ios::trunc) << stored.substr(0, 20) << "\n";
  RunResult result = runProgram(dir, "1\n\n0\n", noSetting());
  EXPECT_EQ(result.out, loginScreen() + kClosed + quitByZero());
}

TEST(SetPassword, HashFileFollowsXdgConfigHome) {
  WorkDir dir;
  RunOptions options = withArgs({"--set-password"});
  // The file is then expected under this directory itself, with no .config part, so passwordFile()
  // does not apply here.
  options.environment = {{"XDG_CONFIG_HOME", dir.path() + "/xdg"}};
  EXPECT_EQ(runProgram(dir, "s3cret\ns3cret\n", options).status, 0);
  EXPECT_TRUE(fs::exists(dir.path() + "/xdg/qingwu/teacher-password"));
}

// Runs the program in a UTF-8 locale, where passwords have to be converted to GBK; nullopt means
// no setting.
RunOptions utf8(std::optional<std::string> setting) {
  RunOptions options;
  options.locale = "C.UTF-8";
  options.password = std::move(setting);
  return options;
}

// Characters with no GBK form must not all turn into the same '?'.
TEST(Utf8Password, SettingWithoutAnExactGbkFormCountsAsNotSet) {
  WorkDir dir;
  // If the emoji became '?', this setting would turn into "ab?" and that text would open the
  // login. The notice about --set-password shows that it counts as absent instead.
  RunResult result = runProgram(dir, "1\n\n0\n", utf8("ab\xF0\x9F\x98\x80"));
  EXPECT_NE(result.out.find("qingwu --set-password"), std::string::npos);
  EXPECT_EQ(result.out.find("请输入密码"), std::string::npos);
}

TEST(Utf8Password, TypedCharacterWithoutAGbkFormNeverMatches) {
  WorkDir dir;
  RunResult result =
      runProgram(dir, "1\nab\xF0\x9F\x99\x83\n1\nab?\n0\n0\n", utf8(std::string("ab?")));
  // Written as UTF-8 bytes, so the search suits this locale's output whatever charset plain
  // literals have.
  const std::string prompt = "\xE8\xAF\xB7\xE8\xBE\x93\xE5\x85\xA5\xE5\xAF\x86\xE7\xA0\x81";
  EXPECT_EQ(result.status, 0);
  // The first try fails, the second (a real '?') gets in, then the menu.
  EXPECT_NE(result.out.find("\xE6\x98\xBE\xE7\xA4\xBA\xE4\xBF\xA1\xE6\x81\xAF"),  // 显示信息
            std::string::npos);
  const size_t firstTry = result.out.find(prompt);
  // If the prompt never appeared, firstTry + 1 wraps from npos to 0; the search finds nothing
  // again and the check still fails.
  const size_t secondTry = result.out.find(prompt, firstTry + 1);
  EXPECT_NE(secondTry, std::string::npos) << "asked twice: the emoji did not match";
}

TEST(Utf8Password, SetPasswordRefusesACharacterWithoutAGbkForm) {
  WorkDir dir;
  RunOptions options = utf8(std::nullopt);
  options.args = {"--set-password"};
  // Both entries are the same, so the refusal comes from the character and not from a mismatch.
  RunResult result = runProgram(dir, "ab\xF0\x9F\x98\x80\nab\xF0\x9F\x98\x80\n", options);
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(fs::exists(passwordFile(dir)));
}

}  // namespace
}  // namespace qingwu::test
