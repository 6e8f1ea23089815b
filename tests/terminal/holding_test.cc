// A teacher at a real terminal (tmux) who holds the roster: the lock says
// which terminal holds it and since when, and nobody holds it by walking
// away. This file's texts are UTF-8, as on the screen.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <sstream>

#include "e2e/step_run.h"
#include "terminal/terminal_fixture.h"

namespace qingwu::test {
namespace {

bool lockIsFree(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

// A dialog that holds the roster and gets no key for --idle seconds ends as
// at the end of input: the roster is let go, the menu comes back saying so,
// and what was half typed answers nothing.
TEST_F(Terminal, IdleDialogLetsTheRosterGo) {
  start("QINGWU_TEACHER_PASSWORD=123456", "--idle 2");
  loginAsTeacher();
  answer("2", "请输入姓名：");
  const std::string lock = dir_.path() + "/.Student.txt.lock";
  EXPECT_FALSE(lockIsFree(lock)) << "menu 2 holds the roster";
  tmux_->type("半");
  ASSERT_TRUE(tmux_->waitFor("长时间没有操作，名册已放开")) << tmux_->screen();
  ASSERT_TRUE(tmux_->waitFor("0.退出登陆")) << tmux_->screen();
  EXPECT_EQ(tmux_->screen().rfind("长时间没有操作，名册已放开\n", 0), 0u) << tmux_->screen();
  EXPECT_TRUE(lockIsFree(lock));
  EXPECT_EQ(readFile(lock), "") << "no holder is named any more";
  EXPECT_EQ(readFile(dir_.rosterPath()), kRoster);
  // The menu waits for ever, and the next key counts alone.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_NE(tmux_->screen().find("0.退出登陆"), std::string::npos) << tmux_->screen();
  answer("1", "欧阳明日");
  answer("", "0.退出登陆");
  answer("0", "请选择:");
  answer("0", "status=0");
  EXPECT_EQ(readFile(dir_.rosterPath()), kRoster);
}

// Without --idle a menu that waits holds nothing, and a view releases the
// roster once it is loaded: a second session never waits for either.
TEST_F(Terminal, OpenViewAndMenuHoldNobody) {
  start();
  loginAsTeacher();
  answer("1", "欧阳明日");
  StepRun other(dir_);
  other.type("1\n123456\n2\n");
  ASSERT_TRUE(other.waitFor(gbk("请输入姓名："))) << "the open table holds nobody";
  other.type(gbk("新 9 女 109 20000909\n\n9\n\n1\n0\n0\n"));
  EXPECT_EQ(other.finish(), 0);
  EXPECT_EQ(readFile(dir_.rosterPath()), kRoster + gbk("新\t9\t女\t109\t20000909\n\n"));
  answer("", "0.退出登陆");
  answer("0", "请选择:");
  answer("0", "status=0");
}

// The holder at the terminal is named with its terminal and the time it
// took the roster, to one who waits.
TEST_F(Terminal, WaitLineNamesTheHoldersTerminalAndTime) {
  start();
  loginAsTeacher();
  answer("2", "请输入姓名：");
  std::istringstream holder(readFile(dir_.path() + "/.Student.txt.lock"));
  std::string name, pid, terminal, date, time;
  holder >> name >> pid >> terminal >> date >> time;
  EXPECT_EQ("/dev/" + terminal, tmux_->paneTty());
  ASSERT_EQ(time.size(), 8u);
  StepRun other(dir_);
  other.type("1\n123456\n2\n");
  ASSERT_TRUE(other.waitFor(gbk("名册正被 " + name + " 使用（终端 " + terminal + "，" +
                                time.substr(0, 5) + " 起），请稍候……\n")));
  tmux_->press("C-d");
  ASSERT_TRUE(other.waitFor(gbk("请输入姓名："))) << "the end of input let it go";
  other.type("\n\n\n\n\n0\n0\n");
  other.finish();
}

}  // namespace
}  // namespace qingwu::test
