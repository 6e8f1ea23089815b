// The classroom terminal without systemd: the README's /etc/inittab lines,
// sysvinit's and busybox's, each run as its init runs a respawn line (a
// stand-in init: fork, setsid, /bin/sh -c "exec LINE", again when it
// ends; busybox's with the terminal of its first field as the standard
// streams), on a pseudo-terminal of the test's own in the place of tty2.
// Exactly one program holds the terminal, and answers a student's lookup;
// after it ends, by the teacher's password or killed, init starts exactly
// one again.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <sstream>
#include <thread>

#include "terminal/kiosk_account.h"

namespace qingwu::test {
namespace {

using std::chrono::steady_clock;

// The master of a pseudo-terminal whose slave nobody holds yet.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) {
      slave_ = ::ptsname(master_);
    }
  }
  ~PseudoTerminal() {
    if (master_ >= 0) ::close(master_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool open() const { return !slave_.empty(); }
  const std::string& slave() const { return slave_; }

  void type(const std::string& keys) {
    const ssize_t written = ::write(master_, keys.data(), keys.size());
    (void)written;
  }

  // Waits up to ten seconds for `text` in what the terminal showed since
  // the last text waited for, which is then passed.
  bool waitFor(const std::string& text) {
    const auto end = steady_clock::now() + std::chrono::seconds(10);
    while (steady_clock::now() < end) {
      const size_t at = shown_.find(text);
      if (at != std::string::npos) {
        shown_.erase(0, at + text.size());
        return true;
      }
      struct pollfd ready = {master_, POLLIN, 0};
      if (::poll(&ready, 1, 50) > 0 && (ready.revents & POLLIN)) {
        char bytes[4096];
        const ssize_t got = ::read(master_, bytes, sizeof bytes);
        if (got > 0) shown_.append(bytes, static_cast<size_t>(got));
      } else if (ready.revents & (POLLHUP | POLLERR)) {
        // Nobody holds the slave for a moment: between two programs.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    return false;
  }
  const std::string& shown() const { return shown_; }

 private:
  int master_ = -1;
  std::string slave_;
  std::string shown_;
};

// The processes that have `device` open.
std::set<pid_t> holdersOf(const std::string& device) {
  std::set<pid_t> holders;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return holders;
  for (struct dirent* entry; (entry = ::readdir(proc)) != nullptr;) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    const std::string fds = "/proc/" + std::string(entry->d_name) + "/fd";
    DIR* open = ::opendir(fds.c_str());
    if (open == nullptr) continue;
    for (struct dirent* fd; (fd = ::readdir(open)) != nullptr;) {
      char target[256];
      const ssize_t length = ::readlink((fds + "/" + fd->d_name).c_str(), target, sizeof target - 1);
      if (length > 0 && std::string(target, static_cast<size_t>(length)) == device) {
        holders.insert(pid);
        break;
      }
    }
    ::closedir(open);
  }
  ::closedir(proc);
  return holders;
}

// The device number of the controlling terminal of `pid` (field 7 of its
// stat, after the command in parentheses).
dev_t controllingTerminalOf(pid_t pid) {
  const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string state;
  long parent = 0, group = 0, session = 0, terminal = 0;
  fields >> state >> parent >> group >> session >> terminal;
  return static_cast<dev_t>(terminal);
}

std::string commandOf(pid_t pid) {
  std::string name = readFile("/proc/" + std::to_string(pid) + "/comm");
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

// Which init's line: the one whose first field is `start` in the README.
struct InitCase {
  const char* name;
  const char* start;
  bool terminalGiven;  // init opens the first field's terminal for the line
};

std::ostream& operator<<(std::ostream& out, const InitCase& c) { return out << c.name; }

class KioskInittab : public KioskAccount, public testing::WithParamInterface<InitCase> {
 protected:
  void TearDown() override {
    if (init_ > 0) {
      ::kill(init_, SIGTERM);
      int status = 0;
      ::waitpid(init_, &status, 0);
    }
    KioskAccount::TearDown();
  }

  // The command of the README's inittab line, with this test's places in
  // the place of the README's.
  std::string lineHere() {
    const std::string readme = readFile(std::string(QINGWU_SOURCE_DIR) + "/README.md");
    const size_t begin = readme.find("<!-- inittab line");
    const size_t end = readme.find("<!-- end of inittab line -->");
    if (begin == std::string::npos || end == std::string::npos) return "";
    std::istringstream lines(readme.substr(begin, end - begin));
    const std::string start = std::string("    ") + GetParam().start + ":";
    std::string line;
    while (std::getline(lines, line) && line.rfind(start, 0) != 0) {
    }
    if (line.rfind(start, 0) != 0 || line.find(":respawn:") == std::string::npos) return "";
    std::string command = line.substr(line.find(":respawn:") + 9);
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"qingwu-kiosk", kKioskUser},
             {"/usr/local/bin/qingwu", binary_},
             {"/usr/local/etc/qingwu/kiosk-password", passwordFile_},
             {"/home/teacher/class-3", classDirectory_},
             {"/dev/tty2", terminal_.slave()}}) {
      for (size_t at = 0; (at = command.find(from, at)) != std::string::npos; at += to.size()) {
        command.replace(at, from.size(), to);
      }
    }
    return command;
  }

  void startInit(const std::string& command) {
    init_ = ::fork();
    if (init_ == 0) {
      const char* terminal = GetParam().terminalGiven ? terminal_.slave().c_str() : nullptr;
      ::execl(QINGWU_STAND_IN_INIT, "stand_in_init", initLog_.c_str(), command.c_str(), terminal,
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }

  // The init's log, a line a start or an end.
  std::vector<std::string> initLog() {
    std::vector<std::string> lines;
    std::istringstream log(readFile(initLog_));
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }

  // How many times the line was started.
  size_t starts() {
    size_t count = 0;
    for (const std::string& line : initLog()) count += line.rfind("started ", 0) == 0;
    return count;
  }

  // The one program on the terminal: a kiosk, whose controlling terminal
  // it is (a hang-up reaches it).
  pid_t theOneProgram() {
    const std::set<pid_t> holders = holdersOf(terminal_.slave());
    EXPECT_EQ(holders.size(), 1u) << "programs holding the terminal";
    if (holders.empty()) return -1;
    const pid_t kiosk = *holders.begin();
    EXPECT_EQ(commandOf(kiosk), "qingwu");
    struct stat device = {};
    ::stat(terminal_.slave().c_str(), &device);
    EXPECT_EQ(controllingTerminalOf(kiosk), device.st_rdev);
    return kiosk;
  }

  void answer(const std::string& keys, const std::string& next) {
    terminal_.type(keys + "\r");
    ASSERT_TRUE(terminal_.waitFor(next)) << terminal_.shown();
  }

  void aStudentLooksUp() {
    answer("2", "请输入学号：");
    answer("1001", "请输入名字：");
    answer("张三", "姓名：张三 学号：1001 性别：男 宿舍号：302 生日：20050917");
    answer("", "请选择:");
  }

  PseudoTerminal terminal_;
  const std::string initLog_ = dir_.path() + "/init.log";
  pid_t init_ = -1;
};

TEST_P(KioskInittab, OneKioskHoldsItsTerminalAndComesBackAfterItEnds) {
  ASSERT_TRUE(terminal_.open());
  const std::string command = lineHere();
  ASSERT_FALSE(command.empty()) << "the README's inittab line";
  startInit(command);
  ASSERT_TRUE(terminal_.waitFor("请选择:")) << terminal_.shown() << readFile(initLog_);
  aStudentLooksUp();
  // A line that ends at once would have come back by now, many times.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(starts(), 1u) << readFile(initLog_);
  const pid_t first = theOneProgram();

  // The teacher's password ends it; init starts one again.
  answer("0", "请输入教师密码：");
  answer(kKioskPassword, "请选择:");
  aStudentLooksUp();
  EXPECT_EQ(starts(), 2u) << readFile(initLog_);
  const pid_t second = theOneProgram();
  EXPECT_NE(second, first);

  // Killed, it comes back too.
  ::kill(second, SIGKILL);
  ASSERT_TRUE(terminal_.waitFor("请选择:")) << terminal_.shown();
  aStudentLooksUp();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(starts(), 3u) << readFile(initLog_);
  EXPECT_NE(theOneProgram(), second);
  for (const std::string& line : initLog()) {
    EXPECT_EQ(line.find("too fast"), std::string::npos) << readFile(initLog_);
  }
}

INSTANTIATE_TEST_SUITE_P(Inits, KioskInittab,
                         testing::Values(InitCase{"Sysvinit", "k2", false},
                                         InitCase{"Busybox", "tty2:", true}),
                         [](const testing::TestParamInfo<InitCase>& info) { return info.param.name; });

}  // namespace
}  // namespace qingwu::test
