// The login screen, the teacher menu loop and the roster file's fatal errors,
// driven through the real program.

#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/program_run.h"
#include "e2e/screens.h"
#include "e2e/session_case.h"

namespace qingwu::test {
namespace {

// Canonical form puts tabs between the fields and an empty line after each record. The save case
// in the Menu suite starts from blanks, a CR LF ending, "+7" and "0002", and must arrive at
// exactly these bytes, with 7 and 2.
const std::string kTwoRecords = "张三\t12\t男\t3\t-5\n\n李四\t7\t女\t2\t20000101\n\n";

// A case gives, in order, its name, the roster before (nullopt for no file), the keys, the
// expected screen, the roster after and the exit status.
class LoginAndMenu : public testing::TestWithParam<SessionCase> {};

TEST_P(LoginAndMenu, Session) { expectSession(GetParam()); }

// The roster after tells whether the login was passed: a right password leaves an empty roster
// where there was none, a wrong or missing one leaves no file. Keys are taken byte by byte, so in
// "12" the 1 is the choice and the 2 the password, and a Chinese character, two bytes in GBK,
// counts as two choices.
INSTANTIATE_TEST_SUITE_P(
    Login, LoginAndMenu,
    testing::Values(
        SessionCase{"ZeroEndsAtOnceWithoutTouchingTheRoster", std::nullopt, "0\n",
                    quitByZero(), std::nullopt, 0},
        SessionCase{"RightPasswordReachesTheMenuAndLogsOut", std::nullopt,
                    "1\n123456\n0\n0\n", teacherLogin() + quitByZero(), "", 0},
        SessionCase{"WrongPasswordShowsTheBannerAgainSilently", std::nullopt,
                    "1\nwrong\n0\n", loginScreen() + "请输入密码：" + quitByZero(),
                    std::nullopt, 0},
        SessionCase{"PasswordOnTheChoiceLine", std::nullopt, "1 123456\n0\n0\n",
                    teacherLogin() + quitByZero(), "", 0},
        SessionCase{"TwelveAnswersThePasswordWithTwo", std::nullopt, "12\n0\n",
                    loginScreen() + "请输入密码：" + quitByZero(), std::nullopt, 0},
        SessionCase{"BlankLinesAndBlanksBeforeTheChoiceAreSkipped", std::nullopt,
                    "\n\n   \t0\n", quitByZero(), std::nullopt, 0},
        SessionCase{"OtherBytesShowTheBannerAgain", std::nullopt, "9\na\n/\n0\n",
                    repeat(loginScreen(), 3) + quitByZero(), std::nullopt, 0},
        SessionCase{"ChineseCharacterIsTwoChoices", std::nullopt, "张\n0\n",
                    repeat(loginScreen(), 2) + quitByZero(), std::nullopt, 0},
        SessionCase{"EndOfInputAtTheChoiceQuits", std::nullopt, "", loginScreen(),
                    std::nullopt, 0},
        SessionCase{"EndOfInputAtThePasswordNeverMatches", std::nullopt, "1\n",
                    loginScreen() + "请输入密码：" + loginScreen(), std::nullopt, 0}),
    caseName);

// Each wrong choice costs one message and one more menu, hence the repeat counts: four for 8, 9, a
// and /, two for the two bytes of 张. Of the closing zeros the first logs out and the second quits.
INSTANTIATE_TEST_SUITE_P(
    Menu, LoginAndMenu,
    testing::Values(
        SessionCase{"UnknownChoicesSayChoiceError", "", "1\n123456\n8\n9\na\n/\n0\n0\n",
                    teacherLogin() + repeat("选择错误" + menuPass(), 4) + quitByZero(),
                    "", 0},
        SessionCase{"ChineseCharacterIsTwoWrongChoices", "", "1\n123456\n张\n0\n0\n",
                    teacherLogin() + repeat("选择错误" + menuPass(), 2) + quitByZero(),
                    "", 0},
        SessionCase{"EndOfInputAtTheMenuLogsOut", std::nullopt, "1\n123456\n",
                    teacherLogin() + loginScreen(), "", 0},
        SessionCase{"SaveRewritesHandMadeRosterInCanonicalForm",
                    "  张三 12 男 3 -5\r\n李四\t+7\t女\t0002\t20000101", "1\n123456\n6\n0\n0\n",
                    teacherLogin() + "文件写入成功\n" + menuPass() + quitByZero(),
                    kTwoRecords, 0},
        SessionCase{"SaveKeepsAnEmptyRosterAtZeroBytes", "", "1\n123456\n6\n0\n0\n",
                    teacherLogin() + "文件写入成功\n" + menuPass() + quitByZero(), "", 0},
        SessionCase{"SaveOnARosterWithBlankLinesOnly", "\n\n  \n", "1\n123456\n6\n0\n0\n",
                    teacherLogin() + "文件写入成功\n" + menuPass() + quitByZero(), "", 0}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    RosterFaults, LoginAndMenu,
    testing::Values(
        // The damaged roster is left as it is, so nothing of it is lost.
        SessionCase{"FormatFaultNamesItsLineAndWritesNothing",
                    "张三\t12\t男\t3\t-5\n\n李四\tx7\t女\t2\t1\n\n", "1\n123456\n6\n0\n0\n",
                    teacherLogin() + "文件格式错误，第3行\n",
                    "张三\t12\t男\t3\t-5\n\n李四\tx7\t女\t2\t1\n\n", 1},
        SessionCase{"NumberBeyondThirtyTwoBitsIsAFault", "甲 2147483648 男 1 1\n",
                    "1\n123456\n6\n0\n0\n", teacherLogin() + "文件格式错误，第1行\n",
                    "甲 2147483648 男 1 1\n", 1}),
    caseName);

TEST(RosterFaults, DirectoryInPlaceOfTheRosterCannotBeOpened) {
  WorkDir dir;
  std::filesystem::create_directory(dir.rosterPath());
  RunResult result = runProgram(dir, "1\n123456\n6\n0\n0\n");
  EXPECT_EQ(result.out, teacherLogin() + "文件打开失败\n");
  EXPECT_EQ(result.status, 1);
  // The directory must survive as well: a save that replaced it with a file would hide the fault.
  EXPECT_TRUE(std::filesystem::is_directory(dir.rosterPath()));
}

// Menu 6 says that the file was written only once it was: a failed save
// shows the failure alone.
TEST(RosterFaults, WriteFailureKeepsTheOldRosterWhole) {
  WorkDir dir;
  // Blanks instead of tabs make this differ from what a save writes, so finding the same bytes
  // afterwards proves that the roster was not rewritten.
  const std::string handMade = "张三 12 男 3 -5\n李四 7 女 2 20000101\n";
  dir.writeRoster(handMade);
  RunOptions options;
  options.fileSizeLimit = 10;  // smaller than the roster: the write fails
  RunResult result = runProgram(dir, "1\n123456\n6\n0\n0\n", options);
  EXPECT_EQ(result.out, teacherLogin() + "文件写入失败\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(dir.roster(), handMade);
  // The roster itself is the one entry expected. The lock file stays in the directory after a
  // command, so it is not counted.
  int entries = 0;
  for (auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().filename() != ".Student.txt.lock") ++entries;
  }
  EXPECT_EQ(entries, 1) << "the temporary file must be removed";
}

// Without a password the road in is closed, and the login says so on the
// screen, waits for Enter, and shows the login screen again.
TEST(Password, UnsetSettingClosesTheTeacherLoginAndSaysSo) {
  WorkDir dir;
  RunOptions options;
  options.password = std::nullopt;
  // The 1 chooses the teacher login, the empty line is the Enter that the message waits for, and
  // the 0 quits at the login screen shown again.
  RunResult result = runProgram(dir, "1\n\n0\n", options);
  EXPECT_EQ(result.out, loginScreen() +
                            "教师登录尚未开放：请先运行 qingwu --set-password 设置教师密码\n" +
                            quitByZero());
  // The message belongs on the screen, so the error stream has to stay empty.
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

TEST(Password, SettingIsComparedWithTheWholeWord) {
  WorkDir dir;
  RunOptions options;
  // With 2 as the password, the keys 12 log in: the 1 is used up as the choice. The second run
  // types one character more than its setting, so a comparison of the beginning alone would
  // wrongly let it in.
  options.password = "2";
  RunResult result = runProgram(dir, "12\n0\n0\n", options);
  EXPECT_EQ(result.out, teacherLogin() + quitByZero());
  options.password = "12345";
  result = runProgram(dir, "1 123456\n0\n", options);
  EXPECT_EQ(result.out, loginScreen() + "请输入密码：" + quitByZero());
}

TEST(Password, SettingIsNeverShown) {
  WorkDir dir;
  RunOptions options;
  options.password = "s3cret";
  // One wrong and one right attempt, so that both the refusal and the successful login are
  // searched for the password, on the screen and in the error stream.
  RunResult result = runProgram(dir, "1\nwrong\n1\ns3cret\n0\n0\n", options);
  EXPECT_EQ(result.out.find("s3cret"), std::string::npos);
  EXPECT_EQ(result.err.find("s3cret"), std::string::npos);
}

}  // namespace
}  // namespace qingwu::test
