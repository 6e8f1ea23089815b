#pragma once
// A terminal test's fixture: a tmux session of the test's own with a roster
// of three in its directory, the program started in it by a script, and
// what a person sees and types there. Texts are UTF-8, as on the screen.

#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/shell_quoted.h"
#include "common/test_place.h"
#include "e2e/program_run.h"
#include "terminal/tmux_session.h"

namespace qingwu::test {

inline std::string gbk(const std::string& utf8) {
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

inline const std::string kRoster = gbk(
    "张三\t1001\t男\t302\t20050917\n\n"
    "Tom\t2002\tM\t7\t20060101\n\n"
    "欧阳明日\t3003\t女\t12\t20041231\n\n");

inline bool tmuxInstalled() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

inline std::string lineWith(const std::string& screen, const std::string& text) {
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
    const auto [width, height] = size();
    tmux_ = std::make_unique<TmuxSession>(dir_.path(), width, height);
    if (!tmux_->started()) GTEST_SKIP() << tmux_->why();
    dir_.writeRoster(kRoster);
  }

  virtual std::pair<int, int> size() const { return {120, 40}; }

  // Starts the program in the shell from a script, so that neither the
  // shell's screen nor its job list shows a setting, with `settings` in its
  // environment and `args` on its command line, and waits for `first`.
  void start(const std::string& settings = "QINGWU_TEACHER_PASSWORD=123456",
             const std::string& args = "", const std::string& first = "请选择:") {
    std::ofstream(dir_.path() + "/run.sh")
        << "echo $$ > pid.txt\nHOME=" << shellQuoted(dir_.path()) << " LC_ALL=C.UTF-8 " << settings
        << " exec " << runUnder_ << shellQuoted(stagedProgram()) << " " << args << "\n";
    tmux_->type("sh run.sh; echo \"status=$?\"");
    tmux_->press("Enter");
    // A program that could not start, or ended at once, says so at once.
    ASSERT_TRUE(tmux_->waitFor(first, "status=")) << tmux_->screen();
  }

  pid_t programPid() const { return std::stoi(readFile(dir_.path() + "/pid.txt")); }

  // The settings of the pane's terminal, seen from outside with stty.
  std::string paneSettings() {
    std::string out;
    FILE* stty = ::popen(("stty -a -F " + tmux_->paneTty()).c_str(), "r");
    char buffer[512];
    while (stty != nullptr && std::fgets(buffer, sizeof buffer, stty) != nullptr) out += buffer;
    if (stty != nullptr) ::pclose(stty);
    return out;
  }

  // Waits until the pane's terminal echoes, or does not.
  bool waitForEcho(bool wanted) {
    for (int i = 0; i < 500; ++i) {
      if (echoes(paneSettings()) == wanted) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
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

  // The screen's rows up to the last one that is not empty.
  std::vector<std::string> rows() {
    std::vector<std::string> lines;
    std::istringstream screen(tmux_->screen());
    for (std::string line; std::getline(screen, line);) lines.push_back(line);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }

  WorkDir dir_;
  std::unique_ptr<TmuxSession> tmux_;
  // A command, ending in a blank, that start() runs the program under.
  std::string runUnder_;
};

}  // namespace qingwu::test
