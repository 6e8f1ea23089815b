#include "roster/roster_status.h"

#include <cerrno>

namespace qingwu {

RosterStatus RosterStatus::fromErrno(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return {kWriteFailed, 0};
    default:
      return {kOpenFailed, 0};
  }
}

RosterStatus RosterStatus::lockNotTrusted(std::string name, uid_t owner, bool sharedDirectory) {
  RosterStatus status(kLockNotTrusted, 0);
  status.lockName = std::move(name);
  status.owner = owner;
  status.sharedDirectory = sharedDirectory;
  return status;
}

RosterStatus RosterStatus::lockUnopenable(std::string name, uid_t owner, gid_t group,
                                          mode_t mode) {
  RosterStatus status(kLockUnopenable, 0);
  status.lockName = std::move(name);
  status.owner = owner;
  status.group = group;
  status.mode = mode;
  return status;
}

}  // namespace qingwu
