#pragma once
// A file system of the test's own, as schools have them: an ext4 in a file,
// loop-mounted, made with 128-byte inodes so that it keeps whole seconds
// (as ext3-era images and many USB sticks do), or one that keeps no access
// lists (a ramfs, as a FAT stick or an old network mount keeps none). Only
// root may mount; where that is refused, or the tools are missing, ready()
// is false and why() says so. The mount and its image go with the object,
// whatever the test did.

#include <string>

namespace qingwu::test {

class TestMount {
 public:
  enum class Kind {
    kWholeSecondStamps,  // mkfs.ext4 -I 128
    kNoAccessLists,      // mount -t ramfs
  };

  explicit TestMount(Kind kind);
  ~TestMount();
  TestMount(const TestMount&) = delete;
  TestMount& operator=(const TestMount&) = delete;

  bool ready() const { return mounted_; }
  const std::string& why() const { return why_; }
  // The mounted file system's root, which everybody may enter.
  const std::string& path() const { return mountPoint_; }

 private:
  // Checks that the file system is what the kind says; else why_.
  bool isAsMade(Kind kind);

  std::string place_;  // the test's directory: the image and the mount point
  std::string mountPoint_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace qingwu::test
