// The classroom terminal as the machine runs it: the systemd unit that
// `cmake --install` puts in place, its command line run as its user with
// its environment and working directory on a tmux terminal, over a class
// directory set up as the README says; and the README's set-up steps run
// as they are written.
//
// There is no systemd here to start the unit, so the test does what
// systemd would: it reads User=, Group=, Environment=, EnvironmentFile=,
// WorkingDirectory= and ExecStart= and runs that command with setpriv. The
// unit's account is the throwaway qwkiosk (tests/class_users.sh).

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <filesystem>
#include <map>
#include <regex>

#include "terminal/terminal_fixture.h"

namespace qingwu::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUnitName = "qingwu-kiosk@.service";

// Runs `command` with `input` on its standard input; its exit status.
int runWithInput(const std::string& command, const std::string& input = "") {
  FILE* pipe = ::popen(("(" + command + ") >/dev/null 2>&1").c_str(), "w");
  if (pipe == nullptr) return -1;
  std::fwrite(input.data(), 1, input.size(), pipe);
  const int status = ::pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The [Service] settings of a unit file, each key with its values in order.
std::multimap<std::string, std::string> serviceSettings(const std::string& path) {
  std::multimap<std::string, std::string> settings;
  std::istringstream lines(readFile(path));
  bool inService = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inService = line == "[Service]";
      continue;
    }
    const size_t equals = line.find('=');
    if (inService && equals != std::string::npos) {
      settings.emplace(line.substr(0, equals), line.substr(equals + 1));
    }
  }
  return settings;
}

// Runs a command that changes the user database until it succeeds, for a
// while: another suite on the machine may hold the database's lock.
int changeUsers(const std::string& command) {
  int status = runWithInput(command);
  for (int tries = 0; status != 0 && tries < 30; ++tries) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    status = runWithInput(command);
  }
  return status;
}

bool changesUsers(const std::string& command) {
  for (const char* tool : {"useradd ", "groupadd ", "userdel ", "groupdel "}) {
    if (command.rfind(tool, 0) == 0) return true;
  }
  return false;
}

// The README's kiosk account as this build tree's runs name it: two suites
// on one machine make and remove accounts of their own, and a run that did
// not finish leaves one that the next run of the same tree removes.
std::string readmeAccount() {
  char name[16];
  std::snprintf(name, sizeof name, "qwk%08zx",
                std::hash<std::string>{}(QINGWU_BUILD_DIR) & size_t{0xFFFFFFFF});
  return name;
}

std::string one(const std::multimap<std::string, std::string>& settings, const std::string& key) {
  auto found = settings.find(key);
  return found == settings.end() ? "" : found->second;
}

