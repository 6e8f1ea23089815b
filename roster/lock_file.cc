#include "roster/lock_file.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <fstream>
#include <sstream>
#include <vector>

#include "files/access_list.h"
#include "files/replacement_file.h"

namespace qingwu {
namespace {

// A plain file of one link, made by root or by one who may write the roster
// (by its mode or its access list).
bool trusted(const struct stat& lock, const LockedRoster& roster) {
  return S_ISREG(lock.st_mode) && lock.st_nlink == 1 &&
         (lock.st_uid == 0 || userMayWrite(lock.st_uid, roster.fd, roster.info));
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Its owner, or root, gives the lock file the roster's group and the mode
// that lets the roster's writers in (a change of group would clear set-id
// bits, which a lock file has none of), and the access list entries of the
// roster's writers that its mode leaves out. Root gives a lock file that
// root made to the roster's owner. True when its owner, group or mode
// changed.
bool putRight(int fd, const struct stat& lock, const LockedRoster& roster) {
  const uid_t user = ::geteuid();
  if (user != 0 && user != lock.st_uid) return false;
  bool changed = false;
  const uid_t owner = user == 0 && lock.st_uid == 0 ? roster.info.st_uid : static_cast<uid_t>(-1);
  if (owner != static_cast<uid_t>(-1) || lock.st_gid != roster.info.st_gid) {
    changed = ::fchown(fd, owner, roster.info.st_gid) == 0 || changed;
  }
  const mode_t wanted = lockFileMode(roster.info.st_mode);
  if ((lock.st_mode & 07777) != wanted || changed) {
    changed = ::fchmod(fd, wanted) == 0 || changed;
  }
  struct stat now;
  if (::fstat(fd, &now) == 0) letTheRostersWritersIn(roster.fd, roster.info, fd, now);
  return changed;
}

// Whether the lock file open as `fd`, of status `lock`, lets in more than
// the roster lets write: bits the roster's mode gives nobody, rights for a
// group that is not the roster's, or an entry of its access list for
// somebody who may not write the roster. Whoever opened it while it was so
// may hold it for ever.
bool widerThanTheRoster(int fd, const struct stat& lock, const LockedRoster& roster) {
  if ((lock.st_mode & 07777) & ~lockFileMode(roster.info.st_mode)) return true;
  if (lock.st_gid != roster.info.st_gid && (lock.st_mode & (S_IRGRP | S_IWGRP)) != 0) return true;
  return namesOthersThanTheRostersWriters(fd, roster.fd, roster.info);
}

// A new lock file, put right, renamed over `name`: whoever holds the old
// one holds nobody's lock now (a writer among them still holds the
// roster's mark, which the next writer waits for). Not kOpened where the
// directory takes no new file.
LockFileOpening replaceLockFile(int directory, const std::string& name, const LockedRoster& roster) {
  LockFileOpening opening;
  const std::string temporary = temporaryNameFor(name);
  UniqueFd made(::openat(directory, temporary.c_str(),
                         O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  struct stat info;
  if (!made.valid() || ::fstat(made.get(), &info) != 0) return opening;
  putRight(made.get(), info, roster);
  if (::renameat(directory, temporary.c_str(), directory, name.c_str()) != 0) {
    ::unlinkat(directory, temporary.c_str(), 0);
    return opening;
  }
  syncDirectory(directory);
  ::fstat(made.get(), &opening.info);
  opening.outcome = LockFileOpening::kOpened;
  opening.fd = std::move(made);
  opening.writable = true;
  return opening;
}

UniqueFd openAt(int directory, const std::string& name, int access) {
  // O_NOFOLLOW makes the open fail on a symbolic link, and O_NONBLOCK keeps it from waiting if the
  // name has become a FIFO.
  return UniqueFd(::openat(directory, name.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

// Opens an existing lock file, or says why not.
LockFileOpening openExisting(int directory, const std::string& name, const LockedRoster& roster) {
  LockFileOpening opening;
  struct stat named;
  if (::fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return opening;
  opening.info = named;
  if (!trusted(named, roster)) {
    opening.outcome = LockFileOpening::kNotTrusted;
    return opening;
  }
  opening.fd = openAt(directory, name, O_RDWR);
  opening.writable = opening.fd.valid();
  if (!opening.fd.valid() && errno == EACCES) opening.fd = openAt(directory, name, O_RDONLY);
  if (!opening.fd.valid()) {
    if (errno == EACCES) opening.outcome = LockFileOpening::kUnopenable;
    return opening;
  }
  // It may have been swapped between the look and the open.
  struct stat info;
  if (::fstat(opening.fd.get(), &info) != 0 || !sameFile(info, named) || !trusted(info, roster)) {
    opening.outcome = LockFileOpening::kNotTrusted;
    opening.info = info;
    opening.fd.reset();
    return opening;
  }
  opening.info = info;
  const uid_t user = ::geteuid();
  if ((user == 0 || user == info.st_uid) && widerThanTheRoster(opening.fd.get(), info, roster)) {
    LockFileOpening fresh = replaceLockFile(directory, name, roster);
    if (fresh.outcome == LockFileOpening::kOpened) return fresh;
  }
  if (putRight(opening.fd.get(), info, roster) && !opening.writable) {
    UniqueFd again = openAt(directory, name, O_RDWR);
    struct stat reopened;
    if (again.valid() && ::fstat(again.get(), &reopened) == 0 && sameFile(reopened, info)) {
      opening.fd = std::move(again);
      opening.writable = true;
    }
  }
  opening.outcome = LockFileOpening::kOpened;
  return opening;
}

// Letters, digits and a few signs: what a holder's line may show of itself.
std::string plainWord(const std::string& word) {
  // One byte outside 0x21 to 0x7E rejects the whole word, so the result is the word unchanged or
  // an empty string.
  for (unsigned char c : word) {
    if (c <= ' ' || c >= 0x7F) return "";
  }
  return word;
}

// Gives "pts/3" for /dev/pts/3. The "-" for no terminal keeps the holder's line at five words,
// which readHolder() counts.
std::string terminalName() {
  const char* path = ::ttyname(STDIN_FILENO);
  if (path == nullptr) return "-";
  std::string name = path;
  if (name.rfind("/dev/", 0) == 0) name.erase(0, 5);
  return plainWord(name).empty() ? "-" : name;
}

}  // namespace

std::string lockFileNameFor(const std::string& rosterName) { return "." + rosterName + ".lock"; }

mode_t lockFileMode(mode_t rosterMode) {
  // Owner and group can read and write whatever the roster's mode is; others can only if they may
  // write the roster. So 0644 gives 0660, and 0666 gives 0666.
  mode_t mode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP;
  if (rosterMode & S_IWOTH) mode |= S_IROTH | S_IWOTH;
  return mode;
}

// A user without a passwd entry is shown by number, as groupName() does for groups.
std::string loginName(uid_t user) {
  struct passwd* entry = ::getpwuid(user);
  return entry != nullptr ? entry->pw_name : std::to_string(user);
}

std::string groupName(gid_t group) {
  struct group* entry = ::getgrgid(group);
  return entry != nullptr ? entry->gr_name : std::to_string(group);
}

LockFileOpening openLockFile(int directory, const std::string& name, const LockedRoster& roster) {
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
    struct stat info;
    if (::fstat(created.get(), &info) == 0) putRight(created.get(), info, roster);
    ::fstat(created.get(), &opening.info);
    opening.outcome = LockFileOpening::kOpened;
    opening.fd = std::move(created);
    opening.writable = true;
    return opening;
  }
  errno = ELOOP;
  return {};
}

// If the lock file was deleted and made anew, a descriptor opened earlier refers to another inode
// than the name does, and sessions locking the two would not exclude each other.
bool stillTheLockFile(int directory, const std::string& name, int fd) {
  struct stat named;
  struct stat held;
  return ::fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(fd, &held) == 0 && sameFile(named, held) && S_ISREG(held.st_mode) &&
         held.st_nlink == 1;
}

LockHolder holderOfProcess(pid_t process) {
  LockHolder holder;
  holder.process = process;
  // Its status says whose it is (its effective user) even where the
  // process may not be looked into.
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  for (std::string line; std::getline(status, line);) {
    std::istringstream fields(line);
    std::string key;
    unsigned long real = 0;
    unsigned long effective = 0;
    if (fields >> key >> real >> effective && key == "Uid:") {
      holder.name = plainWord(loginName(static_cast<uid_t>(effective)));
      break;
    }
  }
  return holder;
}

void writeHolder(int fd) {
  char when[32] = "";
  const std::time_t now = std::time(nullptr);
  struct tm local;
  if (::localtime_r(&now, &local) != nullptr) {
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  }
  const std::string line = loginName(::geteuid()) + " " + std::to_string(::getpid()) + " " +
                           terminalName() + " " + when + "\n";
  // Emptying the file first keeps the tail of a longer old line from following a shorter new one.
  if (::ftruncate(fd, 0) == 0) {
    ssize_t ignored = ::pwrite(fd, line.data(), line.size(), 0);
    (void)ignored;
  }
}

void clearHolder(int fd) {
  int ignored = ::ftruncate(fd, 0);
  (void)ignored;
}

LockHolder readHolder(int fd) {
  char line[256];
  const ssize_t got = ::pread(fd, line, sizeof line - 1, 0);
  LockHolder holder;
  if (got <= 0) return holder;
  std::string text(line, static_cast<size_t>(got));
  std::istringstream words(text.substr(0, text.find('\n')));
  std::vector<std::string> word;
  // A rejected word is stored as an empty string rather than skipped, so the words after it keep
  // their positions.
  for (std::string w; words >> w;) word.push_back(plainWord(w));
  if (word.empty()) return holder;
  holder.name = word[0];
  // NAME PID TERMINAL DATE TIME; a line of an older build has no terminal.
  const size_t at = word.size() >= 5 ? 3 : 2;
  if (word.size() >= 5 && word[2] != "-") holder.terminal = word[2];
  if (word.size() > at + 1) {
    holder.date = word[at];
    holder.time = word[at + 1];
  }
  return holder;
}

}  // namespace qingwu
