#include "files/extended_attributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace qingwu {
namespace {

constexpr const char* kAccessAcl = "system.posix_acl_access";

// The names of the attributes of `fd`, or nothing where it has none or the
// file system keeps none. False when they cannot be listed.
bool attributeNames(int fd, std::vector<std::string>* names) {
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    std::string list(static_cast<size_t>(size), '\0');
    const ssize_t got = ::flistxattr(fd, list.data(), list.size());
    if (got < 0 && errno == ERANGE) continue;  // grew meanwhile
    if (got < 0) return false;
    for (size_t at = 0; at < static_cast<size_t>(got); at += std::strlen(list.data() + at) + 1) {
      names->emplace_back(list.data() + at);
    }
    return true;
  }
}

// The value of attribute `name` of `fd`; false when it has none.
bool attributeValue(int fd, const std::string& name, std::string* value) {
  for (;;) {
    const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return false;
    value->assign(static_cast<size_t>(size), '\0');
    const ssize_t got = ::fgetxattr(fd, name.c_str(), value->data(), value->size());
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return false;
    value->resize(static_cast<size_t>(got));
    return true;
  }
}

bool refused() {
  errno = EPERM;
  return false;
}

}  // namespace

bool copyExtendedAttributes(int from, int to) {
  std::vector<std::string> names;
  if (!attributeNames(from, &names)) return refused();
  bool accessAcl = false;
  std::string value;
  std::string present;
  for (const std::string& name : names) {
    accessAcl = accessAcl || name == kAccessAcl;
    if (!attributeValue(from, name, &value)) return refused();
    // A label the kernel gave the new file already (security.selinux) may
    // not be settable by the user, and needs no setting.
    if (attributeValue(to, name, &present) && present == value) continue;
    if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) return refused();
  }
  if (!accessAcl && ::fremovexattr(to, kAccessAcl) != 0 && errno != ENODATA &&
      errno != ENOTSUP) {
    return refused();
  }
  return true;
}

}  // namespace qingwu
