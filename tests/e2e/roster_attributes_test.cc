// A save keeps the roster's extended attributes as it keeps its owner, group
// and mode: the POSIX ACL that lets a classroom terminal's group read the
// teacher's roster (setfacl -m g:kiosk:r), and a user attribute. A save by
// rename puts a new file in the old one's place and must carry them over;
// a rewrite in place keeps them by nature.
//
// The file system is the one the temporary directory lies on (the disk's
// ext4 here, or tmpfs from 6.6 on); where it keeps no user attributes or
// ACLs the tests skip and say which it is.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "e2e/class_roster.h"
#include "e2e/program_run.h"

namespace qingwu::test {
namespace {

constexpr const char* kClassAttribute = "user.qingwu.class";
// A group of the classroom terminal by number: no such group need exist.
constexpr const char* kKioskGroup = "54321";

std::string fileSystemOf(const std::string& path) {
  struct statfs info = {};
  if (::statfs(path.c_str(), &info) != 0) return "unknown";
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53: return "ext4";
    case 0x01021994: return "tmpfs";
    case 0x794c7630: return "overlay";
    case 0x58465342: return "xfs";
    case 0x9123683E: return "btrfs";
    default: {
      char hex[32];
      std::snprintf(hex, sizeof hex, "0x%lx", static_cast<unsigned long>(info.f_type));
      return hex;
    }
  }
}

std::string attribute(const std::string& path, const char* name) {
  char value[256];
  const ssize_t got = ::getxattr(path.c_str(), name, value, sizeof value);
  return got < 0 ? "(none)" : std::string(value, static_cast<size_t>(got));
}

ino_t inodeOf(const std::string& path) {
  struct stat info = {};
  ::stat(path.c_str(), &info);
  return info.st_ino;
}

mode_t modeOf(const std::string& path) {
  struct stat info = {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

class RosterAttributes : public testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v setfacl >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "setfacl is not installed (Debian: acl)";
    }
    dir.writeRoster(kR1);
    const std::string fs = fileSystemOf(dir.path());
    if (::setxattr(dir.rosterPath().c_str(), kClassAttribute, "3", 1, 0) != 0) {
      GTEST_SKIP() << "the file system of the temporary directory (" << fs
                   << ") keeps no user extended attributes";
    }
    if (!commandOutput("setfacl -m g:" + std::string(kKioskGroup) + ":r " + dir.rosterPath()).empty()) {
      GTEST_SKIP() << "the file system of the temporary directory (" << fs
                   << ") keeps no POSIX ACLs";
    }
    ::chmod(dir.rosterPath().c_str(), 0640);  // the mask, and so the group bits: r
  }

  std::string acl() { return commandOutput("getfacl -cn " + dir.rosterPath()); }

  void expectAttributesKept() {
    EXPECT_NE(acl().find("group:" + std::string(kKioskGroup) + ":r--"), std::string::npos)
        << acl();
    EXPECT_EQ(attribute(dir.rosterPath(), kClassAttribute), "3");
    EXPECT_EQ(modeOf(dir.rosterPath()), 0640u);
  }

  WorkDir dir;
};

TEST_F(RosterAttributes, ASaveByRenameCarriesThemToTheNewFile) {
  const ino_t before = inodeOf(dir.rosterPath());
  const RunResult result = runProgram(dir, kLogin + kAddInFront + kLogout);
  ASSERT_EQ(result.status, 0);
  ASSERT_EQ(dir.roster(), kNew + kR1);
  EXPECT_NE(inodeOf(dir.rosterPath()), before) << "the save replaced the file";
  expectAttributesKept();
  EXPECT_EQ(attribute(dir.rosterPath() + "~", kClassAttribute), "3") << "the undo file is the old one";
}

TEST_F(RosterAttributes, ARewriteInPlaceKeepsThem) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as nobody";
  // Nobody may write the roster but not the directory: the save rewrites it.
  ::chown(dir.rosterPath().c_str(), kNobody, kNobody);
  ::chmod(dir.rosterPath().c_str(), 0640);
  ::chmod(dir.path().c_str(), 0755);
  const ino_t before = inodeOf(dir.rosterPath());
  RunOptions nobody;
  nobody.user = kNobody;
  const RunResult result = runProgram(dir, kLogin + kAddInFront + kLogout, nobody);
  ASSERT_EQ(result.status, 0);
  ASSERT_EQ(dir.roster(), kNew + kR1);
  EXPECT_EQ(inodeOf(dir.rosterPath()), before) << "the roster was rewritten where it is";
  expectAttributesKept();
}

// A roster without an ACL stays without one, though the directory's
// default ACL would give the new file one.
TEST_F(RosterAttributes, NoAclWhereTheRosterHadNone) {
  commandOutput("setfacl -b " + dir.rosterPath());
  commandOutput("setfacl -d -m g:" + std::string(kKioskGroup) + ":rw " + dir.path());
  const RunResult result = runProgram(dir, kLogin + kAddInFront + kLogout);
  ASSERT_EQ(result.status, 0);
  ASSERT_EQ(dir.roster(), kNew + kR1);
  EXPECT_EQ(acl().find(kKioskGroup), std::string::npos) << acl();
  EXPECT_EQ(attribute(dir.rosterPath(), kClassAttribute), "3");
}

}  // namespace
}  // namespace qingwu::test
