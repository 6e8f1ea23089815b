#pragma once
// Which groups a user belongs to, as the user database says (the primary
// group and every supplementary one).

#include <sys/types.h>

namespace qingwu {

// Whether `user` is a member of `group`; false for a user with no entry.
bool userInGroup(uid_t user, gid_t group);

}  // namespace qingwu
