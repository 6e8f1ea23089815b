// What the tests run as another user lies where that user may reach it,
// wherever the clone lies (under a home directory of mode 0700 too) and
// whatever TMPDIR names: the program, the shims preloaded into it and the
// tests' directories. Run from a private clone with the program run from
// the build tree, this is the first test to fail.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/test_place.h"
#include "e2e/class_users.h"
#include "e2e/program_run.h"
#include "common/as_user.h"

namespace qingwu::test {
namespace {

TEST(TestPlace, EveryUserReachesTheProgramTheShimsAndTheDirectories) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to look as another user";
  WorkDir dir;
  dir.writeRoster("");
  ::chmod(dir.rosterPath().c_str(), 0644);
  dir.giveTo(kNobody);
  std::vector<std::string> runnable = {stagedProgram()};
  for (const char* shim : {QINGWU_FAILING_FSYNC, QINGWU_FULL_WITHOUT_FALLOCATE, QINGWU_HELD_SAVE,
                           QINGWU_RESERVATION_WATCH, QINGWU_ROSTER_NOT_WRITABLE}) {
    runnable.push_back(stagedCopy(shim));
  }
  for (const std::string& file : runnable) {
    EXPECT_EQ(runAsNobody([&file] { return ::access(file.c_str(), R_OK | X_OK) == 0 ? 0 : 1; }), 0)
        << "nobody cannot run " << file;
  }
  EXPECT_EQ(runAsNobody([&dir] { return ::access(dir.path().c_str(), W_OK | X_OK) == 0 ? 0 : 1; }), 0)
      << "nobody cannot enter the directory given to it: " << dir.path();

  RunOptions nobody;
  nobody.user = kNobody;
  const RunResult ran = runProgram(dir, "0\n", nobody);
  EXPECT_EQ(ran.status, 0) << ran.err;
  std::string why;
  if (const std::optional<ClassUsers> users = classUsers(&why)) {
    const RunResult teacher = runProgram(dir, "0\n", users->as(users->teacher1));
    EXPECT_EQ(teacher.status, 0) << teacher.err;
  }
}

// The program the tests run is the one just built, byte for byte.
TEST(TestPlace, TheStagedProgramIsTheBuiltOne) {
  EXPECT_EQ(readFile(stagedProgram()), readFile(QINGWU_BINARY));
  struct stat staged = {};
  ASSERT_EQ(::stat(stagedProgram().c_str(), &staged), 0);
  EXPECT_EQ(staged.st_mode & 0777, 0755u);
}

}  // namespace
}  // namespace qingwu::test
