// A roster shared the way a school shares it, with each person a Unix user:
// the teacher who owns the roster, a colleague of its group, a colleague
// who may only read it, a classmate with an account, and root preparing the
// class directory. Nobody who only reads leaves a lock behind, no lock file
// left over from another mode or made by root locks a writer out, and no
// lock file that was removed, replaced or planted lets two writers in.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "e2e/class_roster.h"
#include "e2e/class_directory.h"
#include "e2e/class_users.h"
#include "e2e/program_run.h"
#include "e2e/screens.h"
#include "e2e/step_run.h"

namespace qingwu::test {
namespace {

namespace fs = std::filesystem;

const std::string kReadOnly = "名册是只读的，不能修改\n";
const std::string kUnknownHolder = "名册正被另一个会话使用，请稍候……\n";
const std::string kHandMade = "甲 1 男 101 20000101\n乙 2 女 102 20000202\n";
// Menu 2 adding one record at the end of the roster, and leaving.
std::string addAtEnd(const std::string& name, int number) {
  return "2\n" + name + " " + std::to_string(number) + " 女 109 20000909\n\n9\n\n1\n";
}
std::string addedRecord(const std::string& name, int number) {
  return name + "\t" + std::to_string(number) + "\t女\t109\t20000909\n\n";
}

struct stat statusOf(const std::string& path) {
  struct stat info = {};
  ::lstat(path.c_str(), &info);
  return info;
}

// The class directory as root prepares it: the first teacher's, its group
// the teachers', the roster writable by the group, readable by all.
class SharedRoster : public ClassDirectory {
 protected:
  // A lock file as an earlier build, another mode or root left it.
  void plantLock(uid_t owner, gid_t group, mode_t mode) {
    std::ofstream(lock).close();
    ::chown(lock.c_str(), owner, group);
    ::chmod(lock.c_str(), mode);
  }

