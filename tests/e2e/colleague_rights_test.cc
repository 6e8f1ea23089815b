// A save by someone who is not the roster's owner, each person a Unix user:
// a colleague outside the teachers' group who may write the roster through
// an access list entry (setfacl -m u:colleague:rw). The colleague's save by
// rename makes a new file of the colleague's; everybody who could write the
// roster still can, and nobody else can. A roster that a classmate planted
// is taken over instead, without what the classmate put on it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "e2e/class_roster.h"
#include "e2e/class_users.h"
#include "e2e/test_mount.h"
#include "e2e/program_run.h"
#include "roster/lock_file.h"

namespace qingwu::test {
namespace {

namespace fs = std::filesystem;

const std::string kReadOnly = "名册是只读的，不能修改\n";
const std::string kOld = "旧\t8\t女\t108\t20000808\n\n";
const std::string kAddOld = "7\n1\n旧 8 女 108 20000808\n1\n";

struct stat statusOf(const std::string& path) {
  struct stat info = {};
  ::lstat(path.c_str(), &info);
  return info;
}

class ColleagueRights : public testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    std::optional<ClassUsers> made = classUsers(&why);
    if (!made) GTEST_SKIP() << why;
    users = *made;
    if (std::system("command -v setfacl >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "setfacl is not installed (Debian: acl)";
    }
  }

  // The class directory of the first teacher and the teachers' group, in
  // which the colleague may make files; the roster the first teacher's,
  // readable by the group and all, writable by the colleague through an
  // entry of its access list.
  bool prepare(const WorkDir& dir, mode_t directoryMode) {
    ::chown(dir.path().c_str(), users.teacher1, users.teachers);
    ::chmod(dir.path().c_str(), directoryMode);
    dir.writeRoster(kR1 + kR2);
    ::chown(dir.rosterPath().c_str(), users.teacher1, users.teachers);
    ::chmod(dir.rosterPath().c_str(), 0644);
    const std::string colleague = std::to_string(users.reader);
    return commandOutput("setfacl -m u:" + colleague + ":rwx " + dir.path()).empty() &&
           commandOutput("setfacl -m u:" + colleague + ":rw " + dir.rosterPath()).empty();
  }

  std::string acl(const WorkDir& dir) { return commandOutput("getfacl -cn " + dir.rosterPath()); }
  RunResult save(const WorkDir& dir, uid_t user, const std::string& keys) {
    return runProgram(dir, kLogin + keys + kLogout, users.as(user));
  }

