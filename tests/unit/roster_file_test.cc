#include "roster/roster_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "roster/roster_format.h"

namespace qingwu {
namespace {

namespace fs = std::filesystem;

class RosterFile : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qingwu-roster-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/Student.txt";
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write(const std::string& bytes) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string read() const {
    std::ifstream file(path_, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }
  int entries() const {
    int n = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir_)) ++n;
    return n;
  }

  std::string dir_;
  std::string path_;
};

const std::string kRoster =
    "张三\t12\t男\t3\t-5\n\n李四\t-2147483648\t女\t2147483647\t0\n\n";

TEST_F(RosterFile, EnsureCreatesAMissingRosterAtZeroBytes) {
  EXPECT_TRUE(ensureRosterFile(path_).ok());
  EXPECT_TRUE(fs::is_regular_file(path_));
  EXPECT_EQ(fs::file_size(path_), 0u);
}

TEST_F(RosterFile, EnsureLeavesWhateverExistsAlone) {
  write("not even a roster");
  EXPECT_TRUE(ensureRosterFile(path_).ok());
  EXPECT_EQ(read(), "not even a roster");
  fs::remove(path_);
  fs::create_directory(path_);
  EXPECT_TRUE(ensureRosterFile(path_).ok());
  EXPECT_TRUE(fs::is_directory(path_));
}

TEST_F(RosterFile, SaveThenLoadThenSaveIsTheSameByteForByte) {
  write(kRoster);
  StudentList list;
  ASSERT_TRUE(loadRoster(path_, list).ok());
  ASSERT_TRUE(saveRoster(path_, list).ok());
  EXPECT_EQ(read(), kRoster);
  EXPECT_EQ(entries(), 1);
}

TEST_F(RosterFile, SavingAnEmptyListWritesZeroBytes) {
  write(kRoster);
  StudentList empty;
  ASSERT_TRUE(saveRoster(path_, empty).ok());
  EXPECT_EQ(read(), "");
}

TEST_F(RosterFile, MissingRosterCannotBeLoaded) {
  StudentList list;
  EXPECT_EQ(loadRoster(path_, list).kind, RosterStatus::kOpenFailed);
}

TEST_F(RosterFile, DirectoryInItsPlaceCanBeNeitherLoadedNorSaved) {
  fs::create_directory(path_);
  StudentList list;
  EXPECT_EQ(loadRoster(path_, list).kind, RosterStatus::kOpenFailed);
  EXPECT_EQ(saveRoster(path_, list).kind, RosterStatus::kOpenFailed);
  EXPECT_TRUE(fs::is_directory(path_));
}

TEST_F(RosterFile, SaveKeepsThePermissionBits) {
  write(kRoster);
  ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
  StudentList list;
  ASSERT_TRUE(saveRoster(path_, list).ok());
  EXPECT_EQ(fs::status(path_).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(RosterFile, SaveKeepsTheOwnerWhenRootSaves) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  write(kRoster);
  ASSERT_EQ(::chown(path_.c_str(), 65534, 65534), 0);
  StudentList list;
  ASSERT_TRUE(saveRoster(path_, list).ok());
  struct stat info;
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
}

TEST_F(RosterFile, SymbolicLinkSurvivesAndItsTargetIsReplaced) {
  const std::string target = dir_ + "/real.txt";
  std::ofstream(target) << "old";
  fs::create_symlink("real.txt", path_);
  StudentList list;
  list.linkAfter(list.head(), std::make_unique<Student>("甲", 1, "男", 2, 3));
  ASSERT_TRUE(saveRoster(path_, list).ok());
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(read(), "甲\t1\t男\t2\t3\n\n");
}

TEST_F(RosterFile, LinkToAMissingFileCreatesItsTarget) {
  fs::create_symlink("real.txt", path_);
  StudentList empty;
  ASSERT_TRUE(saveRoster(path_, empty).ok());
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_TRUE(fs::is_regular_file(dir_ + "/real.txt"));
}

// The old roster stays whole when the new one cannot be written: the save
// runs in a child whose file-size limit is smaller than the new roster.
TEST_F(RosterFile, FailedWriteLeavesTheOldRosterAndNoTemporaryFile) {
  write(kRoster);
  pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    StudentList big;
    for (int i = 0; i < 100; ++i) {
      big.linkAfter(big.head(), std::make_unique<Student>("某某", i, "女", i, i));
    }
    ::_exit(saveRoster(path_, big).kind);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), RosterStatus::kWriteFailed);
  EXPECT_EQ(read(), kRoster);
  EXPECT_EQ(entries(), 1);
}

// Root may write anywhere, so the permission cases run as an ordinary user:
// when the tests run as root, a child gives up root for user "nobody" first.
class RosterFileAsUser : public RosterFile {
 protected:
  static constexpr uid_t kNobody = 65534;

  // Runs `save` in a child without root's rights, on a roster that user owns.
  RosterStatus::Kind saveAsUser(const std::string& roster, mode_t fileMode, mode_t dirMode) {
    write(roster);
    if (::geteuid() == 0 &&
        (::chown(dir_.c_str(), kNobody, kNobody) != 0 ||
         ::chown(path_.c_str(), kNobody, kNobody) != 0)) {
      ADD_FAILURE() << "cannot hand the directory to nobody";
    }
    ::chmod(path_.c_str(), fileMode);
    ::chmod(dir_.c_str(), dirMode);
    pid_t child = ::fork();
    if (child == 0) {
      if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(100);
      StudentList empty;
      ::_exit(saveRoster(path_, empty).kind);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(dir_.c_str(), 0700);
    return WIFEXITED(status) ? static_cast<RosterStatus::Kind>(WEXITSTATUS(status))
                             : RosterStatus::kWriteFailed;
  }
};

TEST_F(RosterFileAsUser, DirectoryThatTakesNoNewFileIsRewrittenInPlace) {
  EXPECT_EQ(saveAsUser(kRoster, 0644, 0500), RosterStatus::kOk);
  EXPECT_EQ(read(), "");
}

TEST_F(RosterFileAsUser, ReadOnlyRosterIsLeftUntouched) {
  EXPECT_EQ(saveAsUser(kRoster, 0444, 0700), RosterStatus::kOpenFailed);
  EXPECT_EQ(read(), kRoster);
}

}  // namespace
}  // namespace qingwu