  const std::string lock = dir.path() + "/.Student.txt.lock";
};

// The colleague who may only read views and searches, is told before a
// change, and leaves no lock file; the owner works on as before.
TEST_F(SharedRoster, ReaderLeavesNoLockFileAndTheOwnerKeepsWorking) {
  for (uid_t reader : {users.reader, users.student}) {
    const RunResult viewed = run(reader, kLogin + "1\n\n3\n1\n甲\n1\n2\n\n6\n" + kLogout);
    EXPECT_EQ(viewed.status, 0) << viewed.out;
    EXPECT_NE(viewed.out.find(kReadOnly), std::string::npos) << viewed.out;
    EXPECT_NE(viewed.out.find("文件写入成功"), std::string::npos) << "nothing to write";
    EXPECT_EQ(viewed.out.find("锁文件"), std::string::npos) << viewed.out;
    EXPECT_FALSE(fs::exists(lock)) << "a reader makes no lock file";
    const RunResult again = run(reader, kLogin + "1\n\n" + kLogout);
    EXPECT_EQ(again.status, 0) << again.out;
  }
  const RunResult owner = run(users.teacher1, kLogin + kAddInFront + kLogout);
  EXPECT_EQ(owner.status, 0) << owner.out;
  EXPECT_EQ(dir.roster(), kNew + kR1 + kR2);
  EXPECT_EQ(statusOf(lock).st_uid, users.teacher1);
}

// In a sticky directory that everybody writes, anybody may make files: the
// reader still makes no lock file, and the teacher is not locked out.
TEST_F(SharedRoster, ReaderInAStickyDirectoryLeavesNothing) {
  ::chown(dir.path().c_str(), 0, 0);
  ::chmod(dir.path().c_str(), 01777);
  writeRoster(kR1 + kR2, 0644);
  for (int round = 0; round < 2; ++round) {
    const RunResult viewed = run(users.stranger, kLogin + "1\n\n4\n\n" + kLogout);
    EXPECT_EQ(viewed.status, 0) << viewed.out;
    EXPECT_NE(viewed.out.find(kReadOnly), std::string::npos) << viewed.out;
    EXPECT_FALSE(fs::exists(lock));
  }
  // Nor does an import of the reader's.
  const std::string csv = dir.path() + "/in.csv";
  std::ofstream(csv) << "\xE4\xB8\x99,3,\xE7\x94\xB7,103,20000303\n";
  ::chown(csv.c_str(), users.stranger, users.stranger);
  RunOptions importing = users.as(users.stranger);
  importing.args = {"--import", "in.csv"};
  const RunResult imported = runProgram(dir, "", importing);
  EXPECT_EQ(imported.err, kReadOnly);
  EXPECT_EQ(imported.status, 1);
  EXPECT_FALSE(fs::exists(lock));
  const RunResult owner = run(users.teacher1, kLogin + kAddInFront + kLogout);
  EXPECT_EQ(owner.status, 0) << owner.out;
  EXPECT_EQ(dir.roster(), kNew + kR1 + kR2);
}

// A hand-made roster that nobody may write: shown and searched, not
// rewritten, and nothing said of it.
TEST_F(SharedRoster, HandMadeReadOnlyRosterIsViewed) {
  writeRoster(kHandMade, 0444);
  const RunResult viewed = run(users.teacher1, kLogin + "1\n\n3\n1\n乙\n1\n" + kLogout);
  EXPECT_EQ(viewed.status, 0) << viewed.out;
  EXPECT_NE(viewed.out.find(numberedRow(2, recordRow("乙", 2, "女", 102, 20000202))),
            std::string::npos)
      << viewed.out;
  EXPECT_EQ(viewed.out.find("文件"), std::string::npos) << viewed.out;
  EXPECT_EQ(dir.roster(), kHandMade);
  EXPECT_FALSE(fs::exists(lock));
}

// The owner leaves the table of menu 1 open: the colleague does not wait.
TEST_F(SharedRoster, OpenViewDoesNotHoldTheColleague) {
  StepRun owner(dir, users.as(users.teacher1));
  owner.type(kLogin + "1\n");
  ASSERT_TRUE(owner.waitFor(numberedRow(2, recordRow("乙", 2, "女", 102, 20000202))));
  const RunResult colleague = run(users.teacher2, kLogin + kAddInFront + kLogout);
  EXPECT_EQ(colleague.status, 0) << colleague.out;
  EXPECT_EQ(colleague.out.find("名册正被"), std::string::npos) << colleague.out;
  EXPECT_EQ(dir.roster(), kNew + kR1 + kR2);
  owner.type("\n" + kLogout);
  EXPECT_EQ(owner.finish(), 0);
  EXPECT_EQ(dir.roster(), kNew + kR1 + kR2) << "the view wrote nothing over it";
}

// Made while the roster was 0644, the lock file is the owner's alone: the
// colleague is told whose it is and what to do, until the owner's next
// command puts it right.
TEST_F(SharedRoster, NarrowLockFileLetsTheGroupInOnceItsOwnerTookIt) {
  // Its group is not the roster's: an older build gave it the owner's own.
  plantLock(users.teacher1, ::getgrnam("qwreader")->gr_gid, 0600);
  const RunResult refused = run(users.teacher2, kLogin + kAddInFront + kLogout);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("锁文件 .Student.txt.lock 打不开（属于 qwteacher1:qwreader，权限 "
                             "0600）：请它的主人或管理员删除它，下次会重新建立\n"),
            std::string::npos)
      << refused.out;
  EXPECT_EQ(dir.roster(), kR1 + kR2);

