#pragma once
// Runs a piece of a test in a child process that has given up root, for the
// cases that depend on permissions: root may read and write anything.

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace qingwu::test {

inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNoGroup = 65534;

// Runs `body` as `user` with primary group `group` and the supplementary
// `groups`, and returns its result (0 to 99), or -1 when it did not end
// normally. When the tests do not run as root the body runs as the user
// the tests run as.
inline int runAsUser(uid_t user, gid_t group, const std::vector<gid_t>& groups,
                     const std::function<int()>& body) {
  pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 &&
        (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(group) != 0 ||
         ::setuid(user) != 0)) {
      ::_exit(100);
    }
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int runAsNobody(const std::function<int()>& body) {
  return runAsUser(kNobody, kNoGroup, {}, body);
}

}  // namespace qingwu::test
