// The program in a real UTF-8 terminal (tmux): what a person at a Linux
// terminal sees and types. This file's texts are UTF-8, as on the screen.

#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cwchar>
#include <sstream>
#include <thread>

#include "e2e/program_run.h"
#include "terminal/tmux_session.h"

namespace qingwu::test {
namespace {

std::string gbk(const std::string& utf8) {
  iconv_t cd = ::iconv_open("GBK", "UTF-8");
  std::string out(utf8.size(), '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* to = out.data();
  size_t outLeft = out.size();
  ::iconv(cd, &in, &inLeft, &to, &outLeft);
  ::iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

const std::string kRoster = gbk(
    "张三\t1001\t男\t302\t20050917\n\n"
    "Tom\t2002\tM\t7\t20060101\n\n"
    "欧阳明日\t3003\t女\t12\t20041231\n\n");

bool tmuxInstalled() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// Screen columns that the UTF-8 text `prefix` takes.
int columns(const std::string& prefix) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  std::wstring wide(prefix.size() + 1, L'\0');
  size_t n = std::mbstowcs(wide.data(), prefix.c_str(), wide.size());
  return ::wcswidth(wide.c_str(), n);
}

std::string lineWith(const std::string& screen, const std::string& text) {
  std::istringstream lines(screen);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(text) != std::string::npos) return line;
  }
  return "";
}

class Terminal : public testing::Test {
 protected:
  void SetUp() override {
    if (!tmuxInstalled()) GTEST_SKIP() << "tmux is not installed: the terminal tests cannot run";
    tmux_ = std::make_unique<TmuxSession>(dir_.path());
    if (!tmux_->started()) GTEST_SKIP() << tmux_->why();
    dir_.writeRoster(kRoster);
  }

  void start() {
    tmux_->type(std::string("LC_ALL=C.UTF-8 QINGWU_TEACHER_PASSWORD=123456 ") + QINGWU_BINARY +
                "; echo \"status=$?\"");
    tmux_->press("Enter");
    ASSERT_TRUE(tmux_->waitFor("请选择:")) << tmux_->screen();
  }

  void answer(const std::string& keys, const std::string& next) {
    tmux_->type(keys);
    tmux_->press("Enter");
    ASSERT_TRUE(tmux_->waitFor(next)) << tmux_->screen();
  }

  void loginAsTeacher() {
    answer("1", "请输入密码：");
    answer("123456", "0.退出登陆");
  }

  // The terminal's settings after the program has ended, from stty.
  std::string terminalSettings() {
    tmux_->type("stty -a > stty.txt; echo \"sett\"\"ings\"");
    tmux_->press("Enter");
    EXPECT_TRUE(tmux_->waitFor("\nsettings\n")) << tmux_->screen();
    return readFile(dir_.path() + "/stty.txt");
  }

  static bool echoes(const std::string& settings) {
    return settings.find(" echo ") != std::string::npos &&
           settings.find("-echo ") == std::string::npos;
  }

  WorkDir dir_;
  std::unique_ptr<TmuxSession> tmux_;
};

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

}  // namespace
}  // namespace qingwu::test