  ASSERT_EQ(run(users.teacher1, kLogin + "1\n\n" + kLogout).status, 0);
  EXPECT_EQ(statusOf(lock).st_mode & 07777, 0660u);
  EXPECT_EQ(statusOf(lock).st_gid, users.teachers);
  const RunResult colleague = run(users.teacher2, kLogin + kAddInFront + kLogout);
  EXPECT_EQ(colleague.status, 0) << colleague.out;
  EXPECT_EQ(dir.roster(), kNew + kR1 + kR2);
}

// Root imported the class list and made the lock file; once root runs a
// command again it is the roster's owner's, with the roster's group.
TEST_F(SharedRoster, LockFileOfRootIsGivenToTheRostersOwner) {
  plantLock(0, 0, 0600);
  const RunResult refused = run(users.teacher2, kLogin + kAddInFront + kLogout);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("锁文件 .Student.txt.lock 打不开（属于 root:root，权限 0600）"),
            std::string::npos)
      << refused.out;
  ASSERT_EQ(runProgram(dir, kLogin + "1\n\n" + kLogout).status, 0);  // root
  EXPECT_EQ(statusOf(lock).st_uid, users.teacher1);
  EXPECT_EQ(statusOf(lock).st_gid, users.teachers);
  EXPECT_EQ(statusOf(lock).st_mode & 07777, 0660u);
  EXPECT_EQ(run(users.teacher2, kLogin + kAddInFront + kLogout).status, 0);
  EXPECT_EQ(dir.roster(), kNew + kR1 + kR2);

  // A lock file that root makes anew is the same.
  fs::remove(lock);
  std::ofstream(dir.path() + "/in.csv") << "\xE4\xB8\x99,3,\xE7\x94\xB7,103,20000303\n";
  RunOptions importing;
  importing.args = {"--import", "in.csv"};
  ASSERT_EQ(runProgram(dir, "", importing).status, 0);
  EXPECT_EQ(statusOf(lock).st_uid, statusOf(dir.rosterPath()).st_uid);
  EXPECT_NE(statusOf(lock).st_uid, 0u);
  EXPECT_EQ(statusOf(lock).st_gid, users.teachers);
  EXPECT_EQ(statusOf(lock).st_mode & 07777, 0660u);
  EXPECT_EQ(run(users.teacher2, kLogin + "1\n\n" + kLogout).status, 0);
}

// A lock file that the colleague made while the roster was 0644 is put
// right by root too, the next time root takes it: its group the roster's,
// its mode 0660, its owner kept; then the owner is let in.
TEST_F(SharedRoster, LockFileOfAColleagueIsPutRightByRoot) {
  plantLock(users.teacher2, ::getgrnam("qwreader")->gr_gid, 0600);
  ASSERT_EQ(run(users.teacher1, kLogin + kAddInFront + kLogout).status, 1) << "the owner is locked out";
  const RunResult root = runProgram(dir, kLogin + "1\n\n" + kLogout);
  ASSERT_EQ(root.status, 0) << root.out;
  EXPECT_EQ(statusOf(lock).st_uid, users.teacher2);
  EXPECT_EQ(statusOf(lock).st_gid, users.teachers);
  EXPECT_EQ(statusOf(lock).st_mode & 07777, 0660u);
  const RunResult owner = run(users.teacher1, kLogin + kAddInFront + kLogout);
  EXPECT_EQ(owner.status, 0) << owner.out;
  EXPECT_EQ(dir.roster(), kNew + kR1 + kR2);
}

// A colleague who may open the lock file only for reading still takes
// turns on it: waits while it is held, then works, and writes no holder.
TEST_F(SharedRoster, WriterWhoMayOnlyReadTheLockFileWaitsAndWorks) {
  plantLock(users.teacher1, users.teachers, 0640);
  const int held = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  StepRun colleague(dir, users.as(users.teacher2));
  colleague.type(kLogin + "2\n");
  ASSERT_TRUE(colleague.waitFor(kUnknownHolder));
  ::close(held);
  ASSERT_TRUE(colleague.waitFor("请输入姓名："));
  EXPECT_EQ(readFile(lock), "") << "the colleague cannot write the holder's line";
  colleague.type("新 9 女 109 20000909\n\n9\n\n1\n" + kLogout);
  EXPECT_EQ(colleague.finish(), 0);
  EXPECT_EQ(dir.roster(), kR1 + kR2 + kNew);
  EXPECT_EQ(statusOf(lock).st_mode & 07777, 0640u) << "only its owner or root puts it right";
}

