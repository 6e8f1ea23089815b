// The program in a real UTF-8 terminal (tmux): what a person at a Linux
// terminal sees and types. This file's texts are UTF-8, as on the screen.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <clocale>
#include <cwchar>
#include <sstream>
#include <thread>

#include "terminal/terminal_fixture.h"

namespace qingwu::test {
namespace {

// Screen columns that the UTF-8 text `prefix` takes.
int columns(const std::string& prefix) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  std::wstring wide(prefix.size() + 1, L'\0');
  size_t n = std::mbstowcs(wide.data(), prefix.c_str(), wide.size());
  return ::wcswidth(wide.c_str(), n);
}

TEST_F(Terminal, ScreensShowInUtf8FromTheTopOfAClearedScreen) {
  start();
  std::string screen = tmux_->screen();
  EXPECT_EQ(screen.substr(0, screen.find('\n')), std::string(17, ' ') + "☆青梧簿☆");
  EXPECT_NE(screen.find("★    1.教师登录    ★"), std::string::npos) << screen;
  loginAsTeacher();
  screen = tmux_->screen();
  EXPECT_EQ(screen.rfind("  ★★★★★所有苦难与背负的尽头都是行云流水般的此世光阴★★★★★", 0), 0u)
      << screen;
  answer("0", "请选择:");
  answer("0", "status=0");
}

TEST_F(Terminal, PasswordIsNotShownAndEchoComesBack) {
  start();
  answer("1", "请输入密码：");
  tmux_->type("123456");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(tmux_->screen().find("123456"), std::string::npos);
  tmux_->press("Enter");
  ASSERT_TRUE(tmux_->waitFor("0.退出登陆"));
  answer("0", "请选择:");
  answer("0", "status=0");
  EXPECT_TRUE(echoes(terminalSettings()));
}

TEST_F(Terminal, InterruptAtThePasswordPromptLeavesTheTerminalEchoing) {
  start();
  answer("1", "请输入密码：");
  tmux_->press("C-c");
  // The shell drops the rest of the command line after an interrupt.
  tmux_->type("echo \"after=$?\"");
  tmux_->press("Enter");
  ASSERT_TRUE(tmux_->waitFor("\nafter=130")) << tmux_->screen();
  EXPECT_TRUE(echoes(terminalSettings()));
}

TEST_F(Terminal, TableColumnsLineUpForChineseAndLatinNames) {
  start();
  loginAsTeacher();
  answer("1", "欧阳明日");
  std::string screen = tmux_->screen();
  std::vector<std::pair<std::string, std::string>> rows = {
      {"张三", "1001"}, {"Tom", "2002"}, {"欧阳明日", "3003"}};
  for (const auto& [name, number] : rows) {
    std::string line = lineWith(screen, name);
    ASSERT_FALSE(line.empty()) << screen;
    EXPECT_EQ(columns(line.substr(0, line.find(name))), 10) << line;
    EXPECT_EQ(columns(line.substr(0, line.find(number))), 18) << line;
  }
  answer("", "0.退出登陆");
  answer("0", "请选择:");
  answer("0", "status=0");
}

TEST_F(Terminal, ChineseNameGoesToTheFileAsGbkAndComesBackOnScreen) {
  start();
  loginAsTeacher();
  answer("7", "3.返回");
  answer("0", "请输入姓名：");
  answer("王五 5 女 1 2", "1.否）");
  answer("1", "0.退出登陆");
  EXPECT_EQ(readFile(dir_.rosterPath()), gbk("王五\t5\t女\t1\t2\n\n"));
  answer("3", "0.返回");
  answer("1", "姓名：");
  answer("王五", "1.放弃");
  EXPECT_NE(lineWith(tmux_->screen(), "王五    5    ").find("女"), std::string::npos)
      << tmux_->screen();
  answer("1", "0.退出登陆");
  answer("0", "请选择:");
  answer("2", "请输入学号：");
  answer("5", "请输入名字：");
  answer("王五", "姓名：王五 学号：5 性别：女 宿舍号：1 生日：2");
  answer("", "请选择:");
  answer("0", "status=0");
}

TEST_F(Terminal, EndOfInputInADialogEndsCleanlyAndKeepsTheRoster) {
  start();
  loginAsTeacher();
  answer("2", "请输入姓名：");
  tmux_->type("新");
  tmux_->press("C-d");  // ends the half-typed word
  tmux_->press("C-d");  // the end of the input
  ASSERT_TRUE(tmux_->waitFor("status=0")) << tmux_->screen();
  EXPECT_EQ(readFile(dir_.rosterPath()), kRoster);
  EXPECT_TRUE(echoes(terminalSettings()));
}

TEST_F(Terminal, EndOfInputAtTheLoginScreenEndsWithStatusZero) {
  start();
  tmux_->press("C-d");
  ASSERT_TRUE(tmux_->waitFor("status=0")) << tmux_->screen();
  EXPECT_EQ(readFile(dir_.rosterPath()), kRoster);
}

TEST_F(Terminal, SetPasswordDoesNotEchoAndTheLoginTakesIt) {
  start("", "--set-password", "请输入新的教师密码：");
  answer("s3cret", "请再输入一次：");
  EXPECT_EQ(tmux_->screen().find("s3cret"), std::string::npos) << tmux_->screen();
  answer("s3cret", "status=0");
  EXPECT_NE(tmux_->screen().find("教师密码已设置"), std::string::npos) << tmux_->screen();
  EXPECT_EQ(tmux_->screen().find("s3cret"), std::string::npos) << tmux_->screen();
  EXPECT_TRUE(echoes(terminalSettings()));
  start("");
  answer("1", "请输入密码：");
  answer("s3cret", "0.退出登陆");
  answer("0", "请选择:");
  answer("0", "status=0");
}

TEST_F(Terminal, ClosedLoginSaysSoOnTheScreen) {
  start("");
  answer("1", "教师登录尚未开放：请先运行 qingwu --set-password 设置教师密码");
  tmux_->press("Enter");
  ASSERT_TRUE(tmux_->waitUntilGone("教师登录尚未开放")) << tmux_->screen();
  ASSERT_TRUE(tmux_->waitFor("请选择:"));
  answer("0", "status=0");
}

TEST_F(Terminal, WrongPasswordWaitsTwoSecondsBeforeTheNextTry) {
  start();
  answer("1", "请输入密码：");
  tmux_->type("wrong");
  const auto typed = std::chrono::steady_clock::now();
  tmux_->press("Enter");
  ASSERT_TRUE(tmux_->waitUntilGone("请输入密码：")) << tmux_->screen();
  EXPECT_GE(std::chrono::steady_clock::now() - typed, std::chrono::milliseconds(1900));
  ASSERT_TRUE(tmux_->waitFor("请选择:"));
  answer("0", "status=0");
}

// What was typed on the choice line before the password prompt appeared is
// dropped: it is not taken as the password.
TEST_F(Terminal, TypedAheadTextIsNotTakenAsThePassword) {
  start();
  answer("1 123456", "请输入密码：");
  answer("nope", "请选择:");
  ASSERT_TRUE(tmux_->waitUntilGone("请输入密码："));
  EXPECT_EQ(tmux_->screen().find("0.退出登陆"), std::string::npos) << tmux_->screen();
  answer("0", "status=0");
}

// Two lines in one burst, the second typed before the password prompt has
// appeared: it is dropped, and the prompt waits for a password typed after.
TEST_F(Terminal, LineTypedAheadOfThePasswordPromptIsDropped) {
  start();
  tmux_->type("1\n123456\n");  // one write to the terminal
  ASSERT_TRUE(tmux_->waitFor("请输入密码：")) << tmux_->screen();
  ASSERT_TRUE(waitForEcho(false));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(tmux_->screen().find("0.退出登陆"), std::string::npos) << tmux_->screen();
  EXPECT_NE(tmux_->screen().find("请输入密码："), std::string::npos) << tmux_->screen();
  answer("123456", "0.退出登陆");
  answer("0", "请选择:");
  answer("0", "status=0");
}

// Another session holds the roster: the wait names it, its terminal and
// since when, and says how to give up; Enter gives up, says so, what was
// typed during the wait answers nothing, and the menu comes back with the
// roster unchanged.
TEST_F(Terminal, EnterGivesUpTheWaitForAnotherSession) {
  const std::string lockPath = dir_.path() + "/.Student.txt.lock";
  const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT, 0660);
  ASSERT_GE(lock, 0);
  char today[16];
  const std::time_t now = std::time(nullptr);
  std::strftime(today, sizeof today, "%Y-%m-%d", std::localtime(&now));
  const std::string line = "zhanglaoshi 4242 pts/3 " + std::string(today) + " 14:02:59\n";
  ASSERT_EQ(::write(lock, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  start();
  loginAsTeacher();
  answer("2", "名册正被 zhanglaoshi 使用（终端 pts/3，14:02 起），请稍候（按 Enter 放弃）……");
  answer("3", "0.退出登陆");
  EXPECT_EQ(tmux_->screen().rfind("没有等待，名册没有改动\n", 0), 0u) << tmux_->screen();
  EXPECT_EQ(tmux_->screen().find("选择错误"), std::string::npos) << tmux_->screen();
  ::close(lock);  // the other session is done
  answer("1", "欧阳明日");
  answer("", "0.退出登陆");
  answer("0", "请选择:");
  answer("0", "status=0");
  EXPECT_EQ(readFile(dir_.rosterPath()), kRoster);
}

// Keys typed during the wait, without Enter, answer nothing: they stay in
// the terminal's line until the lock is taken, and are dropped then. Were
// they kept, the "3" typed while waiting would join the "1" typed after it
// and return from menu 7 instead of keeping the stored records.
TEST_F(Terminal, KeysTypedWithoutEnterDuringTheWaitDoNotReachTheFirstAnswer) {
  const std::string lockPath = dir_.path() + "/.Student.txt.lock";
  const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT, 0660);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  start();
  loginAsTeacher();
  answer("7", "请稍候（按 Enter 放弃）……");
  tmux_->type("3");
  ASSERT_TRUE(tmux_->waitFor("……\n3")) << tmux_->screen();
  ::close(lock);  // the other session is done
  ASSERT_TRUE(tmux_->waitFor("3.返回")) << tmux_->screen();
  answer("1", "请输入姓名：");
  answer("新 9 女 109 20000909", "请问是要继续么");
  answer("1", "0.退出登陆");
  answer("0", "请选择:");
  answer("0", "status=0");
  EXPECT_EQ(readFile(dir_.rosterPath()).rfind(gbk("新\t9\t女\t109\t20000909\n\n"), 0), 0u);
}

TEST_F(Terminal, StopAtThePasswordPromptGivesEchoBackUntilTheProgramGoesOn) {
  start();
  answer("1", "请输入密码：");
  ASSERT_TRUE(waitForEcho(false));
  tmux_->press("C-z");
  ASSERT_TRUE(tmux_->waitFor("Stopped")) << tmux_->screen();
  EXPECT_TRUE(echoes(terminalSettings())) << "echo is on in the shell while it is stopped";
  answer("fg", "sh run.sh");
  ASSERT_TRUE(waitForEcho(false)) << "echo is off again once it goes on";
  tmux_->type("123456");
  tmux_->press("Enter");
  ASSERT_TRUE(tmux_->waitFor("0.退出登陆")) << tmux_->screen();
  EXPECT_EQ(tmux_->screen().find("123456"), std::string::npos) << tmux_->screen();
  answer("0", "请选择:");
  // A job brought back with fg no longer runs the rest of its command line.
  answer("0", "请按任意键退出");
}

// Under sh, nothing else would switch echo back on after such an end.
TEST_F(Terminal, SignalsThatEndTheProgramAtThePromptGiveEchoBack) {
  for (int signal : {SIGUSR1, SIGPIPE, SIGALRM, SIGTERM}) {
    start();
    answer("1", "请输入密码：");
    ASSERT_TRUE(waitForEcho(false));
    ::kill(programPid(), signal);
    ASSERT_TRUE(tmux_->waitFor("status=" + std::to_string(128 + signal))) << tmux_->screen();
    EXPECT_TRUE(echoes(terminalSettings())) << "after signal " << signal;
    tmux_->type("clear");
    tmux_->press("Enter");
    ASSERT_TRUE(tmux_->waitUntilGone("status="));
  }
}

// An 80x24 terminal, as a new user's window is.
class NarrowTerminal : public Terminal {
 protected:
  std::pair<int, int> size() const override { return {80, 24}; }
};

TEST_F(NarrowTerminal, LoginScreenAndMenuTakeTheirLinesAndNoMore) {
  start();
  EXPECT_EQ(rows().size(), 9u) << tmux_->screen();
  loginAsTeacher();
  EXPECT_EQ(rows().size(), 12u) << tmux_->screen();
  answer("0", "请选择:");
  answer("0", "status=0");
}

TEST_F(NarrowTerminal, ControlBytesInANameAreShownAsQuestionMarks) {
  dir_.writeRoster(kRoster + gbk("A\x1b[2KB\t1\t\x1b]0;x\x07\t1\t1\n\n"));
  start();
  loginAsTeacher();
  answer("1", "A?[2KB");
  const std::string screen = tmux_->screen();
  EXPECT_NE(screen.find("?]0;x?"), std::string::npos) << screen;
  for (const char* name : {"张三", "Tom", "欧阳明日"}) {
    EXPECT_NE(screen.find(name), std::string::npos) << "the table stays whole: " << screen;
  }
  EXPECT_EQ(readFile(dir_.rosterPath()), kRoster + gbk("A\x1b[2KB\t1\t\x1b]0;x\x07\t1\t1\n\n"))
      << "the file keeps its bytes";
  answer("", "0.退出登陆");
  answer("0", "请选择:");
  answer("0", "status=0");
}

}  // namespace
}  // namespace qingwu::test
