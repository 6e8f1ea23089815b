/*
 * Gives the processes of a test run one shared directory and puts copies of built files in it,
 * with modes that let other users read and run them. testPlace() keeps the directory's path in a
 * locked record file, reusing a path that isARunsPlace() accepts and otherwise making a new one.
 * stagedCopy() fills bin below that directory, skipping a copy that is already current. Both
 * remember their answers for the life of the process.
 */
#include "common/test_place.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>

namespace qingwu::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPlacePrefix = "qingwu-run-";

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Whether every directory on the way to `directory` lets others pass.
bool othersMayEnter(const fs::path& directory) {
  fs::path walked;
  for (const fs::path& part : directory) {
    // For /srv/tmp the paths tested are /, /srv and /srv/tmp; one without the execute bit for
    // others is enough to shut them out.
    walked /= part;
    struct stat info = {};
    if (::stat(walked.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) return false;
  }
  return true;
}

// The temporary directory (TMPDIR, else /tmp) where it lets everybody
// through; /tmp where root's TMPDIR is private. Only root runs the program
// as someone else.
std::string reachableTemporaryDirectory() {
  std::error_code error;
  const fs::path named = fs::temp_directory_path(error);
  if (error) return "/tmp";
  // Links are resolved first, so that the walk tests the directories really passed through.
  const fs::path real = fs::canonical(named, error);
  if (error) return "/tmp";
  if (::geteuid() != 0 || othersMayEnter(real)) return real.string();
  return "/tmp";
}

// A directory this run may use as it is: one of ours, as we made it.
bool isARunsPlace(const std::string& path) {
  // lstat does not follow a link, so a symbolic link fails the directory test. An empty record
  // fails at the first condition.
  struct stat info = {};
  return !path.empty() && path[0] == '/' && ::lstat(path.c_str(), &info) == 0 &&
         S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 07777) == 0755 &&
         fs::path(path).filename().string().rfind(kPlacePrefix, 0) == 0;
}

std::string madePlace() {
  std::string pattern = reachableTemporaryDirectory() + "/" + kPlacePrefix + "XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) fail("cannot make the run's directory " + pattern);
  // mkdtemp makes the directory with mode 0700; isARunsPlace() later accepts exactly 0755.
  if (::chmod(pattern.c_str(), 0755) != 0) fail("cannot open the run's directory to all");
  return pattern;
}

std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t got;
  // Reading at an explicit offset leaves the descriptor's own position alone.
  while ((got = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0) {
    text.append(buffer, static_cast<size_t>(got));
  }
  return text;
}

void copyFile(const std::string& from, const std::string& to, const struct stat& source) {
  // Staged beside its target, hence on the same file system, so that rename replaces the target in
  // one step and no process meets a half-written file.
  std::string temporary = to + ".XXXXXX";
  const int out = ::mkstemp(temporary.data());
  if (out < 0) fail("cannot stage " + from);
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  bool copied = in >= 0;
  char buffer[1 << 16];
  ssize_t got = 0;
  while (copied && (got = ::read(in, buffer, sizeof buffer)) > 0) {
    // A short write counts as a failure.
    copied = ::write(out, buffer, static_cast<size_t>(got)) == got;
  }
  // Zero means the end of the file was reached; a read error leaves -1.
  copied = copied && got == 0;
  if (in >= 0) ::close(in);
  // The source's times go on after the last write, which would change them; stagedCopy() compares
  // the modification time to tell whether a copy is current.
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  copied = copied && ::fchmod(out, 0755) == 0 && ::futimens(out, times) == 0;
  copied = ::close(out) == 0 && copied;
  // Another test of the run may be staging it too: the last rename wins,
  // with the same bytes.
  if (!copied || ::rename(temporary.c_str(), to.c_str()) != 0) {
    ::unlink(temporary.c_str());
    fail("cannot stage " + from + " as " + to);
  }
}

}  // namespace

const std::string& testPlace() {
  static const std::string place = [] {
    const int record = ::open(QINGWU_TEST_PLACE_RECORD, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (record < 0 || ::flock(record, LOCK_EX) != 0) {
      fail(std::string("cannot keep the run's directory in ") + QINGWU_TEST_PLACE_RECORD);
    }
    // The lock is held from this read until the record is closed, so of two processes starting
    // together the second finds the path the first wrote.
    std::string path = readAll(record);
    if (!isARunsPlace(path)) {
      path = madePlace();
      // Emptied first, or a shorter path would keep the tail of a longer old one.
      if (::ftruncate(record, 0) != 0 ||
          ::pwrite(record, path.data(), path.size(), 0) != static_cast<ssize_t>(path.size())) {
        fail(std::string("cannot name the run's directory in ") + QINGWU_TEST_PLACE_RECORD);
      }
    }
    ::close(record);
    return path;
  }();
  return place;
}

std::string stagedCopy(const std::string& built) {
  static std::mutex guard;
  static std::map<std::string, std::string> staged;
  // Held through the copying too, so threads asking for the same file stage it once.
  const std::lock_guard<std::mutex> hold(guard);
  const auto known = staged.find(built);
  if (known != staged.end()) return known->second;
  struct stat source = {};
  if (::stat(built.c_str(), &source) != 0) fail("no built file " + built);
  const std::string directory = testPlace() + "/bin";
  // An existing bin is the usual case after the run's first staging.
  if (::mkdir(directory.c_str(), 0755) != 0 && errno != EEXIST) fail("cannot make " + directory);
  const std::string copy = directory + "/" + fs::path(built).filename().string();
  struct stat there = {};
  const bool current = ::stat(copy.c_str(), &there) == 0 && there.st_size == source.st_size &&
                       there.st_mtim.tv_sec == source.st_mtim.tv_sec &&
                       there.st_mtim.tv_nsec == source.st_mtim.tv_nsec;
  if (!current) copyFile(built, copy, source);
  return staged[built] = copy;
}

const std::string& stagedProgram() {
  static const std::string program = stagedCopy(QINGWU_BINARY);
  return program;
}

}  // namespace qingwu::test
