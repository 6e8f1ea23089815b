#include "files/file_location.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace qingwu {
namespace {

constexpr int kMostLinks = 40;  // as the kernel's own limit on a path

bool linkIsTrusted(const struct stat& link) {
  return link.st_uid == ::geteuid() || link.st_uid == 0;
}

// Splits `path` into the directory part and the last name. The directory
// part is empty for a bare name and "/" for a name in the root.
void split(const std::string& path, std::string* directory, std::string* name) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    directory->clear();
    *name = path;
    return;
  }
  *directory = slash == 0 ? "/" : path.substr(0, slash);
  *name = path.substr(slash + 1);
}

bool usableName(const std::string& name) {
  return !name.empty() && name != "." && name != "..";
}

// Opens `directory` relative to `from`; an empty one is `from` itself. A
// directory that may be entered but not read (0711) is opened as a place
// alone (O_PATH): the calls relative to it work as ever, only it cannot be
// listed or synced.
UniqueFd openDirectory(int from, const std::string& directory) {
  const char* const name = directory.empty() ? "." : directory.c_str();
  UniqueFd opened(::openat(from, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!opened.valid() && errno == EACCES) {
    opened = UniqueFd(::openat(from, name, O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  return opened;
}

}  // namespace

bool FileLocation::stat(struct stat* info) const {
  return ::fstatat(directory.get(), name.c_str(), info, AT_SYMLINK_NOFOLLOW) == 0;
}

FileLocation FileLocation::duplicate() const {
  FileLocation copy;
  copy.directory = UniqueFd(::fcntl(directory.get(), F_DUPFD_CLOEXEC, 0));
  copy.name = name;
  return copy;
}

bool locateFile(const std::string& path, FileLocation* location) {
  std::string directory;
  split(path, &directory, &location->name);
  location->directory = openDirectory(AT_FDCWD, directory);
  for (int links = 0; links <= kMostLinks; ++links) {
    if (!location->directory.valid() || !usableName(location->name)) return false;
    struct stat info;
    if (!location->stat(&info)) return errno == ENOENT;
    if (!S_ISLNK(info.st_mode)) return true;
    if (!linkIsTrusted(info)) {
      errno = EPERM;
      return false;
    }

    char target[PATH_MAX];
    const ssize_t size =
        ::readlinkat(location->directory.get(), location->name.c_str(), target, sizeof target);
    if (size <= 0 || static_cast<size_t>(size) >= sizeof target) return false;
    split(std::string(target, static_cast<size_t>(size)), &directory, &location->name);
    location->directory = openDirectory(location->directory.get(), directory);
  }
  return false;
}

}  // namespace qingwu
