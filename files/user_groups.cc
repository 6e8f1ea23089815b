/*
 * Looks a user up in the user database and compares the primary group before fetching the full
 * list.
 */
#include "files/user_groups.h"

#include <grp.h>
#include <pwd.h>

#include <vector>

namespace qingwu {

bool userInGroup(uid_t user, gid_t group) {
  struct passwd* entry = ::getpwuid(user);
  if (entry == nullptr) return false;
  if (entry->pw_gid == group) return true;
  int count = 64;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  if (::getgrouplist(entry->pw_name, entry->pw_gid, groups.data(), &count) < 0) {
    // The failed call left the needed number in count, say 100 for 100 groups.
    groups.resize(static_cast<size_t>(count));
    if (::getgrouplist(entry->pw_name, entry->pw_gid, groups.data(), &count) < 0) return false;
  }
  // Cuts unused slots, whose zeros would otherwise match group 0.
  groups.resize(static_cast<size_t>(count));
  for (gid_t member : groups) {
    if (member == group) return true;
  }
  return false;
}

}  // namespace qingwu
