#include "roster/roster_file.h"
#include "unit/roster_calls.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/as_user.h"
#include "roster/roster_format.h"
#include "roster/saved_form.h"

#include "common/temporary_directory.h"
#include "unit/unnoticed_change.h"

namespace qingwu {
namespace {

namespace fs = std::filesystem;
using test::kNobody;
using test::runAsNobody;

const std::string kRoster =
    "张三\t12\t男\t3\t-5\n\n李四\t-2147483648\t女\t2147483647\t0\n\n";
const std::string kHandMade = "张三 12 男 3 -5\r\n李四 -2147483648 女 2147483647 0";
const std::string kOther = "王五\t5\t女\t1\t2\n\n";

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

struct stat statOf(const std::string& path) {
  struct stat info = {};
  ::lstat(path.c_str(), &info);
  return info;
}

void addRecord(StudentList& list, const std::string& name, int32_t number) {
  Student* tail = list.head();
  while (tail->next() != nullptr) tail = tail->next();
  list.linkAfter(tail, Student(name, number, "男", 1, 1));
}

class RosterFileTest : public testing::Test {
 protected:
  void SetUp() override { ::chmod(dir_.c_str(), 0755); }
  // A test may have taken its rights away.
  void TearDown() override { ::chmod(made_.path().c_str(), 0700); }

