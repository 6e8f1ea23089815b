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

}  // namespace qingwu
