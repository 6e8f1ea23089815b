// The program as a classroom terminal (--kiosk), in tmux with real
// keypresses: the keyboard cannot end it, only the teacher's password does,
// and what one person saw is gone before the next one comes.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>

#include <chrono>
#include <tuple>

#include "terminal/log_socket.h"
#include "terminal/terminal_fixture.h"

namespace qingwu::test {
namespace {

constexpr const char* kCard = "姓名：张三 学号：1001 性别：男 宿舍号：302 生日：20050917";

class Kiosk : public Terminal {
 protected:
  void startKiosk(const std::string& idle = "") {
    start("QINGWU_TEACHER_PASSWORD=123456", "--kiosk" + idle);
  }

  bool running() { return ::kill(programPid(), 0) == 0; }

  // Ctrl-C, Ctrl-\, Ctrl-Z and Ctrl-D, then a look: the program goes on and
  // still shows `shown`, and no shell has come back.
  void pressTheEndingKeys(const std::string& shown) {
    for (const char* key : {"C-c", "C-\\", "C-z", "C-d"}) tmux_->press(key);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(running()) << shown;
    const std::string screen = tmux_->screen();
    EXPECT_NE(screen.find(shown), std::string::npos) << screen;
    EXPECT_EQ(screen.find("status="), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Stopped"), std::string::npos) << screen;
  }

  void endWithThePassword() {
    answer("0", "请输入教师密码：");
    answer("123456", "status=0");
  }
};

TEST_F(Kiosk, KeysThatWouldEndTheProgramAreOrdinaryKeys) {
  startKiosk();
  pressTheEndingKeys("请选择:");
  answer("", "请选择:");

  answer("2", "请输入学号：");
  pressTheEndingKeys("请输入学号：");
  tmux_->press("C-u");  // the line so far is dropped, as at any prompt
  answer("1001", "请输入名字：");
  answer("张三", kCard);
  pressTheEndingKeys(kCard);
  answer("", "请选择:");

  answer("1", "请输入密码：");
  answer("123456", "0.退出登陆");
  pressTheEndingKeys("0.退出登陆");
  answer("", "0.退出登陆");
  answer("0", "请选择:");
  EXPECT_EQ(readFile(dir_.rosterPath()), kRoster);
  endWithThePassword();
}

TEST_F(Kiosk, OnlyTheTeachersPasswordEndsItAndTheTerminalComesBackAsItWas) {
  const std::string before = terminalSettings();
  startKiosk();
  answer("0", "请输入教师密码：");
  tmux_->type("wrong");
  const auto typed = std::chrono::steady_clock::now();
  tmux_->press("Enter");
  ASSERT_TRUE(tmux_->waitUntilGone("请输入教师密码：")) << tmux_->screen();
  EXPECT_GE(std::chrono::steady_clock::now() - typed, std::chrono::milliseconds(1900));
  ASSERT_TRUE(tmux_->waitFor("请选择:")) << tmux_->screen();
  EXPECT_TRUE(running());
  answer("0", "请输入教师密码：");
  answer("123456", "请按任意键退出");
  ASSERT_TRUE(tmux_->waitFor("status=0")) << tmux_->screen();
  EXPECT_EQ(terminalSettings(), before);
}

TEST_F(Kiosk, TerminationGivesTheTerminalBackWithItsSpecialKeys) {
  for (int signal : {SIGHUP, SIGTERM}) {
    const std::string before = terminalSettings();
    startKiosk();
    answer("2", "请输入学号：");
    ::kill(programPid(), signal);
    ASSERT_TRUE(tmux_->waitFor("status=" + std::to_string(128 + signal))) << tmux_->screen();
    EXPECT_EQ(terminalSettings(), before) << "after signal " << signal;
    tmux_->type("clear");
    tmux_->press("Enter");
    ASSERT_TRUE(tmux_->waitUntilGone("status="));
  }
}

TEST_F(Kiosk, ACardLeftAloneGoesAwayWithTheScrollback) {
  startKiosk(" --idle 2");
  answer("2", "请输入学号：");
  answer("1001", "请输入名字：");
  answer("张三", kCard);
  const auto shown = std::chrono::steady_clock::now();
  ASSERT_TRUE(tmux_->waitUntilGone(kCard)) << tmux_->screen();
  EXPECT_LT(std::chrono::steady_clock::now() - shown, std::chrono::milliseconds(3500));
  ASSERT_TRUE(tmux_->waitFor("请选择:")) << tmux_->screen();
  EXPECT_EQ(tmux_->history().find("张三"), std::string::npos) << tmux_->history();
  EXPECT_TRUE(running());
  endWithThePassword();
}

TEST_F(Kiosk, PromptsOfTheStudentRoadGoBackToTheLoginScreen) {
  startKiosk(" --idle 2");
  answer("2", "请输入学号：");
  ASSERT_TRUE(tmux_->waitUntilGone("请输入学号：")) << tmux_->screen();
  ASSERT_TRUE(tmux_->waitFor("请选择:")) << tmux_->screen();
  endWithThePassword();
}

TEST_F(Kiosk, TheTeacherMenuLeftAloneLogsOut) {
  startKiosk(" --idle 2");
  answer("1", "请输入密码：");
  answer("123456", "0.退出登陆");
  ASSERT_TRUE(tmux_->waitUntilGone("0.退出登陆")) << tmux_->screen();
  ASSERT_TRUE(tmux_->waitFor("请选择:")) << tmux_->screen();
  EXPECT_EQ(tmux_->history().find("0.退出登陆"), std::string::npos) << tmux_->history();
  endWithThePassword();
}

TEST_F(Kiosk, APauseInAddingKeepsTheFinishedRecordAndDropsTheHalfTypedOne) {
  startKiosk(" --idle 2");
  answer("1", "请输入密码：");
  answer("123456", "0.退出登陆");
  answer("2", "请输入姓名：");
  answer("王五 5 女 1 2", "欧阳明日");
  answer("", "请选择插入位置：");
  answer("4", "王五");
  answer("", "1.否）");
  answer("0", "请输入姓名：");
  answer("赵六 6", "请输入性别：");
  ASSERT_TRUE(tmux_->waitFor("请选择:")) << tmux_->screen();
  EXPECT_EQ(readFile(dir_.rosterPath()), kRoster + gbk("王五\t5\t女\t1\t2\n\n"));
  endWithThePassword();
}

// Ctrl-S would stop the terminal's output until Ctrl-Q; at the kiosk it is
// an ordinary key, and what follows is shown at once.
TEST_F(Kiosk, CtrlSFreezesNothing) {
  startKiosk();
  // An ordinary key like Ctrl-C: the login screen takes it as a choice of
  // nothing and shows itself again, then the 2 typed after it.
  tmux_->press("C-s");
  answer("2", "请输入学号：");
  tmux_->press("C-s");
  tmux_->press("C-u");  // the line so far is dropped, as at any prompt
  answer("1001", "请输入名字：");
  answer("张三", kCard);
  answer("", "请选择:");
  endWithThePassword();
}

// What the not-found screen shows of the last student (the number and name
// typed) goes with the idle limit, scrollback and all.
TEST_F(Kiosk, TheNotFoundScreenGoesAwayWithWhatWasTyped) {
  startKiosk(" --idle 2");
  answer("2", "请输入学号：");
  answer("98765", "请输入名字：");
  answer("王小明", "查无此人");
  ASSERT_TRUE(tmux_->waitUntilGone("查无此人")) << tmux_->screen();
  ASSERT_TRUE(tmux_->waitFor("请选择:")) << tmux_->screen();
  for (const char* seen : {"98765", "王小明", "查无此人"}) {
    EXPECT_EQ(tmux_->history().find(seen), std::string::npos) << seen << tmux_->history();
  }
  endWithThePassword();
}

// A card, or the not-found screen with what was typed, stays at most thirty
// seconds when the idle limit is longer (here its two minutes): the next
// student does not find the last one's record on the screen.
TEST_F(Kiosk, WhatAStudentSawGoesAwayAfterThirtySecondsUnderALongerIdleLimit) {
  using std::chrono::seconds;
  using std::chrono::steady_clock;
  startKiosk();
  auto goneWithin = [this](const std::string& text, seconds most) {
    const auto end = steady_clock::now() + most;
    while (!tmux_->waitUntilGone(text)) {
      if (steady_clock::now() > end) return false;
    }
    return true;
  };
  for (const auto& [number, name, shown] :
       {std::tuple<std::string, std::string, std::string>{"1001", "张三", kCard},
        std::tuple<std::string, std::string, std::string>{"98765", "王小明", "查无此人"}}) {
    answer("2", "请输入学号：");
    answer(number, "请输入名字：");
    answer(name, shown);
    const auto since = steady_clock::now();
    ASSERT_TRUE(goneWithin(shown, seconds(60))) << tmux_->screen();
    EXPECT_GE(steady_clock::now() - since, seconds(28)) << shown << " went before its time";
    ASSERT_TRUE(tmux_->waitFor("请选择:")) << tmux_->screen();
    for (const std::string& seen : {number, name, shown}) {
      EXPECT_EQ(tmux_->history().find(seen), std::string::npos) << seen << tmux_->history();
    }
  }
  endWithThePassword();
}

// A teacher who walks away is logged out and, at the kiosk, told so above
// the login screen; the next one at the login screen sees no notice.
TEST_F(Kiosk, ATeacherLoggedOutForIdlenessIsTold) {
  startKiosk(" --idle 2");
  loginAsTeacher();
  ASSERT_TRUE(tmux_->waitFor("长时间没有操作，已退出登录")) << tmux_->screen();
  const std::vector<std::string> shown = rows();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), "长时间没有操作，已退出登录") << tmux_->screen();
  EXPECT_NE(tmux_->screen().find("请选择:"), std::string::npos) << tmux_->screen();
  answer("2", "请输入学号：");
  ASSERT_TRUE(tmux_->waitUntilGone("请输入学号：")) << tmux_->screen();
  ASSERT_TRUE(tmux_->waitFor("请选择:")) << tmux_->screen();
  EXPECT_EQ(tmux_->screen().find("长时间没有操作"), std::string::npos)
      << "a student's road that paused says nothing";
  endWithThePassword();
}

// A teacher who walks away from the wait for another session's command is
// logged out too, before the lock frees and leaves the dialog open.
TEST_F(Kiosk, AnIdleWaitForTheRosterEndsAtTheLoginScreen) {
  const std::string lockPath = dir_.path() + "/.Student.txt.lock";
  const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT, 0660);
  ASSERT_GE(lock, 0);
  const std::string line = "zhanglaoshi 4242 2026-12-20 08:00:00\n";
  ASSERT_EQ(::write(lock, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  startKiosk(" --idle 2");
  loginAsTeacher();
  answer("2", "名册正被 zhanglaoshi 使用");
  const auto waiting = std::chrono::steady_clock::now();
  ASSERT_TRUE(tmux_->waitFor("长时间没有操作，已退出登录")) << tmux_->screen();
  EXPECT_LT(std::chrono::steady_clock::now() - waiting, std::chrono::milliseconds(4000));
  EXPECT_NE(tmux_->screen().find("请选择:"), std::string::npos) << tmux_->screen();
  ::close(lock);  // the other session is done: nothing opens by itself
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(tmux_->screen().find("请输入姓名"), std::string::npos) << tmux_->screen();
  EXPECT_EQ(readFile(dir_.rosterPath()), kRoster);
  endWithThePassword();
}

// The wait's idle limit counts from the last key typed at the kiosk: the
// teacher who sat at the menu for a while and then chose a command that
// waits for the roster gets the whole limit in the wait, from that key.
TEST_F(Kiosk, AWaitForTheRosterCountsItsLimitFromTheLastKey) {
  using std::chrono::milliseconds;
  using std::chrono::steady_clock;
  const std::string lockPath = dir_.path() + "/.Student.txt.lock";
  const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT, 0660);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  startKiosk(" --idle 6");
  loginAsTeacher();
  // Half the limit at the menu, which a loaded machine cannot stretch to all of it.
  std::this_thread::sleep_for(milliseconds(3000));
  tmux_->type("2");
  const auto typed = steady_clock::now();
  tmux_->press("Enter");
  ASSERT_TRUE(tmux_->waitFor("名册正被另一个会话使用")) << tmux_->screen();
  ASSERT_TRUE(tmux_->waitFor("长时间没有操作，已退出登录")) << tmux_->screen();
  EXPECT_GE(steady_clock::now() - typed, milliseconds(5000))
      << "the wait ended before six seconds had passed since the key";
  ::close(lock);
  endWithThePassword();
}

// A word half typed when the idle limit ran out answers nothing: the next
// key is shown and read as the first of a fresh answer.
TEST_F(Kiosk, AHalfTypedWordIsGoneAfterAnIdleEnd) {
  startKiosk(" --idle 2");
  answer("2", "请输入学号：");
  tmux_->type("10");
  ASSERT_TRUE(tmux_->waitFor("请输入学号：10")) << tmux_->screen();
  ASSERT_TRUE(tmux_->waitUntilGone("请输入学号：")) << tmux_->screen();
  ASSERT_TRUE(tmux_->waitFor("请选择:")) << tmux_->screen();
  tmux_->type("2");
  ASSERT_TRUE(tmux_->waitFor("请选择:2")) << "the key is echoed\n" << tmux_->screen();
  tmux_->press("Enter");
  ASSERT_TRUE(tmux_->waitFor("请输入学号：")) << "2 alone: the student's road\n" << tmux_->screen();
  EXPECT_EQ(tmux_->screen().find("请输入密码"), std::string::npos) << tmux_->screen();
  answer("1001", "请输入名字：");
  answer("张三", kCard);
  answer("", "请选择:");
  endWithThePassword();
}

// The terminal's name as the program logs it: the pane's device less /dev/.
std::string paneName(TmuxSession& tmux) {
  const std::string tty = tmux.paneTty();
  return tty.rfind("/dev/", 0) == 0 ? tty.substr(5) : tty;
}

// Wrong passwords in a row: 2 s each for three, then each one doubles the
// wait, and each is logged with the terminal's name and the wait, never
// with what was typed; a signal's end is logged too. The growing waits are
// read in the log, not sat through (the schedule itself: login_delay_test).
TEST_F(Kiosk, WrongPasswordsWaitLongerAndAreLogged) {
  LogSocket log(dir_.path());
  ASSERT_TRUE(log.bound());
  runUnder_ = logNamespace(dir_.path(), log);
  if (runUnder_.empty()) GTEST_SKIP() << "needs root, unshare and an overlay /dev for a log of its own";
  startKiosk();
  const std::string kiosk = "kiosk on " + paneName(*tmux_);
  for (int n = 1; n <= 4; ++n) {
    answer("0", "请输入教师密码：");
    tmux_->type("guess" + std::to_string(n));
    const auto typed = std::chrono::steady_clock::now();
    tmux_->press("Enter");
    std::optional<std::string> line = log.next();
    ASSERT_TRUE(line) << "wrong password " << n << " logged";
    const int wait = n <= 3 ? 2 : 4;
    EXPECT_EQ(line->substr(line->find(">")), ">qingwu[" + std::to_string(programPid()) +
                                                 "]: wrong teacher password at the " + kiosk +
                                                 " (" + std::to_string(n) + " in a row; next try in " +
                                                 std::to_string(wait) + " s)");
    EXPECT_EQ(line->rfind("<84>", 0), 0u) << "authpriv.warning: " << *line;
    EXPECT_EQ(line->find("guess"), std::string::npos) << *line;
    if (n < 4) {
      ASSERT_TRUE(tmux_->waitUntilGone("请输入教师密码：")) << tmux_->screen();
      EXPECT_GE(std::chrono::steady_clock::now() - typed, std::chrono::milliseconds(1900));
    }
  }
  ::kill(programPid(), SIGTERM);
  std::optional<std::string> end = log.next();
  ASSERT_TRUE(end);
  EXPECT_NE(end->find("]: " + kiosk + " ended by signal 15"), std::string::npos) << *end;
  ASSERT_TRUE(tmux_->waitFor("status=143")) << tmux_->screen();
}

TEST_F(Kiosk, ItsEndByThePasswordIsLogged) {
  LogSocket log(dir_.path());
  ASSERT_TRUE(log.bound());
  runUnder_ = logNamespace(dir_.path(), log);
  if (runUnder_.empty()) GTEST_SKIP() << "needs root, unshare and an overlay /dev for a log of its own";
  startKiosk();
  endWithThePassword();
  std::optional<std::string> end = log.next();
  ASSERT_TRUE(end);
  EXPECT_EQ(end->substr(end->find("]: ") + 3),
            "kiosk on " + paneName(*tmux_) + " ended with the teacher's password");
  EXPECT_EQ(end->rfind("<85>", 0), 0u) << "authpriv.notice: " << *end;
}

TEST_F(Kiosk, NeedsATeacherPassword) {
  start("", "--kiosk", "status=2");
  EXPECT_NE(tmux_->screen().find("qingwu: --kiosk 需要先设置教师密码（qingwu --set-password）"),
            std::string::npos)
      << tmux_->screen();
}

}  // namespace
}  // namespace qingwu::test