  void write(const std::string& bytes) const { writeFile(path_, bytes); }
  std::string read() const { return readFile(path_); }
  std::string undo() const { return readFile(path_ + "~"); }
  // The directory's files, less the roster's lock file, which stays.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir_)) {
      if (e.path().filename() != ".Student.txt.lock") names.push_back(e.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // A teacher command in short: lock, load, replace the records, save.
  RosterStatus command(RosterFile& roster, const std::function<void(StudentList&)>& change) {
    RosterLock lock;
    RosterStatus status = lockNow(roster, &lock);
    if (!status.ok()) return status;
    StudentList list;
    status = roster.load(lock, list);
    if (!status.ok()) return status;
    change(list);
    return roster.save(lock, list);
  }
  RosterStatus resave(RosterFile& roster) {
    return command(roster, [](StudentList&) {});
  }
  // A second holder in a child process, while `*firstLock` holds the lock:
  // it writes 'w' to `events` before it waits, then the letter that
  // `afterLock` makes of what its lock() returned.
  pid_t startSecondHolder(std::unique_ptr<RosterLock>* firstLock, int events,
                          const std::function<char(RosterFile&, RosterLock&, RosterStatus)>& afterLock) {
    const pid_t child = ::fork();
    if (child == 0) {
      firstLock->reset();  // the copy of the first holder's descriptor would keep its lock
      RosterFile second(path_);
      RosterLock held;
      const RosterStatus status = lockNow(second, &held, [&] { (void)!::write(events, "w", 1); });
      const char done = afterLock(second, held, status);
      (void)!::write(events, &done, 1);
      ::_exit(0);
    }
    return child;
  }

  // The start of a command: the lock, then the roster loaded under it.
  void startCommand(RosterFile& roster, RosterLock* lock, StudentList* list) {
    ASSERT_TRUE(lockNow(roster, lock).ok());
    ASSERT_TRUE(roster.load(*lock, *list).ok());
  }

  test::TemporaryDirectory made_{"qingwu-roster"};
  std::string dir_ = made_.path();
  std::string path_ = dir_ + "/Student.txt";
};

TEST_F(RosterFileTest, EnsureCreatesAMissingRosterAtZeroBytes) {
  RosterFile roster(path_);
  EXPECT_TRUE(ensureNow(roster).ok());
  EXPECT_TRUE(fs::is_regular_file(path_));
  EXPECT_EQ(fs::file_size(path_), 0u);
}

TEST_F(RosterFileTest, EnsureLeavesWhateverExistsAlone) {
  RosterFile roster(path_);
  write("not even a roster");
  EXPECT_TRUE(ensureNow(roster).ok());
  EXPECT_EQ(read(), "not even a roster");
  fs::remove(path_);
  fs::create_directory(path_);
  EXPECT_TRUE(ensureNow(roster).ok());
  EXPECT_TRUE(fs::is_directory(path_));
}

TEST_F(RosterFileTest, LockCreatesAMissingRoster) {
  RosterFile roster(path_);
  EXPECT_TRUE(resave(roster).ok());
  EXPECT_EQ(read(), "");
}

TEST_F(RosterFileTest, SavedFormReadsBackTheSameByteForByte) {
  write(kRoster);
  RosterFile roster(path_);
  ASSERT_TRUE(resave(roster).ok());
  EXPECT_EQ(read(), kRoster);
  EXPECT_EQ(entries(), std::vector<std::string>{"Student.txt"});
}

TEST_F(RosterFileTest, UnchangedRosterIsNotWritten) {
  write(kRoster);
  const struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path_.c_str(), past, 0), 0);
  const struct stat before = statOf(path_);
  RosterFile roster(path_);
  ASSERT_TRUE(resave(roster).ok());
  const struct stat after = statOf(path_);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(entries(), std::vector<std::string>{"Student.txt"}) << "no undo file";
}

// The file changed in place by another program after the load, while the
// list did not: the bytes are compared, and the list's form is written.
TEST_F(RosterFileTest, FileChangedInPlaceAfterTheLoadIsComparedAfterAll) {
  write(kRoster);
  RosterFile roster(path_);
  RosterLock lock;
  StudentList list;
  startCommand(roster, &lock, &list);
  std::ofstream(path_, std::ios::app) << "王五\t5\t女\t1\t2\n\n";
  ASSERT_TRUE(roster.save(lock, list).ok());
  EXPECT_EQ(read(), kRoster);
}

// Another program changes the file in place after the load, keeping its
// length and putting its modification time back; the list did not change.
// The save must notice and write the list's form again, whether the load
// came in the same tick of the clock as the file's last change (the note is
// not trusted) or later (the change time tells).
TEST_F(RosterFileTest, SameLengthChangeOnDiskAfterTheLoadIsNoticed) {
  for (const bool settled : {false, true}) {
    write(kRoster);
    if (settled) test::waitUntilSettled(path_);
    RosterFile roster(path_);
    RosterLock lock;
    StudentList list;
    startCommand(roster, &lock, &list);
    const struct stat loaded = statOf(path_);
    ASSERT_TRUE(test::changeByteUnnoticed(path_, 0, 'X'));
    ASSERT_EQ(statOf(path_).st_size, loaded.st_size);
    ASSERT_TRUE(roster.save(lock, list).ok());
    EXPECT_EQ(read(), kRoster) << (settled ? "settled" : "in the same tick");
  }
}

using test::waitUntilSettled;

// The run's list between commands: kept, not read again, while it and the
// file are as they were at the last load or save; read again otherwise. A
// list that is read again gets a new generation, one that is kept does not.
TEST_F(RosterFileTest, ListIsKeptBetweenCommandsOnlyWhileItAndTheFileAreUnchanged) {
  write(kRoster);
  waitUntilSettled(path_);
  RosterFile roster(path_);
  StudentList& list = roster.records();
  ASSERT_TRUE(loadNow(roster, list).ok());
  const uint64_t loaded = list.generation();
  {
    RosterLock lock;
    ASSERT_TRUE(lockNow(roster, &lock).ok());
    ASSERT_TRUE(roster.load(lock, list).ok());
    EXPECT_EQ(list.generation(), loaded) << "kept under the lock";
  }
  ASSERT_TRUE(loadNow(roster, list).ok());
  EXPECT_EQ(list.generation(), loaded) << "kept without it";

  // Changed in memory and not saved: the file's records come back.
  list.set(list.first(), Field::kDorm, 999);
  ASSERT_TRUE(loadNow(roster, list).ok());
  EXPECT_NE(list.first()->dorm(), 999);
  EXPECT_EQ(SavedForm::of(list), kRoster);

  // Changed on disk, same length, modification time put back.
  waitUntilSettled(path_);
  ASSERT_TRUE(loadNow(roster, list).ok());
  const uint64_t again = list.generation();
  std::string changed = kRoster;
  changed[0] = 'X';
  ASSERT_TRUE(test::changeByteUnnoticed(path_, 0, changed[0]));
  ASSERT_TRUE(loadNow(roster, list).ok());
  EXPECT_NE(list.generation(), again);
  EXPECT_EQ(SavedForm::of(list), changed);
}

// A load in the same tick of the coarse clock as the file's last change
// cannot trust the file's times (a change in that tick could keep them):
// the next load keeps the list only where the file's bytes are still what
// was read, and reads the records again after a change that kept the
// file's length and modification time.
TEST_F(RosterFileTest, ListLoadedInTheTickOfTheLastChangeIsConfirmedByTheBytes) {
  for (const bool change : {false, true}) {
    RosterFile roster(path_);
    StudentList& list = roster.records();
    bool racy = false;
    for (int attempt = 0; attempt < 1000 && !racy; ++attempt) {
      write(kRoster);
      const struct timespec clock = KnownContent::clockNow();
      ASSERT_TRUE(loadNow(roster, list).ok());
      const struct timespec changed = statOf(path_).st_ctim;
      racy = !(changed.tv_sec < clock.tv_sec ||
               (changed.tv_sec == clock.tv_sec && changed.tv_nsec < clock.tv_nsec));
    }
    if (!racy) GTEST_SKIP() << "the clock never stayed in one tick for a write and a load";
    const uint64_t loaded = list.generation();
    std::string now = kRoster;
    if (change) {
      now[0] = 'X';
      ASSERT_TRUE(test::changeByteUnnoticed(path_, 0, now[0]));
    }
    ASSERT_TRUE(loadNow(roster, list).ok());
    if (change) {
      EXPECT_NE(list.generation(), loaded) << "read again";
    } else {
      EXPECT_EQ(list.generation(), loaded) << "kept: the bytes confirm it";
    }
    EXPECT_EQ(SavedForm::of(list), now);
  }
}

TEST_F(RosterFileTest, HandMadeRosterIsRewrittenAndKeptAsTheUndoFile) {
  write(kHandMade);
  const ino_t old = statOf(path_).st_ino;
  RosterFile roster(path_);
  ASSERT_TRUE(resave(roster).ok());
  EXPECT_EQ(read(), kRoster);
  EXPECT_EQ(undo(), kHandMade);
  EXPECT_EQ(statOf(path_ + "~").st_ino, old) << "a hard link, not a copy";

  // Later changes of the same run keep the roster as the run found it.
  ASSERT_TRUE(command(roster, [](StudentList& list) { addRecord(list, "王五", 5); }).ok());
  EXPECT_EQ(undo(), kHandMade);
  EXPECT_EQ(entries(), (std::vector<std::string>{"Student.txt", "Student.txt~"}));

  // The next run's first change replaces the undo file.
  const std::string second = read();
  RosterFile nextRun(path_);
  ASSERT_TRUE(command(nextRun, [](StudentList& list) { list.deleteAfter(list.head()); }).ok());
  EXPECT_EQ(undo(), second);
}

TEST_F(RosterFileTest, SavingAnEmptyListWritesZeroBytes) {
  write(kRoster);
  RosterFile roster(path_);
  ASSERT_TRUE(command(roster, [](StudentList& list) {
                while (!list.empty()) list.deleteAfter(list.head());
              }).ok());
  EXPECT_EQ(read(), "");
  EXPECT_EQ(undo(), kRoster);
}

TEST_F(RosterFileTest, MissingRosterCannotBeLoaded) {
  RosterFile roster(path_);
  StudentList list;
  EXPECT_EQ(loadNow(roster, list).kind, RosterStatus::kOpenFailed);
}

TEST_F(RosterFileTest, DirectoryInItsPlaceCanBeNeitherLoadedNorLocked) {
  fs::create_directory(path_);
  RosterFile roster(path_);
  StudentList list;
  EXPECT_EQ(loadNow(roster, list).kind, RosterStatus::kOpenFailed);
  RosterLock lock;
  EXPECT_EQ(lockNow(roster, &lock).kind, RosterStatus::kOpenFailed);
  EXPECT_TRUE(fs::is_directory(path_));
}

TEST_F(RosterFileTest, SaveKeepsThePermissionBits) {
  write(kHandMade);
  ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
  RosterFile roster(path_);
  ASSERT_TRUE(resave(roster).ok());
  EXPECT_EQ(statOf(path_).st_mode & 07777, 0640u);
}

TEST_F(RosterFileTest, SaveKeepsTheOwnerWhenRootSaves) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  write(kHandMade);
  ASSERT_EQ(::chown(path_.c_str(), kNobody, test::kNoGroup), 0);
  RosterFile roster(path_);
  ASSERT_TRUE(resave(roster).ok());
  EXPECT_EQ(statOf(path_).st_uid, kNobody);
  EXPECT_EQ(statOf(path_).st_gid, test::kNoGroup);
}