  ClassUsers users;
};

// The colleague saves, the owner saves after, the colleague again: each
// time the one who does not own the new file keeps the right by a named
// entry, said once; the group and others gain nothing.
TEST_F(ColleagueRights, TheColleaguesSaveLeavesTheOwnerAbleToWriteAndChange) {
  WorkDir dir;
  if (!prepare(dir, 02775)) GTEST_SKIP() << "the temporary directory keeps no access lists";
  const RunResult colleague = save(dir, users.reader, kAddInFront + kAddInFront);
  EXPECT_EQ(colleague.status, 0) << colleague.out;
  const std::string notice = "注意：名册的新文件属于 qwreader:qwteachers，原来的主人 qwteacher1 "
                             "的权限已写进它的访问控制表（ACL）\n";
  const size_t said = colleague.out.find(notice);
  EXPECT_NE(said, std::string::npos) << colleague.out;
  EXPECT_EQ(colleague.out.find(notice, said + 1), std::string::npos) << "said once a run";
  EXPECT_EQ(dir.roster(), kNew + kNew + kR1 + kR2);
  EXPECT_EQ(statusOf(dir.rosterPath()).st_uid, users.reader);
  EXPECT_NE(acl(dir).find("user:" + std::to_string(users.teacher1) + ":rw-"), std::string::npos)
      << acl(dir);

  const RunResult owner = save(dir, users.teacher1, kAddOld);
  EXPECT_EQ(owner.status, 0) << owner.out;
  EXPECT_EQ(owner.out.find(kReadOnly), std::string::npos) << owner.out;
  EXPECT_EQ(dir.roster(), kOld + kNew + kNew + kR1 + kR2);
  EXPECT_EQ(statusOf(dir.rosterPath()).st_uid, users.teacher1);
  EXPECT_NE(acl(dir).find("user:" + std::to_string(users.reader) + ":rw-"), std::string::npos)
      << acl(dir);

  const RunResult again = save(dir, users.reader, kAddInFront);
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(dir.roster(), kNew + kOld + kNew + kNew + kR1 + kR2);
  // Nobody else gained the right: the group and others still only read.
  for (uid_t reader : {users.teacher2, users.student}) {
    const RunResult refused = save(dir, reader, kAddInFront);
    EXPECT_NE(refused.out.find(kReadOnly), std::string::npos) << refused.out;
  }
  EXPECT_EQ(dir.roster(), kNew + kOld + kNew + kNew + kR1 + kR2);
}

// Without the set-group-id directory the colleague's file is of the
// colleague's own group: the teachers' group keeps its rights by a named
// entry too (given write, so that there is a right to lose).
TEST_F(ColleagueRights, TheGroupKeepsItsRightsWhereTheNewFileIsOfAnother) {
  WorkDir dir;
  if (!prepare(dir, 0775)) GTEST_SKIP() << "the temporary directory keeps no access lists";
  ASSERT_EQ(commandOutput("setfacl -m g::rw " + dir.rosterPath()), "");
  // The administrator's lock file, so that whoever comes first makes none.
  const std::string lock = dir.path() + "/" + lockFileNameFor("Student.txt");
  std::ofstream(lock).close();
  ::chown(lock.c_str(), users.teacher1, users.teachers);
  ::chmod(lock.c_str(), 0660);
  // The owner's first command gives it the entries of the roster's writers.
  ASSERT_EQ(save(dir, users.teacher1, "1\n\n").status, 0);
  const RunResult colleague = save(dir, users.reader, kAddInFront);
  EXPECT_EQ(colleague.status, 0) << colleague.out;
  EXPECT_NE(colleague.out.find("注意：名册的新文件属于 qwreader:qwreader，原来的主人 qwteacher1 和组 "
                               "qwteachers 的权限已写进它的访问控制表（ACL）\n"),
            std::string::npos)
      << colleague.out;
  EXPECT_NE(acl(dir).find("group:" + std::to_string(users.teachers) + ":rw-"), std::string::npos)
      << acl(dir);
  const RunResult colleagueOfTheGroup = save(dir, users.teacher2, kAddOld);
  EXPECT_EQ(colleagueOfTheGroup.status, 0) << colleagueOfTheGroup.out;
  EXPECT_EQ(dir.roster(), kOld + kNew + kR1 + kR2);
  const RunResult student = save(dir, users.student, kAddInFront);
  EXPECT_NE(student.out.find(kReadOnly), std::string::npos) << student.out;
}

// Where the file system keeps no access lists, a new file of the colleague's
// would leave the owner out: the roster is rewritten in place instead, which
// is said, and stays the owner's.
TEST_F(ColleagueRights, WithoutAccessListsTheRosterIsRewrittenInPlace) {
  TestMount mount(TestMount::Kind::kNoAccessLists);
  if (!mount.ready()) GTEST_SKIP() << mount.why();
  WorkDir dir(mount.path());
  // The colleague writes the roster and the directory through their group.
  const gid_t colleagues = users.reader;  // the colleague's own group
  ::chown(dir.path().c_str(), users.teacher1, colleagues);
  ::chmod(dir.path().c_str(), 0770);
  dir.writeRoster(kR1 + kR2);
  ::chown(dir.rosterPath().c_str(), users.teacher1, colleagues);
  ::chmod(dir.rosterPath().c_str(), 0660);
  const std::string lock = dir.path() + "/" + lockFileNameFor("Student.txt");
  std::ofstream(lock).close();
  ::chown(lock.c_str(), users.teacher1, colleagues);
  ::chmod(lock.c_str(), 0660);
  const ino_t before = statusOf(dir.rosterPath()).st_ino;
  const RunResult colleague = save(dir, users.reader, kAddInFront);
  EXPECT_EQ(colleague.status, 0) << colleague.out;
  EXPECT_NE(colleague.out.find("注意：这里的文件系统没有访问控制表（ACL），换成新文件会让原来的主人 "
                               "qwteacher1 不能再改写名册，所以名册在原处改写\n"),
            std::string::npos)
      << colleague.out;
  EXPECT_NE(colleague.out.find("注意：没能保留撤销文件 Student.txt~\n"), std::string::npos)
      << colleague.out;
  EXPECT_EQ(statusOf(dir.rosterPath()).st_ino, before);
  EXPECT_EQ(statusOf(dir.rosterPath()).st_uid, users.teacher1);
  const RunResult owner = save(dir, users.teacher1, kAddOld);
  EXPECT_EQ(owner.status, 0) << owner.out;
  EXPECT_EQ(dir.roster(), kOld + kNew + kR1 + kR2);
}

// A classmate planted the roster in a directory where everybody may make
// files, with an access list entry for another classmate and an attribute
// of its own: the teacher's save takes it over without either.
TEST_F(ColleagueRights, APlantedRostersEntriesAndAttributesAreNotCarriedOver) {
  WorkDir dir;
  ::chown(dir.path().c_str(), users.teacher1, users.teachers);
  ::chmod(dir.path().c_str(), 0777);
  dir.writeRoster(kR1);
  ::chown(dir.rosterPath().c_str(), users.stranger, users.stranger);
  ::chmod(dir.rosterPath().c_str(), 0666);
  if (!commandOutput("setfacl -m u:" + std::to_string(users.student) + ":rw " + dir.rosterPath()).empty() ||
      ::setxattr(dir.rosterPath().c_str(), "user.planted", "1", 1, 0) != 0) {
    GTEST_SKIP() << "the temporary directory keeps no access lists or user attributes";
  }
  const RunResult teacher = save(dir, users.teacher1, kAddInFront);
  EXPECT_EQ(teacher.status, 0) << teacher.out;
  EXPECT_EQ(teacher.out.find("注意：名册的新文件"), std::string::npos) << teacher.out;
  EXPECT_EQ(dir.roster(), kNew + kR1);
  EXPECT_EQ(statusOf(dir.rosterPath()).st_uid, users.teacher1);
  EXPECT_EQ(acl(dir).find("user:" + std::to_string(users.student)), std::string::npos) << acl(dir);
  EXPECT_EQ(acl(dir).find("user:" + std::to_string(users.stranger)), std::string::npos) << acl(dir);
  char value[8];
  EXPECT_LT(::getxattr(dir.rosterPath().c_str(), "user.planted", value, sizeof value), 0);
  EXPECT_EQ(statusOf(dir.rosterPath()).st_mode & 07777, 0664u) << "nor the write right of others";
  for (uid_t classmate : {users.student, users.stranger}) {
    const RunResult refused = save(dir, classmate, kAddInFront);
    EXPECT_NE(refused.out.find(kReadOnly), std::string::npos) << refused.out;
  }
  EXPECT_EQ(dir.roster(), kNew + kR1);
}

}  // namespace
}  // namespace qingwu::test
