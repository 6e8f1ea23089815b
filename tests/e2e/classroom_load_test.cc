// A classroom under load: teachers, each a Unix user, add records one
// command after another while students look up their record and export the
// roster, and teachers are killed at any moment and start again. No record
// of a command that ended is lost, none is written twice, and every reader
// sees one whole roster.
//
// Each round runs QINGWU_LOAD_SECONDS (5 by default); the figures are kept
// as the test's properties (ctest --output-junit, or the gtest XML):
//   QINGWU_LOAD_SECONDS=120 build/dev/tests/qingwu_e2e_tests \
//       --gtest_filter='ClassroomLoad.*' --gtest_output=xml:load.xml
// Saves by rename are killed with SIGKILL; saves in place, which do not
// survive a kill in their middle, with SIGTERM, which waits for the save.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "e2e/class_roster.h"
#include "e2e/class_users.h"
#include "e2e/program_run.h"
#include "roster/lock_file.h"

namespace qingwu::test {
namespace {

namespace fs = std::filesystem;

constexpr int kTeachers = 6;
// A teacher's run adds this many records at most: it is killed, or the
// round ends, long before.
constexpr int kCommandsOfARun = 20000;

int roundSeconds() {
  const char* setting = std::getenv("QINGWU_LOAD_SECONDS");
  const int seconds = setting != nullptr ? std::atoi(setting) : 0;
  return seconds > 0 ? seconds : 5;
}

// The keys of a run that adds record `run`*100000 + c, named r<run>c<c>,
// in front of the roster (menu 7, keeping the stored records), for each c.
std::string keysOf(int run) {
  std::string keys = kLogin;
  for (int c = 0; c < kCommandsOfARun; ++c) {
    keys += "7\n1\nr" + std::to_string(run) + "c" + std::to_string(c) + " " +
            std::to_string(run * 100000 + c) + " 女 1 1\n1\n";
  }
  return keys + kLogout;
}

struct Figures {
  int commands = 0;  // the teachers' commands that ended and were saved
  int kills = 0;
  int lookups = 0;
  int exports = 0;
  int lost = 0;
  int doubled = 0;
  int torn = 0;
};

class ClassroomLoad : public testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    std::optional<ClassUsers> made = classUsers(&why);
    if (!made) GTEST_SKIP() << why;
    users = *made;
    dir.writeRoster(kR1);
    ::chown(dir.rosterPath().c_str(), users.teacher1, users.teachers);
    ::chmod(dir.rosterPath().c_str(), 0664);
  }

  // Runs the round: teachers started and killed with `signal`, readers in
  // between, until the round's time is up; then every teacher ended.
  Figures runRound(int signal) {
    Figures figures;
    std::mt19937 random(12345);
    std::map<pid_t, int> running;  // process: its run
    int runs = 0;
    auto start = [&] {
      const uid_t teacher = runs % 2 == 0 ? users.teacher1 : users.teacher2;
      running[startProgram(dir, users.as(teacher), keysOf(runs))] = runs;
      ++runs;
    };
    for (int t = 0; t < kTeachers; ++t) start();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(roundSeconds());
    while (std::chrono::steady_clock::now() < end) {
      readOnce(&figures, random() % 2 == 0);
      if (random() % 3 == 0) {
        auto victim = running.begin();
        std::advance(victim, static_cast<long>(random() % running.size()));
        ::kill(victim->first, signal);
        ::waitpid(victim->first, nullptr, 0);
        running.erase(victim);
        ++figures.kills;
        start();
      }
    }
    for (const auto& [process, run] : running) ::kill(process, SIGTERM);
    for (const auto& [process, run] : running) ::waitpid(process, nullptr, 0);
    check(&figures);
    return figures;
  }

