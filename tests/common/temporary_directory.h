#pragma once
// A directory of a test's own in the run's directory (test_place.h),
// removed with everything in it when it goes, by the process that made it
// alone (not by a forked child that ends). Only its maker may enter it
// until the test gives it away.

#include <sys/types.h>

#include <string>

namespace qingwu::test {

class TemporaryDirectory {
 public:
  // Named `prefix`-XXXXXX, in the run's directory or in `parent` (a file
  // system of the test's own).
  explicit TemporaryDirectory(const std::string& prefix);
  TemporaryDirectory(const std::string& prefix, const std::string& parent);
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::string& path() const { return path_; }

 private:
  pid_t maker_;
  std::string path_;
};

}  // namespace qingwu::test
