#pragma once
// The system log as a test sees it: a datagram socket of the test's own,
// which a program run under logNamespace() finds at /dev/log. The program
// then runs in a mount namespace of its own whose /dev is an overlay of the
// real one with /dev/log leading to the test's socket: nothing of the
// machine's /dev, nor its log, is touched, and no setting of the program
// points its security log elsewhere.

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "common/shell_quoted.h"
#include "common/socket_path.h"

namespace qingwu::test {

class LogSocket {
 public:
  // Binds `directory`/log.sock, which anyone may write to.
  explicit LogSocket(const std::string& directory) : place_(directory, "log.sock") {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path().c_str(), sizeof address.sun_path - 1);
    bound_ = fd_ >= 0 &&
             ::bind(fd_, reinterpret_cast<struct sockaddr*>(&address), sizeof address) == 0 &&
             ::chmod(path().c_str(), 0666) == 0;
  }
  ~LogSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  LogSocket(const LogSocket&) = delete;
  LogSocket& operator=(const LogSocket&) = delete;

  bool bound() const { return bound_; }
  const std::string& path() const { return place_.path(); }

  // The next line sent to the log within `milliseconds`, or nothing.
  std::optional<std::string> next(int milliseconds = 10000) {
    struct pollfd ready = {fd_, POLLIN, 0};
    if (::poll(&ready, 1, milliseconds) <= 0) return std::nullopt;
    char line[2048];
    const ssize_t got = ::recv(fd_, line, sizeof line, 0);
    if (got < 0) return std::nullopt;
    return std::string(line, static_cast<size_t>(got));
  }

 private:
  SocketPath place_;
  int fd_ = -1;
  bool bound_ = false;
};

// Writes `directory`/log-namespace.sh and returns the command, ending in a
// blank, that runs a program under it with `socket` as its /dev/log; empty
// when this machine cannot (not root, or no unshare or overlay).
inline std::string logNamespace(const std::string& directory, const LogSocket& socket) {
  if (::geteuid() != 0 || std::system("command -v unshare >/dev/null 2>&1") != 0) return "";
  const std::string script = directory + "/log-namespace.sh";
  std::ofstream(script)
      << "set -e\n"
         "t=" << shellQuoted(directory) << "/ns-$$\n"
         "mount --make-rprivate /\n"
         "mkdir -p \"$t/upper\" \"$t/work\" \"$t/pts\"\n"
         "mount --bind /dev/pts \"$t/pts\"\n"
         "mount -t overlay overlay -o \"lowerdir=/dev,upperdir=$t/upper,workdir=$t/work\" /dev\n"
         "mount --move \"$t/pts\" /dev/pts\n"
         "rm -f /dev/log\n"
         "ln -s " << shellQuoted(socket.path()) << " /dev/log\n"
         "exec \"$@\"\n";
  // Whether it works here at all.
  const std::string probe = "unshare -m sh " + shellQuoted(script) + " test -L /dev/log >/dev/null 2>&1";
  if (std::system(probe.c_str()) != 0) return "";
  return "unshare -m sh " + shellQuoted(script) + " ";
}

}  // namespace qingwu::test
