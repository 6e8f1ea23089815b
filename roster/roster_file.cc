#include "roster/roster_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "roster/roster_format.h"

namespace qingwu {
namespace {

constexpr size_t kBlockSize = 1 << 16;

constexpr RosterStatus kOpenFailed{RosterStatus::kOpenFailed, 0};
constexpr RosterStatus kWriteFailed{RosterStatus::kWriteFailed, 0};

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Writes the records in blocks, never a system call per line.
bool writeRecords(int fd, const StudentList& list) {
  std::string block;
  block.reserve(kBlockSize + 256);
  for (const Student* record = list.first(); record != nullptr;
       record = record->next()) {
    appendRecord(block, *record);
    if (block.size() >= kBlockSize) {
      if (!writeAll(fd, block)) return false;
      block.clear();
    }
  }
  return writeAll(fd, block);
}

std::string directoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that a save replaces: the target of a symbolic link, or the path.
// Empty for a link whose target does not exist yet.
std::string replacedFile(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return "";
  return resolved;
}

mode_t newFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void syncDirectory(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The old way, kept for a directory that takes no new file: truncate and write.
RosterStatus rewriteInPlace(const std::string& path, const StudentList& list) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return kOpenFailed;
  bool written = writeRecords(fd, list) && ::fsync(fd) == 0;
  if (::close(fd) != 0) written = false;
  return written ? RosterStatus{} : kWriteFailed;
}

}  // namespace

RosterStatus ensureRosterFile(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) == 0 || errno != ENOENT) return {};
  StudentList empty;
  return saveRoster(path, empty);
}

RosterStatus loadRoster(const std::string& path, StudentList& list) {
  // O_NONBLOCK keeps a FIFO in the file's place from blocking the open.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return kOpenFailed;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return kOpenFailed;
  }
  RosterParser parser(list);
  std::string block(kBlockSize * 4, '\0');
  for (;;) {
    ssize_t got = ::read(fd, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return kOpenFailed;
    }
    if (got == 0) break;
    if (!parser.feed(std::string_view(block.data(), static_cast<size_t>(got)))) {
      break;
    }
  }
  ::close(fd);
  parser.finish();
  return parser.status();
}

RosterStatus saveRoster(const std::string& path, const StudentList& list) {
  const std::string target = replacedFile(path);
  // Writing through the link creates its target and keeps the link.
  if (target.empty()) return rewriteInPlace(path, list);
  struct stat old;
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists) {
    if (!S_ISREG(old.st_mode)) return kOpenFailed;
    int probe = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0) return kOpenFailed;
    ::close(probe);
  }

  const std::string directory = directoryOf(target);
  std::string temporary = directory + "/." + baseNameOf(target) + ".XXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    if (errno == EACCES || errno == EPERM) return rewriteInPlace(target, list);
    return errno == ENOSPC || errno == EDQUOT ? kWriteFailed : kOpenFailed;
  }

  if (exists) {
    // The old owner where the user may give it away; not being able to is
    // no fault. The permission bits below are kept always.
    int ignored = ::fchown(fd, old.st_uid, old.st_gid);
    (void)ignored;
  }
  bool written = ::fchmod(fd, exists ? (old.st_mode & 07777) : newFileMode()) == 0 &&
                 writeRecords(fd, list) && ::fsync(fd) == 0;
  if (::close(fd) != 0) written = false;
  if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return kWriteFailed;
  }
  syncDirectory(directory);
  return {};
}

}  // namespace qingwu
