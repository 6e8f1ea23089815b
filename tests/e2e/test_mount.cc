/*
 * Mounts a scratch file system in the constructor, probes it with a file, and unmounts and deletes
 * it in the destructor. Each setup step that fails leaves its reason in why_ and returns with
 * mounted_ still false. The mount tools run as child processes whose exit status alone decides
 * success.
 */
#include "e2e/test_mount.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "common/test_place.h"

namespace qingwu::test {
namespace {

// Runs `argv` with its output dropped; its exit status, or -1.
int runQuietly(std::vector<std::string> argv) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int none = ::open("/dev/null", O_RDWR);
    ::dup2(none, STDIN_FILENO);
    ::dup2(none, STDOUT_FILENO);
    ::dup2(none, STDERR_FILENO);
    std::vector<char*> words;
    for (std::string& word : argv) words.push_back(word.data());
    words.push_back(nullptr);
    ::execvp(words[0], words.data());
    ::_exit(127);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  // A failed exec gives 127, so a missing tool looks to callers like one that ran and failed.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TestMount::TestMount(Kind kind) {
  if (::geteuid() != 0) {
    why_ = "needs root to mount a file system of its own";
    return;
  }
  std::string pattern = testPlace() + "/qingwu-mount-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    why_ = "cannot make a directory for the image";
    return;
  }
  // Set only once the directory exists, so the destructor has nothing to delete before that.
  // mkdtemp makes it 0700, hence the chmod that lets other users through.
  place_ = pattern;
  ::chmod(place_.c_str(), 0755);
  const std::string image = place_ + "/image";
  mountPoint_ = place_ + "/mounted";
  std::filesystem::create_directory(mountPoint_);
  if (kind == Kind::kNoAccessLists) {
    if (runQuietly({"mount", "-t", "ramfs", "ramfs", mountPoint_}) != 0) {
      why_ = "a ramfs mount was refused here";
      return;
    }
  } else {
    std::ofstream(image).close();
    // 32 << 20 is 33554432 bytes (32 MiB), the size mkfs.ext4 then fills.
    std::filesystem::resize_file(image, 32 << 20);
    if (runQuietly({"mkfs.ext4", "-q", "-F", "-I", "128", image}) != 0) {
      why_ = "mkfs.ext4 failed or is missing (Debian: e2fsprogs)";
      return;
    }
    if (runQuietly({"mount", "-o", "loop", image, mountPoint_}) != 0) {
      why_ = "a loop mount was refused here (no loop devices, or no right to mount)";
      return;
    }
  }
  // The chmod must follow the mount to change the mounted root, not the directory beneath it.
  mounted_ = true;
  ::chmod(mountPoint_.c_str(), 0755);
  if (!isAsMade(kind)) {
    mounted_ = false;
    runQuietly({"umount", mountPoint_});
  }
}

bool TestMount::isAsMade(Kind kind) {
  const std::string probe = mountPoint_ + "/probe";
  std::ofstream(probe) << "x";
  struct stat info = {};
  ::stat(probe.c_str(), &info);
  const bool acl = runQuietly({"setfacl", "-m", "u:0:r", probe}) == 0;
  std::filesystem::remove(probe);
  // One nonzero nanosecond part is enough to show finer stamps.
  if (kind == Kind::kWholeSecondStamps && (info.st_ctim.tv_nsec != 0 || info.st_mtim.tv_nsec != 0)) {
    why_ = "the mounted ext4 keeps finer stamps than whole seconds";
    return false;
  }
  if (kind == Kind::kNoAccessLists && acl) {
    why_ = "the ramfs keeps access lists";
    return false;
  }
  return true;
}

TestMount::~TestMount() {
  if (mounted_) {
    // A program the test killed may still be leaving the mount: it is
    // let go once nothing uses it.
    if (runQuietly({"umount", mountPoint_}) != 0) runQuietly({"umount", "-l", mountPoint_});
  }
  // Runs after the unmount, and also when setup stopped halfway.
  if (!place_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(place_, ignored);
  }
}

}  // namespace qingwu::test