// NAME=VALUE lines of an environment file.
std::map<std::string, std::string> environmentFile(const std::string& path) {
  std::map<std::string, std::string> values;
  std::istringstream lines(readFile(path));
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
    values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

void chownTo(const std::string& path, const std::string& user, const std::string& group) {
  const struct passwd* owner = ::getpwnam(user.c_str());
  const struct group* grp = ::getgrnam(group.c_str());
  ASSERT_TRUE(owner != nullptr && grp != nullptr) << user << ":" << group;
  ASSERT_EQ(::chown(path.c_str(), owner->pw_uid, grp->gr_gid), 0) << path;
}

class KioskService : public Terminal {
 protected:
  void SetUp() override {
    Terminal::SetUp();
    if (IsSkipped()) return;
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the unit's command as its user";
    if (::getpwnam("qwkiosk") == nullptr || ::getpwnam("qwteacher1") == nullptr) {
      GTEST_SKIP() << "the classroom users are missing (tests/class_users.sh)";
    }
    if (std::system("command -v setfacl >/dev/null && command -v setpriv >/dev/null") != 0) {
      GTEST_SKIP() << "setfacl (Debian: acl) or setpriv (util-linux) is missing";
    }
    ::chmod(dir_.path().c_str(), 0755);
    fs::create_directories(teacherHome_ + "/class-3");
    fs::rename(dir_.rosterPath(), classDirectory_ + "/Student.txt");
    chownTo(dir_.path() + "/home", "root", "root");
    ::chmod((dir_.path() + "/home").c_str(), 0755);
    chownTo(teacherHome_, "qwteacher1", "qwteachers");
    ::chmod(teacherHome_.c_str(), 0700);
    chownTo(classDirectory_, "qwteacher1", "qwteachers");
    chownTo(roster(), "qwteacher1", "qwteachers");
    ::chmod(classDirectory_.c_str(), 0755);
    ::chmod(roster().c_str(), 0644);
  }

  std::string roster() const { return classDirectory_ + "/Student.txt"; }

  // `cmake --install` of this build into `prefix`.
  void install() {
    ASSERT_EQ(runWithInput("cmake --install " + shellQuoted(QINGWU_BUILD_DIR) + " --prefix " +
                           shellQuoted(prefix_)),
              0);
    ASSERT_TRUE(fs::exists(unitPath()));
  }

  std::string unitPath() const { return prefix_ + "/lib/systemd/system/" + kUnitName; }

  // The teacher changes the roster from a session of their own: menu 7
  // puts 李雷 in front of the records there are.
  void teacherAddsLiLei() {
    const std::string command =
        "setpriv --reuid=qwteacher1 --regid=qwteachers --init-groups env -i LC_ALL=C.UTF-8 "
        "HOME=/nonexistent QINGWU_TEACHER_PASSWORD=teach1 " +
        shellQuoted(stagedProgram()) + " -C " + shellQuoted(classDirectory_);
    ASSERT_EQ(runWithInput(command, "1\nteach1\n7\n1\n李雷 4004 男 5 20050505\n1\n0\n0\n"), 0);
    ASSERT_EQ(readFile(roster()), gbk("李雷\t4004\t男\t5\t20050505\n\n") + kRoster);
  }

  // Starts the installed unit's command as systemd would on this pane:
  // as its user (`account` standing in for the unit's own), in its working
  // directory, with only its environment.
  void startTheUnit(const std::string& account) {
    const auto settings = serviceSettings(unitPath());
    ASSERT_FALSE(one(settings, "User").empty());
    ASSERT_EQ(one(settings, "Group"), one(settings, "User"));
    std::map<std::string, std::string> environment = environmentFile(one(settings, "EnvironmentFile"));
    for (auto [key, value] = settings.equal_range("Environment"); key != value; ++key) {
      const std::string& assignment = key->second;
      environment[assignment.substr(0, assignment.find('='))] =
          assignment.substr(assignment.find('=') + 1);
    }
    ASSERT_EQ(environment["LANG"], "C.UTF-8");
    std::string command = one(settings, "ExecStart");
    std::smatch variable;
    while (std::regex_search(command, variable, std::regex("\\$\\{([A-Z_]+)\\}"))) {
      command.replace(static_cast<size_t>(variable.position(0)), static_cast<size_t>(variable.length(0)), shellQuoted(environment[variable[1]]));
    }
    const struct passwd* user = ::getpwnam(account.c_str());
    ASSERT_NE(user, nullptr);
    std::string env = "env -i PATH=/usr/local/bin:/usr/bin:/bin HOME=" + std::string(user->pw_dir) +
                      " USER=" + account + " LOGNAME=" + account + " SHELL=" + user->pw_shell;
    for (const auto& [name, value] : environment) env += " " + name + "=" + shellQuoted(value);
    std::ofstream(dir_.path() + "/run.sh")
        << "echo $$ > pid.txt\ncd " << shellQuoted(one(settings, "WorkingDirectory")) << " && exec setpriv --reuid="
        << account << " --regid=" << account << " --init-groups " << env << " " << command << "\n";
    tmux_->type("sh run.sh; echo \"status=$?\"");
    tmux_->press("Enter");
    ASSERT_TRUE(tmux_->waitFor("请选择:", "status=")) << tmux_->screen() << readFile(dir_.path() + "/run.sh");
  }

  // A student's lookup of 李雷, the keys that would end another program,
  // the teacher's menu that may not change the roster, and the end.
  void useTheKiosk(const std::string& password) {
    answer("2", "请输入学号：");
    answer("4004", "请输入名字：");
    answer("李雷", "姓名：李雷 学号：4004 性别：男 宿舍号：5 生日：20050505");
    answer("", "请选择:");
    for (const char* key : {"C-c", "C-\\", "C-z", "C-d"}) tmux_->press(key);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(::kill(programPid(), 0), 0) << "still running";
    EXPECT_EQ(tmux_->screen().find("status="), std::string::npos) << tmux_->screen();
    tmux_->press("C-u");
    answer("1", "请输入密码：");
    answer(password, "0.退出登陆");
    answer("2", "名册是只读的，不能修改");
    answer("", "0.退出登陆");
    answer("0", "请选择:");
    answer("0", "请输入教师密码：");
    answer(password, "status=0");
  }

  const std::string prefix_ = dir_.path() + "/prefix";
  const std::string teacherHome_ = dir_.path() + "/home/teacher";
  const std::string classDirectory_ = teacherHome_ + "/class-3";
};

TEST_F(KioskService, TheUnitsCommandShowsTheTeachersRosterToItsUser) {
  install();
  // The class directory and roster readable by the kiosk's group only, the
  // kiosk's password in root's file that the group may read.
  chownTo(classDirectory_, "qwteacher1", "qwkiosk");
  chownTo(roster(), "qwteacher1", "qwkiosk");
  ::chmod(classDirectory_.c_str(), 02750);
  ::chmod(roster().c_str(), 0640);
  ASSERT_EQ(runWithInput("setfacl -m g:qwkiosk:x " + shellQuoted(teacherHome_)), 0);
  const std::string etc = prefix_ + "/etc/qingwu";
  fs::create_directories(etc);
  ::chmod(etc.c_str(), 0755);
  ASSERT_EQ(runWithInput(shellQuoted(stagedProgram()) + " --set-password --password-file " +
                             shellQuoted(etc + "/kiosk-password"),
                         "kiosk1\nkiosk1\n"),
            0);
  chownTo(etc + "/kiosk-password", "root", "qwkiosk");
  ::chmod((etc + "/kiosk-password").c_str(), 0640);
  std::ofstream(etc + "/kiosk.conf") << "CLASS_DIRECTORY=" << classDirectory_ << "\n";

  teacherAddsLiLei();
  struct stat info = {};
  ::stat(roster().c_str(), &info);
  EXPECT_EQ(info.st_gid, ::getgrnam("qwkiosk")->gr_gid) << "the save kept the kiosk's group";
  startTheUnit("qwkiosk");
  useTheKiosk("kiosk1");
  EXPECT_EQ(readFile(roster()), gbk("李雷\t4004\t男\t5\t20050505\n\n") + kRoster);
}

// The README's set-up, line by line as it stands between its markers, with
// this test's places in the place of the README's: its own kiosk account
// (made and removed here), the teacher qwteacher1, the class directory in
// the test's directory, and the install prefix. The systemctl lines are
// what systemd would do: here the installed unit's command is started.
TEST_F(KioskService, TheReadmeStepsSetItUpAsWritten) {
  const std::string account = readmeAccount();
  auto removeAccount = [&account] {
    if (::getpwnam(account.c_str()) != nullptr) changeUsers("userdel " + account);
    if (::getgrnam(account.c_str()) != nullptr) changeUsers("groupdel " + account);
  };
  removeAccount();  // left by an earlier run that did not finish
  const std::string readme = readFile(std::string(QINGWU_SOURCE_DIR) + "/README.md");
  const size_t begin = readme.find("<!-- kiosk set-up");
  const size_t end = readme.find("<!-- end of kiosk set-up -->");
  ASSERT_NE(begin, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  std::vector<std::string> commands;
  std::istringstream lines(readme.substr(begin, end - begin));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("       ", 0) == 0 && line.find_first_not_of(' ') != std::string::npos) {
      commands.push_back(line.substr(line.find_first_not_of(' ')));
    }
  }
  ASSERT_GE(commands.size(), 10u);
  // The README's try of the kiosk at the administrator's terminal: the
  // login screen, a student's record, and the end by the teacher's
  // password; then the terminal is cleared for the unit's kiosk.
  bool tried = false;
  auto tryTheKioskAtThisTerminal = [this](const std::string& command) {
    tmux_->type("cd / && " + command + "; echo \"status=$?\"");
    tmux_->press("Enter");
    ASSERT_TRUE(tmux_->waitFor("请选择:")) << tmux_->screen();
    answer("2", "请输入学号：");
    answer("1001", "请输入名字：");
    answer("张三", "姓名：张三 学号：1001");
    answer("", "请选择:");
    answer("0", "请输入教师密码：");
    answer("kiosk2", "status=0");
    tmux_->type("cd " + dir_.path() + " && clear");
    tmux_->press("Enter");
    ASSERT_TRUE(tmux_->waitUntilGone("status=")) << tmux_->screen();
  };
  install();
  bool started = false;
  for (std::string command : commands) {
    const std::string asWritten = command;
    for (const auto& [from, to] :
         std::vector<std::pair<std::string, std::string>>{{"qingwu-kiosk@", "UNIT@"},
                                                          {"qingwu-kiosk", account},
                                                          {"UNIT@", "qingwu-kiosk@"},
                                                          {"/home/teacher", shellQuoted(teacherHome_)},
                                                          {"/usr/local", shellQuoted(prefix_)}}) {
      for (size_t at = 0; (at = command.find(from, at)) != std::string::npos; at += to.size()) {
        command.replace(at, from.size(), to);
      }
    }
    if (command.rfind("qingwu ", 0) == 0) command = shellQuoted(prefix_ + "/bin/") + command;
    if (command.rfind("systemctl ", 0) == 0 && command.rfind("systemctl enable --now", 0) != 0) {
      continue;  // there is no systemd here: its reload and its status
    }
    if (command.find(" --kiosk ") != std::string::npos) {
      SCOPED_TRACE(asWritten);
      tryTheKioskAtThisTerminal(command);
      tried = true;
      continue;
    }
    if (command.rfind("systemctl enable --now", 0) == 0) {
      SCOPED_TRACE(asWritten);
      // The teacher's save just before keeps the kiosk's group, so the
      // kiosk reads on.
      teacherAddsLiLei();
      struct stat saved = {};
      ::stat(roster().c_str(), &saved);
      EXPECT_EQ(saved.st_gid, ::getgrnam(account.c_str())->gr_gid);
      startTheUnit(account);
      started = true;
      continue;
    }
    if (changesUsers(command)) {
      EXPECT_EQ(changeUsers(command), 0) << asWritten;
      continue;
    }
    const bool asksThePassword = command.find("--set-password") != std::string::npos;
    EXPECT_EQ(runWithInput(command, asksThePassword ? "kiosk2\nkiosk2\n" : ""), 0) << asWritten;
  }
  ASSERT_TRUE(started) << "the README enables the unit";
  EXPECT_TRUE(tried) << "the README tries the kiosk at a terminal first";
  useTheKiosk("kiosk2");
  // The roster's and the password file's bits as the README set them.
  struct stat info = {};
  ::stat(roster().c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  ::stat(classDirectory_.c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 02750u);
  ::stat((prefix_ + "/etc/qingwu/kiosk-password").c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(info.st_uid, 0u);
  removeAccount();
}

}  // namespace
}  // namespace qingwu::test
