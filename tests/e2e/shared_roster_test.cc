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

// Made while the roster was writable by all, the lock file was 0666, and a
// classmate opened it then and holds its lock for ever. The roster is 0664
// now: the lock file's owner replaces it instead of waiting, and the
// teachers go on; the classmate holds nobody's lock.
TEST_F(SharedRoster, LockFileWiderThanTheRosterIsReplacedByItsOwner) {
  plantLock(users.teacher1, users.teachers, 0666);
  const ino_t planted = statusOf(lock).st_ino;
  int ready[2];
  ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
  const pid_t classmate = ::fork();
  if (classmate == 0) {
    if (::setgid(users.stranger) != 0 || ::setuid(users.stranger) != 0) ::_exit(1);
    const int fd = ::open(lock.c_str(), O_RDWR);
    const char held = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'h' : 'n';
    (void)!::write(ready[1], &held, 1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  struct Ended {
    pid_t process;
    int pipe;
    ~Ended() {
      ::kill(process, SIGKILL);
      ::waitpid(process, nullptr, 0);
      ::close(pipe);
    }
  } ended{classmate, ready[0]};
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ASSERT_EQ(held, 'h');

  for (uid_t teacher : {users.teacher1, users.teacher2}) {
    StepRun run(dir, users.as(teacher));
    run.type(kLogin + "7\n");
    ASSERT_TRUE(run.waitFor("3.返回 ")) << "waits for the classmate: " << run.pending();
    run.type("1\n新 9 女 109 20000909\n1\n" + kLogout);
    EXPECT_EQ(run.finish(), 0);
  }
  EXPECT_EQ(dir.roster(), kNew + kNew + kR1 + kR2);
  const struct stat now = statusOf(lock);
  EXPECT_NE(now.st_ino, planted) << "a new lock file in its place";
  EXPECT_EQ(now.st_mode & 07777, 0660u);
  EXPECT_EQ(now.st_uid, users.teacher1);
  EXPECT_EQ(now.st_gid, users.teachers);
  std::vector<std::string> hidden;
  for (auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename();
    if (name[0] == '.' && name != ".Student.txt.lock") hidden.push_back(name);
  }
  EXPECT_EQ(hidden, std::vector<std::string>{}) << "no temporary lock file left";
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

// A classmate who may read the roster and write the directory: holds a
// read lock on the holder's mark of the roster (a process's lock, by
// fcntl), and removes the lock file when told, until it is let go.
class MarkLockingClassmate {
 public:
  MarkLockingClassmate(const std::string& roster, const std::string& lock, uid_t classmate) {
    int ready[2];
    int told[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(told, O_CLOEXEC) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      ::close(ready[0]);
      ::close(told[1]);
      if (::setgid(classmate) != 0 || ::setuid(classmate) != 0) ::_exit(1);
      const int fd = ::open(roster.c_str(), O_RDONLY);
      struct flock mark = {};
      mark.l_type = F_RDLCK;
      mark.l_whence = SEEK_SET;
      mark.l_start = static_cast<off_t>(1) << 62;
      mark.l_len = 1;
      const char locked = fd >= 0 && ::fcntl(fd, F_SETLK, &mark) == 0 ? 'r' : 'n';
      (void)!::write(ready[1], &locked, 1);
      for (char order; ::read(told[0], &order, 1) == 1;) {
        const char done = ::unlink(lock.c_str()) == 0 ? 'd' : 'n';
        (void)!::write(ready[1], &done, 1);
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(told[0]);
    answers_ = ready[0];
    orders_ = told[1];
    char locked = 0;
    locked_ = ::read(answers_, &locked, 1) == 1 && locked == 'r';
  }
  ~MarkLockingClassmate() { letGo(); }

  bool locked() const { return locked_; }
  pid_t process() const { return child_; }
  bool removeLockFile() {
    char done = 0;
    return ::write(orders_, "u", 1) == 1 && ::read(answers_, &done, 1) == 1 && done == 'd';
  }
  void letGo() {
    if (child_ <= 0) return;
    ::close(orders_);
    ::close(answers_);
    ::waitpid(child_, nullptr, 0);
    child_ = -1;
  }

 private:
  pid_t child_ = -1;
  int answers_ = -1;
  int orders_ = -1;
  bool locked_ = false;
};

// The classmate's read lock on the mark, and the lock file removed while
// the first teacher holds it: neither teacher goes in while the classmate
// holds the lock, both say whose process it is, then they take turns, and
// every record is kept.
TEST_F(SharedRoster, ReadLockOnTheMarkLetsNoTeacherInAndIsNamed) {
  ::chmod(dir.path().c_str(), 02777);  // the classmate may remove the lock file
  writeRoster(kR1, 0664);
  std::string expected = kR1;
  // Menu 7 keeping the roster asks this once it holds the roster.
  const std::string in = "是否清空原来数据";
  const auto inFront = [](const std::string& name, int number) {
    return "1\n" + name + " " + std::to_string(number) + " 女 109 20000909\n1\n";
  };
  for (int attempt = 0; attempt < 8; ++attempt) {
    SCOPED_TRACE("try " + std::to_string(attempt));
    MarkLockingClassmate classmate(dir.rosterPath(), lock, users.stranger);
    ASSERT_TRUE(classmate.locked());
    const std::string busy =
        "名册正被 qwstranger（进程 " + std::to_string(classmate.process()) + "）占用，请稍候……\n";
    StepRun first(dir, users.as(users.teacher1));
    first.type(kLogin + "7\n");
    ASSERT_TRUE(first.waitFor(busy)) << first.pending();
    ASSERT_TRUE(classmate.removeLockFile());
    StepRun second(dir, users.as(users.teacher2));
    second.type(kLogin + "7\n");
    ASSERT_TRUE(second.waitFor(busy)) << second.pending();
    EXPECT_EQ(first.pending().find(in), std::string::npos) << "nobody is in";
    classmate.letGo();
    // One of them goes in; the other waits for its mark.
    StepRun* holder = nullptr;
    for (int look = 0; look < 10000 && holder == nullptr; ++look) {
      if (first.pending().find(in) != std::string::npos) holder = &first;
      if (second.pending().find(in) != std::string::npos) {
        holder = holder == nullptr ? &second : nullptr;
      }
      if (holder == nullptr) ::usleep(1000);
    }
    ASSERT_NE(holder, nullptr) << "one teacher, and only one, is in";
    StepRun* waiter = holder == &first ? &second : &first;
    const std::string holderName = "a" + std::to_string(attempt);
    const std::string waiterName = "b" + std::to_string(attempt);
    holder->type(inFront(holderName, 100 + attempt));
    ASSERT_TRUE(holder->waitFor(menuScreen()));
    ASSERT_TRUE(waiter->waitFor("3.返回 "));
    waiter->type(inFront(waiterName, 200 + attempt));
    ASSERT_TRUE(waiter->waitFor(menuScreen()));
    first.type(kLogout);
    second.type(kLogout);
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(second.finish(), 0);
    expected = addedRecord(waiterName, 200 + attempt) + addedRecord(holderName, 100 + attempt) +
               expected;
    ASSERT_EQ(dir.roster(), expected);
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