// A class directory: the teacher (uid 1) owns the roster, the class group
// may write it, and a member of the group (nobody) saves it.
TEST_F(RosterFileTest, MemberWhoCannotKeepTheOwnerKeepsTheGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up the owner and the group";
  constexpr uid_t kTeacher = 1;
  constexpr gid_t kClass = 4242;
  write(kHandMade);
  ASSERT_EQ(::chown(dir_.c_str(), 0, kClass), 0);
  ASSERT_EQ(::chmod(dir_.c_str(), 0775), 0);
  ASSERT_EQ(::chown(path_.c_str(), kTeacher, kClass), 0);
  ASSERT_EQ(::chmod(path_.c_str(), 0664), 0);
  auto saveAs = [&](uid_t user) {
    return test::runAsUser(user, user == kNobody ? test::kNoGroup : user, {kClass}, [&] {
      RosterFile roster(path_);
      return static_cast<int>(
          command(roster, [](StudentList& list) { addRecord(list, "王五", 5); }).kind);
    });
  };
  EXPECT_EQ(saveAs(kNobody), RosterStatus::kOk);
  EXPECT_EQ(statOf(path_).st_uid, kNobody);
  EXPECT_EQ(statOf(path_).st_gid, kClass);
  EXPECT_EQ(statOf(path_).st_mode & 07777, 0664u);
  EXPECT_EQ(saveAs(kTeacher), RosterStatus::kOk) << "the teacher can still save";
}