  // A student's lookup of 甲, or the roster exported by a student: one
  // whole roster either way.
  void readOnce(Figures* figures, bool lookup) {
    if (lookup) {
      const RunResult found = runProgram(dir, "2\n1\n甲\n\n0\n", users.as(users.student));
      ++figures->lookups;
      if (found.status != 0 || found.out.find("姓名：甲 学号：1 ") == std::string::npos) ++figures->torn;
      return;
    }
    RunOptions exporting = users.as(users.student);
    exporting.args = {"--export"};
    const RunResult exported = runProgram(dir, "", exporting);
    ++figures->exports;
    std::istringstream rows(exported.out);
    std::string row;
    std::getline(rows, row);  // the header
    // Every row whole, of five cells, and 甲's (the first record ever) once.
    bool whole = exported.status == 0;
    int first = 0;
    while (whole && std::getline(rows, row)) {
      whole = std::count(row.begin(), row.end(), ',') == 4;
      first += row.rfind("\xE7\x94\xB2,1,", 0) == 0;  // 甲 in UTF-8
    }
    if (!whole || first != 1) ++figures->torn;
  }

  // Every run's records are those of its first commands, each once: a gap
  // is a record lost.
  void check(Figures* figures) {
    std::map<int, std::set<int>> byRun;
    std::istringstream records(*dir.roster());
    std::string name;
    long number = 0;
    std::string sex;
    int dorm = 0;
    int birth = 0;
    while (records >> name >> number >> sex >> dorm >> birth) {
      if (name == "甲") continue;
      const int run = static_cast<int>(number / 100000);
      if (!byRun[run].insert(static_cast<int>(number % 100000)).second) ++figures->doubled;
      ++figures->commands;
    }
    for (const auto& [run, commands] : byRun) {
      figures->lost += *commands.rbegin() + 1 - static_cast<int>(commands.size());
    }
  }

  void report(const Figures& figures, const std::string& round) {
    RecordProperty(round + "_commands", figures.commands);
    RecordProperty(round + "_kills", figures.kills);
    RecordProperty(round + "_lookups", figures.lookups);
    RecordProperty(round + "_exports", figures.exports);
    RecordProperty(round + "_lost", figures.lost);
    RecordProperty(round + "_torn_reads", figures.torn);
    std::cout << round << ": " << figures.commands << " commands saved, " << figures.kills
              << " kills, " << figures.lookups << " lookups, " << figures.exports << " exports; "
              << figures.lost << " lost, " << figures.doubled << " doubled, " << figures.torn
              << " torn reads\n";
    EXPECT_GT(figures.commands, 0);
    EXPECT_GT(figures.kills, 0);
    EXPECT_EQ(figures.lost, 0);
    EXPECT_EQ(figures.doubled, 0);
    EXPECT_EQ(figures.torn, 0);
  }

  WorkDir dir;
  ClassUsers users;
};

// The teachers' group writes the directory: saves by rename, killed at any
// moment with SIGKILL. The next command removes what a killed save left.
TEST_F(ClassroomLoad, SavesByRenameKilledAtAnyMomentLoseNothing) {
  ::chown(dir.path().c_str(), users.teacher1, users.teachers);
  ::chmod(dir.path().c_str(), 02775);
  const Figures figures = runRound(SIGKILL);
  report(figures, "rename");
  ASSERT_EQ(runProgram(dir, kLogin + "1\n\n" + kLogout, users.as(users.teacher1)).status, 0);
  ASSERT_EQ(runProgram(dir, kLogin + "1\n\n" + kLogout, users.as(users.teacher2)).status, 0);
  for (auto& entry : fs::directory_iterator(dir.path())) {
    const std::string file = entry.path().filename();
    EXPECT_TRUE(file == "Student.txt" || file == "Student.txt~" || file == ".Student.txt.lock")
        << "left behind: " << file;
  }
}

// The directory takes no new file: saves in place, ended with SIGTERM,
// which the save holds back until it is done.
TEST_F(ClassroomLoad, SavesInPlaceEndedAtAnyMomentLoseNothing) {
  ::chown(dir.path().c_str(), 0, 0);
  ::chmod(dir.path().c_str(), 0755);
  const std::string lock = dir.path() + "/" + lockFileNameFor("Student.txt");
  std::ofstream(lock).close();
  ::chown(lock.c_str(), users.teacher1, users.teachers);
  ::chmod(lock.c_str(), 0660);
  report(runRound(SIGTERM), "in_place");
}

}  // namespace
}  // namespace qingwu::test