// The lock file goes while the first teacher holds it, removed or renamed
// over: the second teacher waits all the same, and both records are kept.
TEST_F(SharedRoster, RemovedOrReplacedLockFileLetsNoSecondTeacherIn) {
  for (bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "replaced" : "removed");
    writeRoster(kR1, 0664);
    StepRun first(dir, users.as(users.teacher1));
    first.type(kLogin + "2\n");
    ASSERT_TRUE(first.waitFor("请输入姓名："));
    if (replaced) {
      const std::string other = dir.path() + "/other";
      std::ofstream(other).close();
      ::chown(other.c_str(), users.teacher2, users.teachers);
      ::rename(other.c_str(), lock.c_str());
    } else {
      ASSERT_TRUE(fs::remove(lock));
    }
    StepRun second(dir, users.as(users.teacher2));
    second.type(kLogin + "2\n");
    ASSERT_TRUE(second.waitFor(kUnknownHolder));
    first.type("新 9 女 109 20000909\n\n9\n\n1\n");
    ASSERT_TRUE(first.waitFor(menuScreen()));
    ASSERT_TRUE(second.waitFor("请输入姓名："));
    second.type("丁 4 女 109 20000909\n\n9\n\n1\n" + kLogout);
    first.type(kLogout);
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(second.finish(), 0);
    EXPECT_EQ(dir.roster(), kR1 + kNew + addedRecord("丁", 4));
  }
}

