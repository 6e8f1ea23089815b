#pragma once
// Which file a name leads to: its device and inode. A rename of another file
// over the name, or a link swapped in its place, gives another identity.

#include <sys/stat.h>

namespace qingwu {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;

  static FileIdentity of(const struct stat& info) { return {info.st_dev, info.st_ino}; }

  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
  bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

}  // namespace qingwu
