/*
 * Makes a uniquely named directory when constructed and removes the whole tree when destroyed, but
 * only in the process whose id was recorded at the start.
 */
#include "common/temporary_directory.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "common/test_place.h"

namespace qingwu::test {

TemporaryDirectory::TemporaryDirectory(const std::string& prefix)
    : TemporaryDirectory(prefix, testPlace()) {}

TemporaryDirectory::TemporaryDirectory(const std::string& prefix, const std::string& parent)
    : maker_(::getpid()) {
  // mkdtemp overwrites the six X's in place, so afterwards the pattern is the real path.
  std::string pattern = parent + "/" + prefix + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary directory in " + parent);
  }
  path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  // Not a forked child's copy: the directory is its maker's.
  if (::getpid() != maker_) return;
  // With an error code remove_all reports failure instead of throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace qingwu::test
