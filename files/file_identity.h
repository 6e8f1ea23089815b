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

// Which file, how long, and when it last changed: what a write to it, a
// rename over it or a change of its times (utimensat) makes different. Its
// change time is set by the kernel alone, from the coarse real-time clock.
struct FileStamp {
  FileIdentity identity;
  off_t size = 0;
  struct timespec modified = {};
  struct timespec changed = {};

  static FileStamp of(const struct stat& info) {
    return {FileIdentity::of(info), info.st_size, info.st_mtim, info.st_ctim};
  }

  bool operator==(const FileStamp& other) const {
    return identity == other.identity && size == other.size && same(modified, other.modified) &&
           same(changed, other.changed);
  }
  bool operator!=(const FileStamp& other) const { return !(*this == other); }

 private:
  static bool same(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  }
};

}  // namespace qingwu