TEST_F(RosterFileTest, OwnSymbolicLinkIsFollowedAndSurvives) {
  const std::string target = dir_ + "/real.txt";
  writeFile(target, kHandMade);
  fs::create_symlink("real.txt", path_);
  RosterFile roster(path_);
  ASSERT_TRUE(resave(roster).ok());
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(readFile(target), kRoster);
  EXPECT_EQ(readFile(target + "~"), kHandMade) << "the undo file lies beside the target";
}

TEST_F(RosterFileTest, OwnLinkToAMissingFileCreatesItsTarget) {
  fs::create_symlink("real.txt", path_);
  RosterFile roster(path_);
  ASSERT_TRUE(ensureNow(roster).ok());
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_TRUE(fs::is_regular_file(dir_ + "/real.txt"));
  fs::remove(dir_ + "/real.txt");
  ASSERT_TRUE(command(roster, [](StudentList& list) { addRecord(list, "甲", 1); }).ok());
  EXPECT_EQ(readFile(dir_ + "/real.txt"), "甲\t1\t男\t1\t1\n\n");
}

// Someone else who may write the directory puts a link to the teacher's
// shell start-up file in the roster's place: nothing reads or writes it.
TEST_F(RosterFileTest, LinkOfAnotherUserIsNeitherReadNorWritten) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a link of another user";
  const std::string target = dir_ + "/bashrc";
  writeFile(target, "alias ls='ls -F'\n");
  fs::create_symlink("bashrc", path_);
  ASSERT_EQ(::lchown(path_.c_str(), 12345, 12345), 0);
  fs::create_symlink("missing", dir_ + "/dangling");
  ASSERT_EQ(::lchown((dir_ + "/dangling").c_str(), 12345, 12345), 0);

  RosterFile roster(path_);
  StudentList list;
  EXPECT_EQ(loadNow(roster, list).kind, RosterStatus::kOpenFailed);
  RosterLock lock;
  EXPECT_EQ(lockNow(roster, &lock).kind, RosterStatus::kOpenFailed);
  EXPECT_EQ(readFile(target), "alias ls='ls -F'\n");
  RosterFile dangling(dir_ + "/dangling");
  EXPECT_TRUE(ensureNow(dangling).ok());
  EXPECT_EQ(lockNow(dangling, &lock).kind, RosterStatus::kOpenFailed);
  EXPECT_FALSE(fs::exists(dir_ + "/missing"));
}

