/*
 * Finds the file that holds the password hash, reads the hash from it and replaces it. A place is
 * kept as a directory and a name, so reading and storing open the directory first and reach the
 * file through that descriptor. Reading checks owner and mode on the opened descriptors before it
 * takes any bytes, and each failure gives an unconfigured password with a reason. Storing makes
 * missing directories, then hands the new line to a replacement file.
 */
#include "password/password_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "files/file_io.h"
#include "files/replacement_file.h"
#include "files/unique_fd.h"

namespace qingwu {
namespace {

// Counts the newline too: a hash of 1023 bytes and its newline still fit.
constexpr size_t kLongestLine = 1024;

std::string homeDirectory() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  const struct passwd* user = ::getpwuid(::getuid());
  return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

// Makes `path` and its missing parents, each new one of `mode`.
bool makeDirectories(const std::string& path, mode_t mode) {
  // The search starts at 1 to pass over a leading slash: "/a/b" makes "/a", then, with no slash
  // left, the whole path.
  for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

// The user's own or root's (who could write anything anyway), and nobody
// else may write it: a group may read a hash that root keeps for it.
bool ownedAndPrivate(const struct stat& info) {
  return (info.st_uid == ::geteuid() || info.st_uid == 0) &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

PasswordFile PasswordFile::fromEnvironment() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return PasswordFile(config);
  return PasswordFile(homeDirectory() + "/.config");
}

// "hash" splits into "." and "hash", "/hash" into "/" and "hash"; a path ending in a slash leaves
// an empty name, which store() refuses.
PasswordFile PasswordFile::named(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return PasswordFile(".", path);
  return PasswordFile(slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1));
}

std::string PasswordFile::path() const {
  if (!ownPlace_ && directory_ == ".") return name_;
  return directory_ == "/" ? "/" + name_ : directory_ + "/" + name_;
}

bool PasswordFile::trusted() const {
  struct stat info;
  if (::stat(directory_.c_str(), &info) != 0) return errno == ENOENT;
  if (!ownedAndPrivate(info)) return false;
  // lstat, so that a symbolic link fails the regular-file test, as read() refuses one with
  // O_NOFOLLOW.
  if (::lstat(path().c_str(), &info) != 0) return errno == ENOENT;
  return S_ISREG(info.st_mode) && ownedAndPrivate(info);
}

TeacherPassword PasswordFile::read(PasswordProblem* problem) const {
  PasswordProblem ignored;
  PasswordProblem& why = problem != nullptr ? *problem : ignored;
  why = {};
  auto closed = [&why](PasswordProblem::Kind kind, int error = 0) {
    // ENOENT wins over the kind passed in, whether the directory or the file is absent.
    why.kind = error == ENOENT ? PasswordProblem::kMissing : kind;
    why.error = error;
    return TeacherPassword();
  };
  UniqueFd dir(::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat info;
  if (!dir.valid() || ::fstat(dir.get(), &info) != 0) return closed(PasswordProblem::kUnreadable, errno);
  // O_NONBLOCK keeps a FIFO of this name from blocking the open until a writer comes.
  UniqueFd file(::openat(dir.get(), name_.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  struct stat fileInfo;
  if (!file.valid() || ::fstat(file.get(), &fileInfo) != 0) {
    // ELOOP here means the name is a symbolic link, reported like any other non-regular file, with
    // error 0.
    return closed(PasswordProblem::kUnreadable, errno == ELOOP ? 0 : errno);
  }
  if (!S_ISREG(fileInfo.st_mode)) return closed(PasswordProblem::kUnreadable);
  if (!ownedAndPrivate(info) || !ownedAndPrivate(fileInfo)) return closed(PasswordProblem::kNotTrusted);
  // One byte more than allowed, so that a read of 1025 bytes shows the line is too long.
  std::string line(kLongestLine + 1, '\0');
  const ssize_t got = readAt(file.get(), line.data(), line.size(), 0);
  if (got < 0) return closed(PasswordProblem::kUnreadable, errno);
  if (got == 0 || static_cast<size_t>(got) > kLongestLine) return closed(PasswordProblem::kNoPassword);
  line.resize(static_cast<size_t>(got));
  if (line.back() == '\n') line.pop_back();
  TeacherPassword stored = TeacherPassword::fromHash(std::move(line));
  if (!stored.configured()) return closed(PasswordProblem::kNoPassword);
  return stored;
}

bool PasswordFile::store(const std::string& hash) const {
  if (name_.empty() || (ownPlace_ && directory_[0] != '/')) return false;
  if (!makeDirectories(directory_, ownPlace_ ? 0700 : 0755)) return false;
  UniqueFd dir(::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  // mkdir leaves the mode of an existing directory alone, so the default one is set to 0700 here.
  if (!dir.valid() || (ownPlace_ && ::fchmod(dir.get(), 0700) != 0)) return false;
  struct stat old;
  const bool exists = ::fstatat(dir.get(), name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && !S_ISREG(old.st_mode)) return false;
  ReplacementFile replacement;
  // The first step to fail ends the chain, so replace() runs only after the whole line is written
  // and synced.
  return replacement.create(dir.get(), name_, exists ? &old : nullptr, 0600) &&
         replacement.write(hash + "\n") && replacement.sync() && replacement.replace();
}

}  // namespace qingwu
