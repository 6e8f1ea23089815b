// Where a file with no name is made (a pipe's input spooled for reading
// again): in the directory TMPDIR names, before /tmp; in /tmp where TMPDIR
// names none it can use.

#include "files/anonymous_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "common/temporary_directory.h"

namespace qingwu {
namespace {

namespace fs = std::filesystem;

// The directory the file open as `fd` was made in ("DIR/#12345 (deleted)").
std::string directoryOf(int fd) {
  std::error_code error;
  const fs::path link = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
  return error ? "" : link.parent_path().string();
}

// TMPDIR as a case gives it, and back as it was afterwards.
class Tmpdir {
 public:
  explicit Tmpdir(const std::optional<std::string>& value) {
    if (const char* before = std::getenv("TMPDIR")) before_ = before;
    if (value) {
      ::setenv("TMPDIR", value->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  ~Tmpdir() {
    if (before_) {
      ::setenv("TMPDIR", before_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

 private:
  std::optional<std::string> before_;
};

TEST(AnonymousFile, LiesWhereTmpdirSaysBeforeTmp) {
  const test::TemporaryDirectory place("qingwu-spool");
  const std::string named = fs::canonical(place.path()).string();
  ASSERT_NE(named, fs::canonical("/tmp").string());
  {
    const Tmpdir tmpdir(place.path());
    const UniqueFd file = makeAnonymousFile();
    ASSERT_TRUE(file.valid());
    EXPECT_EQ(directoryOf(file.get()), named);
  }
  const std::optional<std::string> noPlace[] = {std::nullopt, "", "relative", place.path() + "/not-there"};
  for (const std::optional<std::string>& value : noPlace) {
    const Tmpdir tmpdir(value);
    const UniqueFd file = makeAnonymousFile();
    ASSERT_TRUE(file.valid()) << value.value_or("(unset)");
    EXPECT_EQ(directoryOf(file.get()), fs::canonical("/tmp").string()) << value.value_or("(unset)");
  }
}

}  // namespace
}  // namespace qingwu
