#pragma once
// Where a test binds a Unix socket named `name`: in `directory`, or, where
// that path is longer than a socket's address holds (a long TMPDIR, a name
// of Chinese characters), in a directory of its own under /tmp, which goes
// with this object.

#include <stdlib.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace qingwu::test {

class SocketPath {
 public:
  SocketPath(const std::string& directory, const std::string& name) : path_(directory + "/" + name) {
    if (path_.size() < sizeof(sockaddr_un::sun_path)) return;
    std::string pattern = "/tmp/qingwu-socket-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return;
    own_ = pattern;
    path_ = own_ + "/" + name;
  }
  ~SocketPath() {
    std::error_code ignored;
    ::unlink(path_.c_str());
    if (!own_.empty() && ::getpid() == maker_) std::filesystem::remove_all(own_, ignored);
  }
  SocketPath(const SocketPath&) = delete;
  SocketPath& operator=(const SocketPath&) = delete;

  const std::string& path() const { return path_; }

 private:
  pid_t maker_ = ::getpid();
  std::string path_;
  std::string own_;
};

}  // namespace qingwu::test
