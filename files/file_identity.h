#pragma once
// Which file a name leads to: its device and inode. A rename of another file
// over the name, or a link swapped in its place, gives another identity.

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <numeric>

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
// change time is set by the kernel alone, from the coarse real-time clock,
// rounded down to what the file system keeps: nanoseconds on ext4 with
// large inodes, xfs or tmpfs; whole seconds on ext4 with 128-byte inodes
// or ext3; two seconds on FAT; 10 ms on exFAT; 100 ns on NTFS.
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

  // The coarsest step in which the file system can have kept these times:
  // a file system keeps times in steps that divide a second (or in two
  // seconds, as FAT does), so its own step divides each time's nanoseconds
  // and is no coarser than this. Whole seconds where both fall on one.
  struct timespec resolution() const {
    const long step = std::min(stepOf(modified), stepOf(changed));
    return {step / kNanoseconds, step % kNanoseconds};
  }

 private:
  static constexpr long kNanoseconds = 1000000000;

  // The largest step of a file system's clock that `time` lies on.
  static long stepOf(const struct timespec& time) {
    if (time.tv_nsec != 0) return std::gcd(time.tv_nsec, kNanoseconds);
    return time.tv_sec % 2 == 0 ? 2 * kNanoseconds : kNanoseconds;
  }

  static bool same(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  }
};

}  // namespace qingwu
