#include "files/replacement_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "files/extended_attributes.h"
#include "files/file_io.h"

namespace qingwu {
namespace {

// Six letters or digits, so that a temporary name is hard to guess and two
// saves never pick the same one.
constexpr size_t kSuffixLength = 6;

std::string randomSuffix() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[kSuffixLength] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(::rand());
  }
  std::string suffix;
  // sizeof counts the closing zero byte, so the divisor is 63 - 1 = 62: byte 200 gives 200 % 62 =
  // 14, the letter O.
  for (unsigned char byte : bytes) suffix += kLetters[byte % (sizeof kLetters - 1)];
  return suffix;
}

}  // namespace

std::string temporaryNameFor(const std::string& name) { return "." + name + "." + randomSuffix(); }

mode_t newFileMode() {
  // umask() tells the old mask only by setting a new one, hence the second call to put it back. A
  // mask of 0022 gives 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void removeLeftoverTemporaries(int directory, const std::string& name) {
  const int copy = ::dup(directory);
  DIR* entries = copy < 0 ? nullptr : ::fdopendir(copy);
  if (entries == nullptr) {
    if (copy >= 0) ::close(copy);
    return;
  }
  // The copy shares the directory's offset, which an earlier listing left
  // at its end: from the start again.
  ::rewinddir(entries);
  const std::string prefix = "." + name + ".";
  const uid_t user = ::geteuid();
  while (struct dirent* entry = ::readdir(entries)) {
    const std::string found = entry->d_name;
    if (found.size() != prefix.size() + kSuffixLength || found.compare(0, prefix.size(), prefix) != 0 ||
        !std::all_of(found.begin() + static_cast<long>(prefix.size()), found.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)); })) {
      continue;
    }
    struct stat info;
    if (::fstatat(directory, found.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode) && info.st_uid == user) {
      ::unlinkat(directory, found.c_str(), 0);
    }
  }
  ::closedir(entries);
}

void syncDirectory(int directory) { ::fsync(directory); }

ReplacementFile::~ReplacementFile() {
  if (file_.valid() && !replaced_) ::unlinkat(directory_, temporary_.c_str(), 0);
}

bool ReplacementFile::create(int directory, const std::string& name, const struct stat* old,
                             mode_t mode) {
  directory_ = directory;
  name_ = name;
  for (int attempt = 0; attempt < 100 && !file_.valid(); ++attempt) {
    temporary_ = temporaryNameFor(name);
    file_ = UniqueFd(::openat(directory, temporary_.c_str(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file_.valid() && errno != EEXIST) return false;
  }
  if (!file_.valid()) return false;
  if (old == nullptr) return ::fchmod(file_.get(), mode) == 0;
  // The old owner where the user may give it away, else the group alone:
  // neither is a fault. The permission bits are kept always, and after the
  // attributes, because a change of owner clears the set-id bits, and the
  // ACL copied may carry bits for others that another user's file does not
  // pass on; the entries that keep the old owner's rights come last, with
  // the mask they need.
  if (::fchown(file_.get(), old->st_uid, old->st_gid) != 0) {
    int ignored = ::fchown(file_.get(), static_cast<uid_t>(-1), old->st_gid);
    (void)ignored;
  }
  const bool keepAll = attributesOf_ >= 0 && !takeOver_;
  if (keepAll && !copyExtendedAttributes(attributesOf_, file_.get())) return giveUp(directory);
  if (takeOver_) dropAccessList(file_.get());
  mode_t bits = old->st_mode & 07777;
  if (old->st_uid != ::geteuid()) {
    bits &= ~static_cast<mode_t>(S_ISUID | S_ISGID | S_ISVTX | S_IXUSR | S_IXGRP | S_IXOTH);
    if (!keepAll) bits &= ~static_cast<mode_t>(S_IWOTH);
  }
  if (::fchmod(file_.get(), bits) != 0) return giveUp(directory);
  struct stat fresh;
  if (keepAll && (::fstat(file_.get(), &fresh) != 0 ||
                  !carryRightsOver(attributesOf_, *old, file_.get(), fresh, &carried_))) {
    rightsNeedAnAccessList_ = errno == EPERM;
    return giveUp(directory);
  }
  return true;
}

bool ReplacementFile::giveUp(int directory) {
  const int error = errno;
  ::unlinkat(directory, temporary_.c_str(), 0);
  file_ = UniqueFd();
  errno = error;
  return false;
}

bool ReplacementFile::write(std::string_view bytes) { return writeAll(file_.get(), bytes); }

bool ReplacementFile::copyFrom(int from, off_t length) {
  return copyPrefix(from, file_.get(), length);
}

bool ReplacementFile::copyFrom(int from, off_t offset, off_t length) {
  return copyRange(from, offset, file_.get(), length);
}

bool ReplacementFile::sync() { return ::fsync(file_.get()) == 0; }

bool ReplacementFile::replace() {
  if (::renameat(directory_, temporary_.c_str(), directory_, name_.c_str()) != 0) return false;
  // The temporary name no longer exists, so the destructor must not try to remove it.
  replaced_ = true;
  syncDirectory(directory_);
  return true;
}

}  // namespace qingwu
