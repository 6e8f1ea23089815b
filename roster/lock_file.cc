#include "roster/lock_file.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <vector>

namespace qingwu {
namespace {

bool inGroup(uid_t user, gid_t group) {
  struct passwd* entry = ::getpwuid(user);
  if (entry == nullptr) return false;
  if (entry->pw_gid == group) return true;
  int count = 64;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  if (::getgrouplist(entry->pw_name, entry->pw_gid, groups.data(), &count) < 0) {
    groups.resize(static_cast<size_t>(count));
    if (::getgrouplist(entry->pw_name, entry->pw_gid, groups.data(), &count) < 0) return false;
  }
  groups.resize(static_cast<size_t>(count));
  for (gid_t member : groups) {
    if (member == group) return true;
  }
  return false;
}

bool trusted(const struct stat& lock, const struct stat& roster) {
  return lock.st_uid == 0 || mayWriteByMode(lock.st_uid, roster);
}

// Opens an existing lock file, or says why not.
LockFileOpening openExisting(int directory, const std::string& name, const struct stat& roster) {
  LockFileOpening opening;
  struct stat info;
  if (::fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return opening;
  if (!S_ISREG(info.st_mode) || !trusted(info, roster)) {
    opening.outcome = LockFileOpening::kNotTrusted;
    opening.owner = info.st_uid;
    return opening;
  }
  opening.fd = UniqueFd(::openat(directory, name.c_str(),
                                 O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!opening.fd.valid()) return opening;
  // It may have been swapped between the look and the open.
  if (::fstat(opening.fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || !trusted(info, roster)) {
    opening.outcome = LockFileOpening::kNotTrusted;
    opening.owner = info.st_uid;
    opening.fd.reset();
    return opening;
  }
  opening.outcome = LockFileOpening::kOpened;
  return opening;
}

}  // namespace

std::string lockFileNameFor(const std::string& rosterName) { return "." + rosterName + ".lock"; }

mode_t lockFileMode(mode_t rosterMode) {
  mode_t mode = 0;
  if (rosterMode & S_IWUSR) mode |= S_IRUSR | S_IWUSR;
  if (rosterMode & S_IWGRP) mode |= S_IRGRP | S_IWGRP;
  if (rosterMode & S_IWOTH) mode |= S_IROTH | S_IWOTH;
  return mode;
}

bool mayWriteByMode(uid_t user, const struct stat& file) {
  if (file.st_mode & S_IWOTH) return true;
  if (user == file.st_uid && (file.st_mode & S_IWUSR)) return true;
  return (file.st_mode & S_IWGRP) && inGroup(user, file.st_gid);
}

std::string loginName(uid_t user) {
  struct passwd* entry = ::getpwuid(user);
  return entry != nullptr ? entry->pw_name : std::to_string(user);
}

LockFileOpening openLockFile(int directory, const std::string& name, const struct stat& roster) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    LockFileOpening opening = openExisting(directory, name, roster);
    if (opening.outcome != LockFileOpening::kFailed || errno != ENOENT) return opening;
    UniqueFd created(::openat(directory, name.c_str(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!created.valid()) {
      if (errno == EEXIST) continue;  // another session made it meanwhile
      if (errno == EACCES || errno == EPERM || errno == EROFS) {
        opening.outcome = LockFileOpening::kNoRoom;
      }
      return opening;
    }
    // The roster's group where the user may give it, then the mode (a change
    // of group would clear set-id bits, which a lock file has none of).
    int ignored = ::fchown(created.get(), static_cast<uid_t>(-1), roster.st_gid);
    (void)ignored;
    ::fchmod(created.get(), lockFileMode(roster.st_mode));
    opening.outcome = LockFileOpening::kOpened;
    opening.fd = std::move(created);
    return opening;
  }
  errno = ELOOP;
  return {};
}

void writeHolder(int fd) {
  char when[32] = "";
  const std::time_t now = std::time(nullptr);
  struct tm local;
  if (::localtime_r(&now, &local) != nullptr) {
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  }
  const std::string line =
      loginName(::geteuid()) + " " + std::to_string(::getpid()) + " " + when + "\n";
  if (::ftruncate(fd, 0) == 0) {
    ssize_t ignored = ::pwrite(fd, line.data(), line.size(), 0);
    (void)ignored;
  }
}

void clearHolder(int fd) {
  int ignored = ::ftruncate(fd, 0);
  (void)ignored;
}

std::string readHolder(int fd) {
  char line[256];
  const ssize_t got = ::pread(fd, line, sizeof line - 1, 0);
  if (got <= 0) return "";
  std::string text(line, static_cast<size_t>(got));
  const size_t end = text.find_first_of(" \n");
  return text.substr(0, end);
}

}  // namespace qingwu
