#pragma once
// A school's machine as a classroom terminal's tests need it: the program,
// a class directory of root's with a roster of three, and the kiosk's
// password file (root's, readable by the kiosk's group, the password
// kiosk1), all in the test's directory and readable by the kiosk's account
// (qwkiosk, tests/class_users.sh), wherever the build tree is.

#include <pwd.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "terminal/terminal_fixture.h"

namespace qingwu::test {

inline constexpr const char* kKioskUser = "qwkiosk";
inline constexpr const char* kKioskPassword = "kiosk1";

class KioskAccount : public Terminal {
 protected:
  void SetUp() override {
    Terminal::SetUp();
    if (IsSkipped()) return;
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the kiosk as its own account";
    const struct passwd* kiosk = ::getpwnam(kKioskUser);
    if (kiosk == nullptr) GTEST_SKIP() << "the classroom users are missing (tests/class_users.sh)";
    if (std::system("command -v setpriv >/dev/null && command -v setsid >/dev/null") != 0) {
      GTEST_SKIP() << "setpriv or setsid (util-linux) is missing";
    }
    namespace fs = std::filesystem;
    ::chmod(dir_.path().c_str(), 0755);
    fs::create_directories(fs::path(binary_).parent_path());
    fs::copy_file(QINGWU_BINARY, binary_);
    ::chmod(binary_.c_str(), 0755);
    fs::create_directories(classDirectory_);
    for (const std::string& path : {dir_.path() + "/home", teacherHome_, classDirectory_}) {
      ::chmod(path.c_str(), 0755);
    }
    fs::rename(dir_.rosterPath(), roster());
    fs::create_directories(fs::path(passwordFile_).parent_path());
    ::chmod(fs::path(passwordFile_).parent_path().c_str(), 0755);
    const std::string set = std::string("printf '") + kKioskPassword + "\\n" + kKioskPassword +
                            "\\n' | '" + binary_ + "' --set-password --password-file '" +
                            passwordFile_ + "' >/dev/null";
    ASSERT_EQ(std::system(set.c_str()), 0);
    ASSERT_EQ(::chown(passwordFile_.c_str(), 0, kiosk->pw_gid), 0);
    ::chmod(passwordFile_.c_str(), 0640);
  }

  std::string roster() const { return classDirectory_ + "/Student.txt"; }

  const std::string binary_ = dir_.path() + "/bin/qingwu";
  const std::string teacherHome_ = dir_.path() + "/home/teacher";
  const std::string classDirectory_ = teacherHome_ + "/class-3";
  const std::string passwordFile_ = dir_.path() + "/etc/qingwu/kiosk-password";
};

}  // namespace qingwu::test
