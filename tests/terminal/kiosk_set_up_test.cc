// A classroom terminal whose set-up is wrong, as the school's machine
// meets it: the kiosk runs as the kiosk's account (qwkiosk), started as a
// service starts it (the first program of its session, here by setsid) or
// from the administrator's shell, over a class directory of root's. Each
// mistake is said on the kiosk's screen in Chinese and in the system log
// (a socket of the test's own, log_socket.h), and where the kiosk runs
// unattended, putting the mistake right brings the login screen back
// without a restart.

#include <sys/stat.h>

#include <filesystem>

#include "terminal/kiosk_account.h"
#include "terminal/log_socket.h"

namespace qingwu::test {
namespace {

namespace fs = std::filesystem;

// The line under a mistake on the kiosk's screen.
constexpr const char* kWhatToDo = "这台课堂终端还没有设置好";

class KioskSetUp : public KioskAccount {
 protected:
  void SetUp() override {
    KioskAccount::SetUp();
    if (IsSkipped()) return;
    runUnder_ = logNamespace(dir_.path(), log_);
    if (!log_.bound() || runUnder_.empty()) {
      GTEST_SKIP() << "needs root, unshare and an overlay /dev for a log of its own";
    }
  }

  // Starts the kiosk as the kiosk's account with the unit's environment,
  // unattended (the first of its session) or from the pane's shell, and
  // waits for `first`.
  void startKiosk(bool unattended, const std::string& first) {
    std::ofstream(dir_.path() + "/run.sh")
        << "echo $$ > pid.txt\ncd / && exec " << runUnder_ << "setpriv --reuid=" << kKioskUser
        << " --regid=" << kKioskUser << " --init-groups env -i PATH=/usr/bin:/bin"
        << " HOME=/nonexistent LANG=C.UTF-8 " << (unattended ? "setsid -w " : "") << binary_
        << " --kiosk -C " << classDirectory_ << " --password-file " << passwordFile_ << "\n";
    tmux_->type("sh run.sh; echo \"status=$?\"");
    tmux_->press("Enter");
    ASSERT_TRUE(tmux_->waitFor(first)) << tmux_->screen();
  }

  // The next line of the log, less its header: "kiosk on pts/N: ..." with
  // `priority` (facility daemon).
  std::string nextLogLine(int priority) {
    std::optional<std::string> line = log_.next();
    if (!line) return "(nothing was logged)";
    const std::string header = "<" + std::to_string(priority) + ">qingwu[";
    if (line->rfind(header, 0) != 0) return "(another priority) " + *line;
    return line->substr(line->find("]: ") + 3);
  }

  std::string kioskName() {
    const std::string tty = tmux_->paneTty();
    return "kiosk on " + (tty.rfind("/dev/", 0) == 0 ? tty.substr(5) : tty);
  }

  // A mistake on the screen: its line, what to do under it, and no shell.
  void expectOnTheScreen(const std::string& line) {
    const std::string screen = tmux_->screen();
    EXPECT_EQ(lineWith(screen, "qingwu: "), line) << screen;
    EXPECT_NE(screen.find(kWhatToDo), std::string::npos) << screen;
    EXPECT_EQ(screen.find("status="), std::string::npos) << "the kiosk went on\n" << screen;
  }

  // The login screen after the mistake was put right: the kiosk came up
  // by itself, says so in the log, and a student can look up the record.
  void expectItComesUp() {
    EXPECT_TRUE(tmux_->waitFor("请选择:")) << "within the five seconds of a new look\n" << tmux_->screen();
    EXPECT_EQ(tmux_->screen().find(kWhatToDo), std::string::npos) << tmux_->screen();
    EXPECT_EQ(nextLogLine(29), kioskName() + ": 设置已改正，开始使用");
    answer("2", "请输入学号：");
    answer("1001", "请输入名字：");
    answer("张三", "姓名：张三 学号：1001");
    answer("", "请选择:");
  }

  void endWithThePassword() {
    answer("0", "请输入教师密码：");
    answer(kKioskPassword, "status=0");
  }

  LogSocket log_{dir_.path()};
};

// The teacher's `chmod 700 ~` after the set-up: the class directory can no
// longer be entered. The kiosk says so and comes up once the right is back.
TEST_F(KioskSetUp, ADirectoryThatCannotBeEnteredIsSaidAndTriedAgain) {
  ::chmod(teacherHome_.c_str(), 0700);
  startKiosk(true, kWhatToDo);
  const std::string line = "进不了目录 " + classDirectory_ + "：没有权限";
  expectOnTheScreen("qingwu: " + line);
  EXPECT_EQ(nextLogLine(27), kioskName() + ": " + line);
  tmux_->type("2");  // keys answer nothing meanwhile
  tmux_->press("Enter");
  std::this_thread::sleep_for(std::chrono::milliseconds(6000));
  expectOnTheScreen("qingwu: " + line);
  EXPECT_FALSE(log_.next(100)) << "said once, not at every look";
  ::chmod(teacherHome_.c_str(), 0711);
  expectItComesUp();
  endWithThePassword();
}

TEST_F(KioskSetUp, APasswordFileThatCannotBeReadIsNamedWithTheReason) {
  ::chmod(passwordFile_.c_str(), 0600);
  const std::string line = "读不了密码文件 " + passwordFile_ + "：没有权限";
  startKiosk(false, "status=2");
  EXPECT_EQ(lineWith(tmux_->screen(), "qingwu: "), "qingwu: " + line)
      << "tried from a shell, it is said there\n" << tmux_->screen();
  tmux_->type("clear");
  tmux_->press("Enter");
  ASSERT_TRUE(tmux_->waitUntilGone("status="));
  startKiosk(true, kWhatToDo);
  expectOnTheScreen("qingwu: " + line);
  EXPECT_EQ(nextLogLine(27), kioskName() + ": " + line);
  ::chmod(passwordFile_.c_str(), 0640);
  expectItComesUp();
  endWithThePassword();
}

// A class directory where the teacher has not run the program yet: the
// student is told so in Chinese, the log says which file and why, and the
// kiosk, which may not make the roster, goes back to its login screen.
TEST_F(KioskSetUp, AClassDirectoryWithoutARosterTellsTheStudent) {
  fs::remove(roster());
  startKiosk(true, "请选择:");
  answer("2", "请输入学号：");
  answer("1001", "请输入名字：");
  answer("张三", "名册还没有建立，请老师先登录一次");
  const std::string screen = tmux_->screen();
  EXPECT_EQ(screen.find("文件打开失败"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("qingwu:"), std::string::npos) << "the reason goes to the log\n" << screen;
  EXPECT_EQ(nextLogLine(27), kioskName() + ": Student.txt: 没有这个文件，也不能新建：没有权限");
  answer("", "请选择:");
  // The teacher at the kiosk is told the same by the menu's first command.
  answer("1", "请输入密码：");
  answer(kKioskPassword, "0.退出登陆");
  answer("1", "名册还没有建立，请老师先登录一次");
  EXPECT_EQ(nextLogLine(27), kioskName() + ": Student.txt: 没有这个文件，也不能新建：没有权限");
  answer("", "请选择:");
  EXPECT_FALSE(fs::exists(roster()));
  // The teacher's first run makes it; the kiosk reads it from then on.
  std::ofstream(roster()) << kRoster;
  ::chmod(roster().c_str(), 0644);
  answer("2", "请输入学号：");
  answer("1001", "请输入名字：");
  answer("张三", "姓名：张三 学号：1001");
  answer("", "请选择:");
  endWithThePassword();
}

}  // namespace
}  // namespace qingwu::test
