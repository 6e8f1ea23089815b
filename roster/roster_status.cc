/*
 * Builds the failed statuses, each factory filling in just the fields its kind needs; line stays
 * 0, as no failure here concerns one.
 */
#include "roster/roster_status.h"

#include <cerrno>

namespace qingwu {

RosterStatus RosterStatus::fromErrno(int error, Kind doing, std::string file) {
  // These override `doing`: ENOSPC while opening gives kWriteFailed, EACCES stays kOpenFailed.
  const bool noRoom = error == ENOSPC || error == EDQUOT || error == EFBIG;
  RosterStatus status(noRoom ? kWriteFailed : doing, 0);
  status.error = error;
  status.file = std::move(file);
  return status;
}

RosterStatus RosterStatus::notARegularFile() {
  RosterStatus status(kOpenFailed, 0);
  // error stays 0, so this flag alone tells the case from an open that failed with an errno.
  status.notRegular = true;
  return status;
}

RosterStatus RosterStatus::lockNotTrusted(std::string name, uid_t owner, bool sharedDirectory) {
  RosterStatus status(kLockNotTrusted, 0);
  status.lockName = std::move(name);
  status.owner = owner;
  status.sharedDirectory = sharedDirectory;
  return status;
}

RosterStatus RosterStatus::lockUnopenable(std::string name, uid_t owner, gid_t group, mode_t mode) {
  RosterStatus status(kLockUnopenable, 0);
  status.lockName = std::move(name);
  status.owner = owner;
  status.group = group;
  status.mode = mode;
  return status;
}

}  // namespace qingwu