// The user's own link leads to a link of someone else's, which leads to the
// teacher's shell start-up file: a later link of the chain counts as much as
// the first, and nothing reads or writes the file at its end.
TEST_F(RosterFileTest, ChainWhoseLaterLinkIsAnotherUsersIsRefusedAsOneForeignLink) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a link of another user";
  const std::string target = dir_ + "/bashrc";
  writeFile(target, "alias ls='ls -F'\n");
  fs::create_symlink("bashrc", dir_ + "/planted");
  ASSERT_EQ(::lchown((dir_ + "/planted").c_str(), 12345, 12345), 0);
  fs::create_symlink("planted", path_);  // the user's own (root's) link first

  RosterFile roster(path_);
  StudentList list;
  EXPECT_EQ(loadNow(roster, list).kind, RosterStatus::kOpenFailed);
  RosterLock lock;
  EXPECT_EQ(lockNow(roster, &lock).kind, RosterStatus::kOpenFailed);
  EXPECT_FALSE(lock.held());
  EXPECT_EQ(readFile(target), "alias ls='ls -F'\n");
  EXPECT_TRUE(fs::is_symlink(path_));
}

TEST_F(RosterFileTest, RootsLinkIsFollowedForAnyUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to own the link";
  writeFile(dir_ + "/real.txt", kRoster);
  ASSERT_EQ(::chown((dir_ + "/real.txt").c_str(), kNobody, test::kNoGroup), 0);
  fs::create_symlink("real.txt", path_);
  EXPECT_EQ(runAsNobody([&] {
              RosterFile roster(path_);
              StudentList list;
              return static_cast<int>(loadNow(roster, list).kind);
            }),
            RosterStatus::kOk);
}

TEST_F(RosterFileTest, RosterReplacedDuringACommandIsNotOverwritten) {
  write(kRoster);
  RosterFile roster(path_);
  RosterLock lock;
  StudentList list;
  startCommand(roster, &lock, &list);
  writeFile(dir_ + "/other", kOther);
  fs::rename(dir_ + "/other", path_);
  EXPECT_TRUE(roster.save(lock, list).ok()) << "nothing to save: nothing is lost";
  addRecord(list, "甲", 1);
  EXPECT_EQ(roster.save(lock, list).kind, RosterStatus::kChangedElsewhere);
  EXPECT_EQ(read(), kOther);
}

TEST_F(RosterFileTest, LinkSwappedInDuringACommandIsNotFollowed) {
  write(kRoster);
  const std::string target = dir_ + "/bashrc";
  writeFile(target, "alias ls='ls -F'\n");
  RosterFile roster(path_);
  RosterLock lock;
  StudentList list;
  startCommand(roster, &lock, &list);
  fs::remove(path_);
  fs::create_symlink("bashrc", path_);
  addRecord(list, "甲", 1);
  EXPECT_EQ(roster.save(lock, list).kind, RosterStatus::kChangedElsewhere);
  EXPECT_EQ(readFile(target), "alias ls='ls -F'\n");
}