// A lock file that is a hard link to the roster, or no plain file at all,
// is refused by name and never written: the roster keeps every byte.
TEST_F(SharedRoster, HardLinkOrOddFileAsTheLockFileIsRefused) {
  writeRoster(kHandMade, 0664);
  ASSERT_EQ(::link(dir.rosterPath().c_str(), lock.c_str()), 0);
  RunResult result = run(users.teacher1, kLogin + "1\n\n" + kLogout);
  EXPECT_NE(result.out.find("锁文件 .Student.txt.lock 属于 qwteacher1，名册没有改动\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(dir.roster(), kHandMade);
  EXPECT_FALSE(fs::exists(dir.rosterPath() + "~"));

  fs::remove(lock);
  ASSERT_EQ(::mkfifo(lock.c_str(), 0660), 0);
  ::chown(lock.c_str(), users.teacher1, users.teachers);
  result = run(users.teacher2, kLogin + kAddInFront + kLogout);
  EXPECT_NE(result.out.find("锁文件 .Student.txt.lock 属于 qwteacher1，名册没有改动\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(dir.roster(), kHandMade);
}

// In a directory where everybody makes files, a lock file planted by a
// classmate is refused with what to do about it.
TEST_F(SharedRoster, ForeignLockFileInAStickyDirectorySaysWhatToDo) {
  ::chown(dir.path().c_str(), 0, 0);
  ::chmod(dir.path().c_str(), 01777);
  plantLock(users.stranger, users.stranger, 0644);
  const RunResult result = run(users.teacher1, kLogin + kAddInFront + kLogout);
  EXPECT_NE(result.out.find("锁文件 .Student.txt.lock 属于 qwstranger，名册没有改动：在大家都能建"
                            "文件的目录里，请管理员删除它，或把名册放到只有教师能写的目录\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(dir.roster(), kR1 + kR2);
}

// Where the directory takes no new file and has no lock file, the roster
// itself is locked, and the first command of a run says what to do.
TEST_F(SharedRoster, FallingBackToTheRosterItselfIsSaidOnce) {
  ::chown(dir.path().c_str(), 0, 0);
  ::chmod(dir.path().c_str(), 0755);
  const std::string notice =
      "注意：这个目录不能新建锁文件 .Student.txt.lock，只好锁住名册本身（只能读名册的人也能让"
      "教师等待）；请管理员照 qingwu(1) 建立它\n";
  const RunResult result = run(users.teacher1, kLogin + "1\n\n1\n\n" + kLogout);
  EXPECT_EQ(result.status, 0);
  const size_t first = result.out.find(notice);
  ASSERT_NE(first, std::string::npos) << result.out;
  EXPECT_EQ(result.out.find(notice, first + 1), std::string::npos) << "said once a run";

  // The administrator's recipe of the manual page: the lock file made once.
  std::ofstream(lock).close();
  ::chown(lock.c_str(), users.teacher1, users.teachers);
  ::chmod(lock.c_str(), 0660);
  const RunResult after = run(users.teacher2, kLogin + kAddInFront + kLogout);
  EXPECT_EQ(after.status, 0) << after.out;
  EXPECT_EQ(after.out.find(notice), std::string::npos) << after.out;
  EXPECT_EQ(dir.roster(), kNew + kR1 + kR2);
}

// The colleague who may not make the lock file locks the roster itself; the
// directory's owner, who makes the lock file meanwhile, waits all the same,
// and both records are kept.
TEST_F(SharedRoster, LockFileMadeWhileTheRosterItselfIsHeldLetsNoSecondTeacherIn) {
  ::chmod(dir.path().c_str(), 0755);  // the first teacher's alone
  writeRoster(kR1, 0664);
  StepRun colleague(dir, users.as(users.teacher2));
  colleague.type(kLogin + "2\n");
  ASSERT_TRUE(colleague.waitFor("请输入姓名："));
  ASSERT_FALSE(fs::exists(lock));
  StepRun owner(dir, users.as(users.teacher1));
  owner.type(kLogin + "2\n");
  ASSERT_TRUE(owner.waitFor(kUnknownHolder)) << owner.pending();
  colleague.type("新 9 女 109 20000909\n\n9\n\n1\n");
  ASSERT_TRUE(colleague.waitFor(menuScreen()));
  ASSERT_TRUE(owner.waitFor("请输入姓名："));
  owner.type("丁 4 女 109 20000909\n\n9\n\n1\n" + kLogout);
  colleague.type(kLogout);
  EXPECT_EQ(colleague.finish(), 0);
  EXPECT_EQ(owner.finish(), 0);
  EXPECT_EQ(dir.roster(), kR1 + kNew + addedRecord("丁", 4));
}

// Two teachers save one record after another while the colleague who may
// only read views in a loop: no refusal, no lock file of the reader, no
// record lost.
TEST_F(SharedRoster, ReaderViewingInALoopWhileTwoTeachersSave) {
  writeRoster("", 0664);
  const int kEach = 40;
  std::vector<pid_t> teachers;
  for (int teacher = 0; teacher < 2; ++teacher) {
    std::string keys = kLogin;
    for (int record = 0; record < kEach; ++record) {
      keys += addAtEnd("t" + std::to_string(teacher), 1000 * (teacher + 1) + record);
    }
    keys += kLogout;
    teachers.push_back(startProgram(dir, users.as(teacher == 0 ? users.teacher1 : users.teacher2), keys));
  }
  auto running = [&] {
    for (pid_t& child : teachers) {
      int status = 0;
      if (child > 0 && ::waitpid(child, &status, WNOHANG) == child) {
        EXPECT_EQ(WEXITSTATUS(status), 0);
        child = 0;
      }
    }
    return std::any_of(teachers.begin(), teachers.end(), [](pid_t c) { return c > 0; });
  };
  int views = 0;
  while (running()) {
    const RunResult viewed = run(users.reader, kLogin + "1\n\n" + kLogout);
    ++views;
    EXPECT_EQ(viewed.status, 0) << viewed.out;
    EXPECT_EQ(viewed.out.find("锁文件"), std::string::npos) << viewed.out;
    EXPECT_EQ(viewed.out.find("失败"), std::string::npos) << viewed.out;
    EXPECT_EQ(viewed.out.find("名册正"), std::string::npos) << "a reader never waits";
    if (fs::exists(lock)) EXPECT_NE(statusOf(lock).st_uid, users.reader);
  }
  EXPECT_GT(views, 0);
  const std::string roster = *dir.roster();
  for (int teacher = 0; teacher < 2; ++teacher) {
    for (int record = 0; record < kEach; ++record) {
      EXPECT_NE(roster.find("\t" + std::to_string(1000 * (teacher + 1) + record) + "\t"),
                std::string::npos)
          << "record " << record << " of teacher " << teacher;
    }
  }
  RecordProperty("views", views);
}

}  // namespace
}  // namespace qingwu::test
