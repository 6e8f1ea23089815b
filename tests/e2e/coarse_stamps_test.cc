// On a file system that keeps whole seconds (ext4 with 128-byte inodes,
// ext3-era images, FAT on a USB stick), a change of the same size in the
// same second as the teacher's load leaves the roster's size and times as
// the program noted them. The program must then look at the bytes: another
// program's change, and a second teacher's in-place save, each made in the
// second of the teacher's load, are kept by every later save.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <memory>

#include "e2e/class_roster.h"
#include "e2e/class_users.h"
#include "e2e/program_run.h"
#include "e2e/screens.h"
#include "e2e/step_run.h"
#include "e2e/test_mount.h"

namespace qingwu::test {
namespace {

constexpr int kTries = 20;
// Menu 5: 甲's dormitory 101 becomes 555, the same number of bytes.
const std::string kDormOfJia = "5\n2\n1\n0\n4\n555\n1\n1\n";
const std::string kJiaIn555 = "甲\t1\t男\t555\t20000101\n\n";

// Waits until the wall clock is early in a second, so that the steps of a
// try, which take some milliseconds, fall within one second.
void waitForTheStartOfASecond() {
  for (;;) {
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_nsec < 200 * 1000 * 1000) return;
    ::usleep(static_cast<useconds_t>((1000 * 1000 * 1000 - now.tv_nsec) / 1000 + 1000));
  }
}

struct stat statOf(const std::string& path) {
  struct stat info = {};
  ::stat(path.c_str(), &info);
  return info;
}

bool sameStamp(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
         a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Writes `bytes` over the file where it is, as an editor or a script does.
void writeInPlace(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

class WholeSecondStamps : public testing::Test {
 protected:
  void SetUp() override {
    if (!mount_.ready()) GTEST_SKIP() << mount_.why();
    dir_ = std::make_unique<WorkDir>(mount_.path());
  }

  // The teacher at the menu puts a record in front, then saves with menu
  // 6: both saves keep 甲's dormitory as it was changed elsewhere.
  void expectTheLaterSavesKeepTheChange(StepRun& teacher, int attempt) {
    for (const std::string& keys : {kAddInFront, std::string("6\n")}) {
      teacher.type(keys);
      ASSERT_TRUE(teacher.waitFor(menuScreen())) << attempt;
      EXPECT_EQ(dir_->roster(), kNew + kJiaIn555 + kR2) << "try " << attempt << ", " << keys;
    }
  }

  TestMount mount_{TestMount::Kind::kWholeSecondStamps};
  std::unique_ptr<WorkDir> dir_;
};

// Another program changes 甲's dormitory in place, in the second of the
// teacher's view; the teacher then puts a record in front and saves.
TEST_F(WholeSecondStamps, AnotherProgramsChangeInTheSecondOfTheLoadIsKept) {
  const WorkDir& dir = *dir_;
  dir.writeRoster(kR1 + kR2);
  StepRun teacher(dir);
  teacher.type(kLogin);
  ASSERT_TRUE(teacher.waitFor(menuScreen()));
  int inOneSecond = 0;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    waitForTheStartOfASecond();
    writeInPlace(dir.rosterPath(), kR1 + kR2);
    const struct stat written = statOf(dir.rosterPath());
    teacher.type("1\n\n");
    ASSERT_TRUE(teacher.waitFor(menuScreen())) << attempt;
    writeInPlace(dir.rosterPath(), kJiaIn555 + kR2);
    inOneSecond += sameStamp(statOf(dir.rosterPath()), written);
    expectTheLaterSavesKeepTheChange(teacher, attempt);
  }
  teacher.type(kLogout);
  EXPECT_EQ(teacher.finish(), 0);
  EXPECT_GE(inOneSecond, kTries / 2) << "too few tries left the stamps as they were";
  RecordProperty("tries_within_one_second", inOneSecond);
}

// A view of a roster that is not in the saved form rewrites it after the
// table, unless the file changed while the table was shown: a change of
// the same size, in the second of the view's load, is told by the bytes.
TEST_F(WholeSecondStamps, AViewsRewriteLeavesAChangeMadeWhileTheTableWasShown) {
  const WorkDir& dir = *dir_;
  const std::string handMade = "甲 1 男 101 20000101\n乙 2 女 102 20000202\n";
  const std::string changed = "甲 1 男 555 20000101\n乙 2 女 102 20000202\n";
  dir.writeRoster(handMade);
  StepRun teacher(dir);
  teacher.type(kLogin);
  ASSERT_TRUE(teacher.waitFor(menuScreen()));
  int inOneSecond = 0;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    waitForTheStartOfASecond();
    writeInPlace(dir.rosterPath(), handMade + std::string(attempt % 2, '\n'));
    const struct stat written = statOf(dir.rosterPath());
    teacher.type("1\n");
    ASSERT_TRUE(teacher.waitFor(numberedRow(2, recordRow("乙", 2, "女", 102, 20000202)))) << attempt;
    writeInPlace(dir.rosterPath(), changed + std::string(attempt % 2, '\n'));
    inOneSecond += sameStamp(statOf(dir.rosterPath()), written);
    teacher.type("\n");
    ASSERT_TRUE(teacher.waitFor(menuScreen())) << attempt;
    EXPECT_EQ(dir.roster(), changed + std::string(attempt % 2, '\n')) << "try " << attempt;
  }
  teacher.type(kLogout);
  EXPECT_EQ(teacher.finish(), 0);
  EXPECT_GE(inOneSecond, kTries / 2) << "too few tries left the stamps as they were";
}

// Two teachers in a directory that takes no new file, so that each saves
// in place: the second changes 甲's dormitory in the second of the first
// one's view; the first then puts a record in front and saves.
TEST_F(WholeSecondStamps, ASecondTeachersInPlaceSaveInTheSecondOfTheLoadIsKept) {
  std::string why;
  const std::optional<ClassUsers> users = classUsers(&why);
  if (!users) GTEST_SKIP() << why;
  const WorkDir& dir = *dir_;
  ::chmod(dir.path().c_str(), 0755);  // root's: nobody else makes files in it
  const std::string lock = dir.path() + "/.Student.txt.lock";
  std::ofstream(lock).close();
  ::chown(lock.c_str(), 0, users->teachers);
  ::chmod(lock.c_str(), 0660);
  dir.writeRoster(kR1 + kR2);
  ::chown(dir.rosterPath().c_str(), users->teacher1, users->teachers);
  ::chmod(dir.rosterPath().c_str(), 0664);

  StepRun first(dir, users->as(users->teacher1));
  StepRun second(dir, users->as(users->teacher2));
  first.type(kLogin);
  second.type(kLogin);
  ASSERT_TRUE(first.waitFor(menuScreen()));
  ASSERT_TRUE(second.waitFor(menuScreen()));
  int inOneSecond = 0;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    waitForTheStartOfASecond();
    writeInPlace(dir.rosterPath(), kR1 + kR2);
    const struct stat written = statOf(dir.rosterPath());
    first.type("1\n\n");
    ASSERT_TRUE(first.waitFor(menuScreen())) << attempt;
    second.type(kDormOfJia);
    ASSERT_TRUE(second.waitFor(menuScreen())) << attempt;
    ASSERT_EQ(dir.roster(), kJiaIn555 + kR2) << "the second teacher saved in place";
    inOneSecond += sameStamp(statOf(dir.rosterPath()), written);
    expectTheLaterSavesKeepTheChange(first, attempt);
  }
  first.type(kLogout);
  second.type(kLogout);
  EXPECT_EQ(first.finish(), 0);
  EXPECT_EQ(second.finish(), 0);
  EXPECT_GE(inOneSecond, kTries / 2) << "too few tries left the stamps as they were";
  RecordProperty("tries_within_one_second", inOneSecond);
}

}  // namespace
}  // namespace qingwu::test