// The old roster stays whole when the new one cannot be written: the save
// runs in a child whose file-size limit is smaller than the new roster.
TEST_F(RosterFileTest, FailedWriteLeavesTheOldRosterAndNoTemporaryFile) {
  write(kRoster);
  pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    RosterFile roster(path_);
    ::_exit(command(roster, [](StudentList& list) {
              for (int i = 0; i < 100; ++i) addRecord(list, "某某", i);
            }).kind);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), RosterStatus::kWriteFailed);
  EXPECT_EQ(read(), kRoster);
  EXPECT_EQ(entries(), std::vector<std::string>{"Student.txt"});
}

// A first save that failed changed nothing: the run's next save, the first
// that changes the file, keeps the roster as the run found it.
TEST_F(RosterFileTest, SaveAfterAFailedOneStillKeepsTheUndoFile) {
  write(kRoster);
  pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {100, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    RosterFile roster(path_);
    const auto grow = [](StudentList& list) {
      for (int i = 0; i < 100; ++i) addRecord(list, "某某", i);
    };
    if (command(roster, grow).kind != RosterStatus::kWriteFailed) ::_exit(1);
    limit.rlim_cur = RLIM_INFINITY;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    if (!command(roster, grow).ok()) ::_exit(2);
    ::_exit(roster.notices().undoMissed.empty() ? 0 : 3);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(read(), kRoster);
  EXPECT_EQ(undo(), kRoster);
}

// Root may write anywhere, so the permission cases run as user nobody, who
// owns the roster; `dirMode` decides whether the directory takes new files.
class RosterFileAsUser : public RosterFileTest {
 protected:
  int saveAsNobody(mode_t fileMode, mode_t dirMode, long sizeLimit,
                   const std::function<void(StudentList&)>& change) {
    if (::geteuid() == 0) {
      EXPECT_EQ(::chown(dir_.c_str(), kNobody, test::kNoGroup), 0);
      EXPECT_EQ(::chown(path_.c_str(), kNobody, test::kNoGroup), 0);
    }
    ::chmod(path_.c_str(), fileMode);
    ::chmod(dir_.c_str(), dirMode);
    int result = runAsNobody([&] {
      if (sizeLimit > 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {static_cast<rlim_t>(sizeLimit), static_cast<rlim_t>(sizeLimit)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      RosterFile roster(path_);
      return static_cast<int>(command(roster, change).kind);
    });
    ::chmod(dir_.c_str(), 0755);
    return result;
  }
};

void clear(StudentList& list) {
  while (!list.empty()) list.deleteAfter(list.head());
}

void grow(StudentList& list) {
  for (int i = 0; i < 400; ++i) addRecord(list, "某某某某", i);  // past a page
}

TEST_F(RosterFileAsUser, DirectoryThatTakesNoNewFileIsRewrittenInPlace) {
  write(kRoster);
  const ino_t old = statOf(path_).st_ino;
  EXPECT_EQ(saveAsNobody(0644, 0555, 0, clear), RosterStatus::kOk);
  EXPECT_EQ(read(), "");
  EXPECT_EQ(statOf(path_).st_ino, old);
  write(kHandMade);
  EXPECT_EQ(saveAsNobody(0644, 0555, 0, grow), RosterStatus::kOk);
  EXPECT_EQ(read().substr(0, kRoster.size()), kRoster);
  EXPECT_EQ(entries(), std::vector<std::string>{"Student.txt"}) << "no undo file in place";
}

TEST_F(RosterFileAsUser, InPlaceRewriteBeyondTheSizeLimitKeepsTheOldBytes) {
  write(kHandMade);
  EXPECT_EQ(saveAsNobody(0644, 0555, 200, grow), RosterStatus::kWriteFailed);
  EXPECT_EQ(read(), kHandMade);
  // Even a limit below the old length, where the new content is shorter.
  write(kHandMade + "\n" + kHandMade);
  EXPECT_EQ(saveAsNobody(0644, 0555, 40, [](StudentList& list) {
              list.deleteAfter(list.head());
            }),
            RosterStatus::kWriteFailed);
  EXPECT_EQ(read(), kHandMade + "\n" + kHandMade);
}

// Only writers lock: one who may not write the roster is refused before any
// lock file is made, and the roster is left as it is. (That a reader's
// unchanged save needs no write right is seen through menu 6, end to end.)
TEST_F(RosterFileAsUser, ReadOnlyRosterIsLeftUntouched) {
  write(kRoster);
  EXPECT_EQ(saveAsNobody(0444, 0755, 0, clear), RosterStatus::kReadOnly);
  EXPECT_EQ(read(), kRoster);
  EXPECT_EQ(entries(), std::vector<std::string>{"Student.txt"}) << "no lock file";
}

TEST_F(RosterFileAsUser, UnchangedReadOnlyRosterTakesNoLock) {
  write(kRoster);
  EXPECT_EQ(saveAsNobody(0444, 0555, 0, [](StudentList&) {}), RosterStatus::kReadOnly);
  EXPECT_EQ(read(), kRoster);
}

// A tmpfs too small for the new roster: the rewrite in place fails before it
// overwrites anything.
TEST_F(RosterFileAsUser, InPlaceRewriteOnAFullFileSystemKeepsTheOldBytes) {
  const std::string mountPoint = dir_ + "/small";
  fs::create_directory(mountPoint);
  if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
  }
  const std::string saved = dir_;
  dir_ = mountPoint;
  path_ = mountPoint + "/Student.txt";
  write(kHandMade);
  {
    std::ofstream filler(mountPoint + "/filler", std::ios::binary);
    const std::string chunk(1024, 'x');
    while (filler.write(chunk.data(), chunk.size())) {
    }
  }
  const int result = saveAsNobody(0644, 0555, 0, grow);
  const std::string after = read();
  dir_ = saved;
  ::umount(mountPoint.c_str());
  EXPECT_EQ(result, RosterStatus::kWriteFailed);
  EXPECT_EQ(after, kHandMade);
}

// A lock that fails once it was taken (the roster became a directory while
// the second holder waited) leaves no holder's line behind: a later waiter
// is not told of somebody who holds nothing.
TEST_F(RosterFileTest, LockThatFailsAfterTheWaitLeavesNoHolderLine) {
  write(kRoster);
  RosterFile first(path_);
  auto lock = std::make_unique<RosterLock>();
  ASSERT_TRUE(lockNow(first, lock.get()).ok());

  int events[2];
  ASSERT_EQ(::pipe(events), 0);
  const pid_t child = startSecondHolder(&lock, events[1], [](RosterFile&, RosterLock&, RosterStatus status) {
    return status.kind == RosterStatus::kOpenFailed ? 'f' : 'x';
  });
  ::close(events[1]);
  char event = 0;
  ASSERT_EQ(::read(events[0], &event, 1), 1);
  EXPECT_EQ(event, 'w');
  fs::remove(path_);
  fs::create_directory(path_);
  lock.reset();
  ASSERT_EQ(::read(events[0], &event, 1), 1);
  EXPECT_EQ(event, 'f');
  ::close(events[0]);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(readFile(dir_ + "/.Student.txt.lock"), "");
}

// Two holders in two processes: the second says that it waits, and gets the
// lock on the file that the first saved once the first lets go.
TEST_F(RosterFileTest, SecondHolderWaitsAndThenHoldsTheSavedFile) {
  write(kRoster);
  RosterFile first(path_);
  auto lock = std::make_unique<RosterLock>();
  ASSERT_TRUE(lockNow(first, lock.get()).ok());

  int events[2];
  ASSERT_EQ(::pipe(events), 0);
  const pid_t child =
      startSecondHolder(&lock, events[1], [](RosterFile& second, RosterLock& held, RosterStatus status) {
        StudentList list;
        if (status.ok()) status = second.load(held, list);
        return status.ok() && list.first() != nullptr && list.first()->name() == "王五" ? 'l' : 'x';
      });
  ::close(events[1]);
  char event = 0;
  ASSERT_EQ(::read(events[0], &event, 1), 1);
  EXPECT_EQ(event, 'w');
  struct pollfd pending = {events[0], POLLIN, 0};
  EXPECT_EQ(::poll(&pending, 1, 0), 0) << "still waiting while the first holds the lock";

  StudentList list;
  addRecord(list, "王五", 5);
  ASSERT_TRUE(first.save(*lock, list).ok());
  lock.reset();
  ASSERT_EQ(::read(events[0], &event, 1), 1);
  EXPECT_EQ(event, 'l');
  ::close(events[0]);
  ::waitpid(child, nullptr, 0);
}

// Someone who may only read the roster holds a read lock on the holder's
// mark (a process's lock): a writer does not go in without the mark. It
// waits, hears which process holds it, and may give the wait up; once the
// lock goes, it takes the roster.
TEST_F(RosterFileTest, ReadLockOnTheMarkIsWaitedForNamedAndCanBeGivenUp) {
  write(kRoster);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t reader = ::fork();
  if (reader == 0) {
    const int fd = ::open(path_.c_str(), O_RDONLY);
    struct flock mark = {};
    mark.l_type = F_RDLCK;
    mark.l_whence = SEEK_SET;
    mark.l_start = static_cast<off_t>(1) << 62;
    mark.l_len = 1;
    const char locked = ::fcntl(fd, F_SETLK, &mark) == 0 ? 'r' : 'n';
    (void)!::write(ready[1], &locked, 1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char locked = 0;
  ASSERT_EQ(::read(ready[0], &locked, 1), 1);
  ASSERT_EQ(locked, 'r');

  struct GivingUp : LockWaiter {
    LockHolder heard;
    int asked = 0;
    void waiting(const LockHolder& holder) override { heard = holder; }
    bool canGiveUp() const override { return true; }
    bool gaveUp() override { return ++asked == 3; }
  } waiter;
  RosterFile roster(path_);
  RosterLock lock;
  EXPECT_EQ(lockNow(roster, &lock, waiter).kind, RosterStatus::kGaveUp);
  EXPECT_FALSE(lock.held());
  EXPECT_EQ(waiter.heard.process, reader);
  EXPECT_EQ(waiter.heard.name, loginName(::geteuid()));
  EXPECT_EQ(waiter.asked, 3);

  ::kill(reader, SIGKILL);
  ::waitpid(reader, nullptr, 0);
  ::close(ready[0]);
  EXPECT_TRUE(lockNow(roster, &lock, waiter).ok());
  EXPECT_TRUE(lock.held());
}

// A save killed in its middle may leave its temporary file, the undo link's
// or the lock file's: the next lock removes all three, each listing from the
// directory's start (the listings share one offset).
TEST_F(RosterFileTest, WhatKilledSavesLeftIsRemovedUnderTheLock) {
  write(kRoster);
  const std::vector<std::string> left = {".Student.txt.Ab3dE9", ".Student.txt~.x0Yz12",
                                         "..Student.txt.lock.Qq9Rr8"};
  ASSERT_EQ(::link(path_.c_str(), (dir_ + "/" + left[1]).c_str()), 0);
  writeFile(dir_ + "/" + left[0], kOther);
  writeFile(dir_ + "/" + left[2], "");
  RosterFile roster(path_);
  RosterLock lock;
  ASSERT_TRUE(lockNow(roster, &lock).ok());
  for (const std::string& name : left) EXPECT_FALSE(fs::exists(dir_ + "/" + name)) << name;
  EXPECT_EQ(read(), kRoster);
}

}  // namespace
}  // namespace qingwu
