#pragma once
// A file system that keeps whole seconds, as ext3-era images, an ext4 made
// with small inodes and many USB sticks do: an ext4 with 128-byte inodes in
// a file of the test's own, loop-mounted. Only root may mount; where that
// is refused, or the tools are missing, ready() is false and why() says
// so. The mount and its image go with the object, whatever the test did.

#include <string>

namespace qingwu::test {

class WholeSecondMount {
 public:
  WholeSecondMount();
  ~WholeSecondMount();
  WholeSecondMount(const WholeSecondMount&) = delete;
  WholeSecondMount& operator=(const WholeSecondMount&) = delete;

  bool ready() const { return mounted_; }
  const std::string& why() const { return why_; }
  // The mounted file system's root, which everybody may enter.
  const std::string& path() const { return mountPoint_; }

 private:
  std::string place_;       // the test's directory: the image and the mount point
  std::string mountPoint_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace qingwu::test
