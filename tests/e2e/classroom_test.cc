// A class directory with the people of a real classroom, each a Unix user:
// two teachers of one group, a student who may only read the roster, and a
// stranger who tries things. Nobody who may only read can block, tear or
// take over the roster.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "e2e/class_directory.h"
#include "e2e/class_users.h"
#include "e2e/mid_save.h"
#include "e2e/class_roster.h"
#include "e2e/program_run.h"
#include "e2e/screens.h"
#include "e2e/step_run.h"
#include "roster/lock_file.h"

namespace qingwu::test {
namespace {

namespace fs = std::filesystem;

// The first record as a hand-made roster holds it: a save rewrites it.
const std::string kHandMadeR1 = "甲 1 男 101 20000101\n";

mode_t modeOf(const std::string& path) {
  struct stat info = {};
  ::lstat(path.c_str(), &info);
  return info.st_mode & 07777;
}

uid_t ownerOf(const std::string& path) {
  struct stat info = {};
  ::lstat(path.c_str(), &info);
  return info.st_uid;
}

// Hidden names beside the roster other than its lock file: what a save left.
std::vector<std::string> leftovers(const WorkDir& dir) {
  std::vector<std::string> found;
  for (auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename();
    if (name[0] == '.' && name != ".Student.txt.lock") found.push_back(name);
  }
  return found;
}

// The teachers' class directory; the roster is the first teacher's,
// writable by the group, readable by all.
using Classroom = ClassDirectory;

// The student takes flock on the roster and on every file of the directory
// it can open, and keeps them: the teachers' commands do not wait.
TEST_F(Classroom, StudentWhoMayOnlyReadCannotStopATeacher) {
  ASSERT_EQ(runProgram(dir, kLogin + "1\n\n" + kLogout, users.as(users.teacher1)).status, 0);
  ASSERT_TRUE(fs::exists(dir.path() + "/.Student.txt.lock"));
  EXPECT_EQ(modeOf(dir.path() + "/.Student.txt.lock"), 0660u) << "for a roster of mode 0664";

  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t student = ::fork();
  if (student == 0) {
    ::close(ready[0]);
    if (::setgid(users.student) != 0 || ::setuid(users.student) != 0) ::_exit(1);
    int locked = 0;
    for (auto& entry : fs::directory_iterator(dir.path())) {
      const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NONBLOCK);
      if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ++locked;
    }
    const char count = static_cast<char>(locked);
    (void)!::write(ready[1], &count, 1);
    ::pause();
    ::_exit(0);
  }
  // A student that could not start ends the pipe: the read ends too.
  ::close(ready[1]);
  char locked = 0;
  ASSERT_EQ(::read(ready[0], &locked, 1), 1) << "the student's process failed";
  ::close(ready[0]);
  EXPECT_GE(locked, 1) << "the student holds the roster itself";
  const RunResult teacher = runProgram(dir, kLogin + kAddInFront + kLogout, users.as(users.teacher2));
  ::kill(student, SIGKILL);
  ::waitpid(student, nullptr, 0);
  EXPECT_EQ(teacher.status, 0);
  EXPECT_EQ(teacher.out.find("名册正被"), std::string::npos) << "the teacher did not wait";
  EXPECT_EQ(dir.roster(), kNew + kR1 + kR2);
}

// Two rounds: after the second teacher's save the roster is that teacher's
// file, and both still take turns on the same lock.
TEST_F(Classroom, TeachersTakeTurnsAndTheWaitNamesTheOther) {
  for (int round = 0; round < 2; ++round) {
    const uid_t holder = round == 0 ? users.teacher1 : users.teacher2;
    const uid_t waiter = round == 0 ? users.teacher2 : users.teacher1;
    StepRun a(dir, users.as(holder));
    StepRun b(dir, users.as(waiter));
    a.type(kLogin + "7\n1\n");
    ASSERT_TRUE(a.waitFor("请输入姓名："));
    b.type(kLogin);
    ASSERT_TRUE(b.waitFor(menuScreen()));
    b.type("1\n");
    const std::string line = waitLineFor(dir.path());
    EXPECT_EQ(line.find("名册正被 " + loginName(holder) + " 使用（"), 0u) << line;
    ASSERT_TRUE(b.waitFor(kClear + line)) << "round " << round;
    a.type("新 9 女 109 20000909\n1\n");
    ASSERT_TRUE(a.waitFor(menuScreen()));
    // The table of what the holder saved: 乙 last, behind the new records.
    ASSERT_TRUE(b.waitFor(numberedRow(round == 0 ? 3 : 5, recordRow("乙", 2, "女", 102, 20000202))));
    b.type("\n" + kLogout);
    a.type(kLogout);
    EXPECT_EQ(a.finish(), 0);
    EXPECT_EQ(b.finish(), 0);
    if (round == 0) {
      // The second teacher changes the roster: the new file is theirs.
      ASSERT_EQ(runProgram(dir, kLogin + kAddInFront + kLogout, users.as(users.teacher2)).status, 0);
      EXPECT_EQ(ownerOf(dir.rosterPath()), users.teacher2);
    }
  }
  EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
}

// A lock file that the stranger planted before the teachers' first command
// is left alone, and the command says whose it is.
TEST_F(Classroom, PlantedLockFileIsRefusedByName) {
  const std::string lock = dir.path() + "/.Student.txt.lock";
  std::ofstream(lock).close();
  ::chown(lock.c_str(), users.stranger, users.stranger);
  ::chmod(lock.c_str(), 0666);
  const RunResult result = runProgram(dir, kLogin + kAddInFront + kLogout, users.as(users.teacher1));
  EXPECT_NE(result.out.find("锁文件 .Student.txt.lock 属于 qwstranger，名册没有改动\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(dir.roster(), kR1 + kR2);
  EXPECT_EQ(ownerOf(lock), users.stranger);
}

// In a sticky directory the second teacher may not rename over the first
// one's roster: the save rewrites it in place and leaves nothing hidden.
TEST_F(Classroom, SecondTeacherSavesInAStickyDirectory) {
  for (mode_t sticky : {01777, 03777}) {
    ::chmod(dir.path().c_str(), sticky);
    ::chown(dir.path().c_str(), 0, 0);
    const RunResult result = runProgram(dir, kLogin + kAddInFront + kLogout, users.as(users.teacher2));
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(result.out.find("文件写入失败"), std::string::npos) << result.out;
    EXPECT_EQ(dir.roster(), kNew + kR1 + kR2);
    EXPECT_NE(result.out.find("注意：没能保留撤销文件 Student.txt~\n"), std::string::npos)
        << "the rewrite in place keeps no undo file, and says so";
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
    dir.writeRoster(kR1 + kR2);
  }
}

// A class directory that the second teacher may enter but not list: with
// the right to make files in it (0730) the save renames a new roster in and
// keeps the undo file, the directory's sync left out; without it (0711)
// the roster is rewritten in place, which is said.
TEST_F(Classroom, DirectoryThatMayBeEnteredButNotReadStillSaves) {
  struct Case {
    mode_t mode;
    bool undoKept;
  };
  for (const Case& c : {Case{0730, true}, Case{0711, false}}) {
    SCOPED_TRACE(c.mode);
    ::chmod(dir.path().c_str(), 0775);
    fs::remove(dir.path() + "/Student.txt~");
    dir.writeRoster(kR1 + kR2);
    ::chmod(dir.path().c_str(), c.mode);
    const RunResult result = runProgram(dir, kLogin + kAddInFront + kLogout, users.as(users.teacher2));
    ::chmod(dir.path().c_str(), 0775);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.out.find("失败"), std::string::npos) << result.out;
    EXPECT_EQ(dir.roster(), kNew + kR1 + kR2);
    EXPECT_EQ(fs::exists(dir.path() + "/Student.txt~"), c.undoKept);
    EXPECT_EQ(result.out.find("注意：没能保留撤销文件 Student.txt~\n") != std::string::npos, !c.undoKept)
        << result.out;
    if (c.undoKept) EXPECT_EQ(readFile(dir.path() + "/Student.txt~"), kR1 + kR2);
  }
}

// A save killed in the middle (held there by a shim, so the kill always
// lands in it) leaves its temporary file; the next command of the same
// teacher removes it.
TEST_F(Classroom, NextCommandRemovesWhatAKilledSaveLeft) {
  ::chmod(dir.path().c_str(), 01777);
  writeRoster(kHandMadeR1, 0664);
  const MidSave save = startUntilASaveBegins(dir, kLogin + "6\n" + kLogout,
                                             holdSave(dir, users.as(users.teacher1)));
  ASSERT_TRUE(save) << save.failure;
  const pid_t child = save.program;
  const std::string& temporary = save.temporary;
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ASSERT_TRUE(fs::exists(dir.path() + "/" + temporary)) << "the kill came in the save";
  EXPECT_EQ(dir.roster(), kHandMadeR1) << "the roster as it was";
  ASSERT_EQ(runProgram(dir, kLogin + "1\n\n" + kLogout, users.as(users.teacher1)).status, 0);
  EXPECT_FALSE(fs::exists(dir.path() + "/" + temporary));
  EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
}

// The stranger plants the roster, writable by all, before the teacher's
// first save: afterwards it is the teacher's and nobody else may write it.
TEST_F(Classroom, PlantedRosterIsTakenOver) {
  ::chmod(dir.path().c_str(), 0777);
  fs::remove(dir.rosterPath());
  dir.writeRoster(kR1);
  ::chown(dir.rosterPath().c_str(), users.stranger, users.stranger);
  ::chmod(dir.rosterPath().c_str(), 06777);
  ASSERT_EQ(runProgram(dir, kLogin + kAddInFront + kLogout, users.as(users.teacher1)).status, 0);
  EXPECT_EQ(dir.roster(), kNew + kR1);
  EXPECT_EQ(ownerOf(dir.rosterPath()), users.teacher1);
  EXPECT_EQ(modeOf(dir.rosterPath()), 0664u) << "no set-id, sticky, execute or other write bit";
}

// The directory takes no new file: eight teachers save in place, each
// replacing the roster by a state of its own, while students look up their
// record and exports run. Every lookup finds it, every export is one state.
TEST_F(Classroom, ReadersSeeWholeRostersWhileTeachersRewriteInPlace) {
  ::chown(dir.path().c_str(), 0, 0);
  ::chmod(dir.path().c_str(), 0755);
  const int kTeachers = 8;
  const int kSaves = 100;
  std::vector<pid_t> teachers;
  for (int teacher = 0; teacher < kTeachers; ++teacher) {
    std::string keys = kLogin;
    for (int save = 0; save < kSaves; ++save) {
      const int state = 100 * (teacher + 1) + save;
      keys += "7\n0\n甲 1 男 101 20000101\n";
      for (int record = 0; record < 50 * (state % 4 + 1); ++record) {
        keys += "0\ns" + std::to_string(record) + " " + std::to_string(1000 + record) + " x " +
                std::to_string(state) + " " + std::to_string(state) + "\n";
      }
      keys += "1\n";
    }
    keys += kLogout;
    teachers.push_back(startProgram(dir, users.as(teacher % 2 == 0 ? users.teacher1 : users.teacher2), keys));
  }
  int lookups = 0;
  int exports = 0;
  auto running = [&] {
    for (pid_t& child : teachers) {
      if (child > 0 && ::waitpid(child, nullptr, WNOHANG) == child) child = 0;
    }
    return std::any_of(teachers.begin(), teachers.end(), [](pid_t c) { return c > 0; });
  };
  while (running()) {
    const RunResult lookup = runProgram(dir, "2\n1\n甲\n\n0\n", users.as(users.student));
    ++lookups;
    EXPECT_EQ(lookup.status, 0) << lookup.out;
    EXPECT_NE(lookup.out.find("姓名：甲 学号：1 "), std::string::npos) << lookup.out;
    RunOptions exporting = users.as(users.student);
    exporting.args = {"--export"};
    const RunResult exported = runProgram(dir, "", exporting);
    ++exports;
    ASSERT_EQ(exported.status, 0) << exported.err;
    std::istringstream rows(exported.out);
    std::string row;
    std::getline(rows, row);  // the header
    int fixed = 0;
    std::set<std::string> states;
    int others = 0;
    while (std::getline(rows, row)) {
      if (row.rfind("\xE7\x94\xB2,1,", 0) == 0) {  // 甲 in UTF-8
        ++fixed;
        continue;
      }
      ++others;
      states.insert(row.substr(row.find(",x,") + 3));
    }
    EXPECT_EQ(fixed, 1) << exported.out;
    ASSERT_EQ(states.size(), 1u) << "one roster, not two\n" << exported.out;
    const int state = std::stoi(*states.begin());
    EXPECT_EQ(others, 50 * (state % 4 + 1)) << exported.out;
  }
  EXPECT_GT(lookups, 0);
  EXPECT_GT(exports, 0);
  // The roster is the last state of one of the teachers: every save was made.
  const std::string last = *dir.roster();
  bool lastOfOne = false;
  for (int teacher = 0; teacher < kTeachers; ++teacher) {
    const std::string state = std::to_string(100 * (teacher + 1) + kSaves - 1);
    lastOfOne = lastOfOne || last.find("\tx\t" + state + "\t" + state + "\n") != std::string::npos;
  }
  EXPECT_TRUE(lastOfOne) << last;
  RecordProperty("lookups", lookups);
}

}  // namespace
}  // namespace qingwu::test
