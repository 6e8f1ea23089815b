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

RosterStatus RosterStatus::lockNotTrusted(std::string name, uid_t owner) {
  RosterStatus status(kLockNotTrusted, 0);
  status.lockName = std::move(name);
  status.owner = owner;
  return status;
}

}  // namespace qingwu
