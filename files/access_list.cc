#include "files/access_list.h"

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <optional>
#include <string>

#include "files/user_groups.h"

namespace qingwu {
namespace {

constexpr unsigned kRead = 4;
constexpr unsigned kWrite = 2;
constexpr unsigned kExecute = 1;

// An access list as plain data: each entry's rights as rwx bits.
struct Entries {
  unsigned user = 0;
  unsigned group = 0;
  unsigned other = 0;
  std::optional<unsigned> mask;
  std::map<uid_t, unsigned> users;
  std::map<gid_t, unsigned> groups;
};

// Frees an acl_t however the function that got it ends.
class OwnedAcl {
 public:
  explicit OwnedAcl(acl_t acl) : acl_(acl) {}
  ~OwnedAcl() {
    if (acl_ != nullptr) acl_free(acl_);
  }
  OwnedAcl(const OwnedAcl&) = delete;
  OwnedAcl& operator=(const OwnedAcl&) = delete;
  acl_t get() const { return acl_; }

 private:
  acl_t acl_;
};

unsigned rightsOf(acl_entry_t entry) {
  acl_permset_t permissions;
  if (acl_get_permset(entry, &permissions) != 0) return 0;
  return (acl_get_perm(permissions, ACL_READ) == 1 ? kRead : 0) |
         (acl_get_perm(permissions, ACL_WRITE) == 1 ? kWrite : 0) |
         (acl_get_perm(permissions, ACL_EXECUTE) == 1 ? kExecute : 0);
}

bool read(acl_t acl, Entries* entries) {
  acl_entry_t entry;
  for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
    acl_tag_t tag;
    if (acl_get_tag_type(entry, &tag) != 0) return false;
    const unsigned rights = rightsOf(entry);
    switch (tag) {
      case ACL_USER_OBJ: entries->user = rights; break;
      case ACL_GROUP_OBJ: entries->group = rights; break;
      case ACL_OTHER: entries->other = rights; break;
      case ACL_MASK: entries->mask = rights; break;
      case ACL_USER:
      case ACL_GROUP: {
        void* qualifier = acl_get_qualifier(entry);
        if (qualifier == nullptr) return false;
        if (tag == ACL_USER) {
          entries->users[*static_cast<uid_t*>(qualifier)] = rights;
        } else {
          entries->groups[*static_cast<gid_t*>(qualifier)] = rights;
        }
        acl_free(qualifier);
        break;
      }
      default: return false;
    }
  }
  return true;
}

bool add(acl_t* acl, acl_tag_t tag, const void* qualifier, unsigned rights) {
  acl_entry_t entry;
  acl_permset_t permissions;
  if (acl_create_entry(acl, &entry) != 0 || acl_set_tag_type(entry, tag) != 0 ||
      (qualifier != nullptr && acl_set_qualifier(entry, qualifier) != 0) ||
      acl_get_permset(entry, &permissions) != 0 || acl_clear_perms(permissions) != 0) {
    return false;
  }
  if ((rights & kRead) && acl_add_perm(permissions, ACL_READ) != 0) return false;
  if ((rights & kWrite) && acl_add_perm(permissions, ACL_WRITE) != 0) return false;
  if ((rights & kExecute) && acl_add_perm(permissions, ACL_EXECUTE) != 0) return false;
  return acl_set_permset(entry, permissions) == 0;
}

// The access list of `entries`, with the union of its group class as mask.
acl_t made(const Entries& entries) {
  acl_t acl = acl_init(static_cast<int>(4 + entries.users.size() + entries.groups.size()));
  if (acl == nullptr) return nullptr;
  unsigned mask = entries.group;
  bool all = add(&acl, ACL_USER_OBJ, nullptr, entries.user) &&
             add(&acl, ACL_GROUP_OBJ, nullptr, entries.group) &&
             add(&acl, ACL_OTHER, nullptr, entries.other);
  for (const auto& [user, rights] : entries.users) {
    all = all && add(&acl, ACL_USER, &user, rights);
    mask |= rights;
  }
  for (const auto& [group, rights] : entries.groups) {
    all = all && add(&acl, ACL_GROUP, &group, rights);
    mask |= rights;
  }
  all = all && add(&acl, ACL_MASK, nullptr, mask) && acl_valid(acl) == 0;
  if (!all) {
    acl_free(acl);
    return nullptr;
  }
  return acl;
}

// What `user` may do with a file of owner `owner` and group `group` under
// `entries`, whose mask is the union of its group class.
unsigned rightsOfUser(uid_t user, uid_t owner, gid_t group, const Entries& entries) {
  if (user == owner) return entries.user;
  if (auto named = entries.users.find(user); named != entries.users.end()) return named->second;
  bool member = false;
  unsigned rights = 0;
  if (userInGroup(user, group)) {
    member = true;
    rights |= entries.group;
  }
  for (const auto& [named, granted] : entries.groups) {
    if (userInGroup(user, named)) {
      member = true;
      rights |= granted;
    }
  }
  return member ? rights : entries.other;
}

bool refused() {
  errno = EPERM;
  return false;
}

// The access list of the open `fd`: its own, or one of its mode where the
// file system keeps none. Null when it cannot be read.
acl_t accessListOf(int fd, mode_t mode) {
  acl_t acl = acl_get_fd(fd);
  if (acl != nullptr) return acl;
  if (errno == ENOTSUP || errno == EOPNOTSUPP) return acl_from_mode(mode);
  // A directory open as a place alone (O_PATH) is read through its name.
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  acl = acl_get_file(name.c_str(), ACL_TYPE_ACCESS);
  return acl != nullptr ? acl : acl_from_mode(mode);
}

}  // namespace

bool carryRightsOver(int from, const struct stat& old, int to, const struct stat& fresh,
                     CarriedRights* carried) {
  *carried = {};
  if (old.st_uid == fresh.st_uid && old.st_gid == fresh.st_gid) return true;
  const OwnedAcl acl(accessListOf(from, old.st_mode));
  Entries entries;
  if (acl.get() == nullptr || !read(acl.get(), &entries)) return refused();
  // Each entry as it acted, within what the new file's mode lets the group
  // class do (the old mask, less what another's file does not pass on).
  const unsigned limit = (fresh.st_mode >> 3) & 7;
  entries.group &= limit;
  for (auto& [user, rights] : entries.users) rights &= limit;
  for (auto& [group, rights] : entries.groups) rights &= limit;
  entries.user = (fresh.st_mode >> 6) & 7;
  entries.other = fresh.st_mode & 7;
  entries.users.erase(fresh.st_uid);  // the owner's rights are the owner's bits

  const unsigned ownerHad = entries.user;
  if (old.st_uid != fresh.st_uid &&
      (rightsOfUser(old.st_uid, fresh.st_uid, fresh.st_gid, entries) & ownerHad) != ownerHad) {
    entries.users[old.st_uid] |= ownerHad;
    carried->owner = true;
  }
  const unsigned groupHad = entries.group;
  if (old.st_gid != fresh.st_gid && (groupHad & ~entries.other) != 0 &&
      (entries.groups[old.st_gid] & groupHad) != groupHad) {
    entries.groups[old.st_gid] |= groupHad;
    carried->group = true;
  }
  if (!carried->any()) return true;
  const OwnedAcl carriedOver(made(entries));
  if (carriedOver.get() == nullptr || acl_set_fd(to, carriedOver.get()) != 0) return refused();
  return true;
}

bool plantedIn(int directory, const struct stat& file) {
  struct stat info;
  if (::fstat(directory, &info) != 0 || !(info.st_mode & S_IWOTH)) return false;
  const uid_t owner = file.st_uid;
  if (owner == 0 || owner == info.st_uid) return false;
  if ((info.st_mode & S_IWGRP) && userInGroup(owner, info.st_gid)) return false;
  const OwnedAcl acl(accessListOf(directory, info.st_mode));
  Entries entries;
  if (acl.get() == nullptr || !read(acl.get(), &entries)) return true;
  const unsigned mask = entries.mask.value_or(7);
  if (auto named = entries.users.find(owner);
      named != entries.users.end() && (named->second & mask & kWrite)) {
    return false;
  }
  for (const auto& [group, rights] : entries.groups) {
    if ((rights & mask & kWrite) && userInGroup(owner, group)) return false;
  }
  return true;
}

void dropAccessList(int fd) { ::fremovexattr(fd, "system.posix_acl_access"); }

namespace {

// The entries of the open `fd` as they act: each named entry and the
// group's within the mask. False when they cannot be read.
bool actingEntries(int fd, const struct stat& info, Entries* entries) {
  const OwnedAcl acl(accessListOf(fd, info.st_mode));
  if (acl.get() == nullptr || !read(acl.get(), entries)) return false;
  const unsigned mask = entries->mask.value_or(7);
  entries->group &= mask;
  for (auto& [user, rights] : entries->users) rights &= mask;
  for (auto& [group, rights] : entries->groups) rights &= mask;
  return true;
}

// Whether `user` may read and write a file of status `info` under
// `entries`: its mode, where the file has no access list.
bool mayReadAndWrite(uid_t user, const struct stat& info, const Entries& entries) {
  constexpr unsigned kReadWrite = kRead | kWrite;
  return (rightsOfUser(user, info.st_uid, info.st_gid, entries) & kReadWrite) == kReadWrite;
}

// The named entries a roster's lock file of status `lockInfo` needs: read
// and write for each writer of the roster (`roster`, of status
// `rosterInfo`) whom the lock file's mode does not let in already: those
// the roster's access list names, its owner, and its group.
Entries lockEntries(const Entries& roster, const struct stat& rosterInfo,
                    const struct stat& lockInfo) {
  constexpr unsigned kReadWrite = kRead | kWrite;
  Entries lock;
  lock.user = (lockInfo.st_mode >> 6) & 7;
  lock.group = (lockInfo.st_mode >> 3) & 7;
  lock.other = lockInfo.st_mode & 7;
  const Entries byMode = lock;
  std::map<uid_t, bool> users;
  for (const auto& [user, rights] : roster.users) users[user] = (rights & kWrite) != 0;
  users[rosterInfo.st_uid] = users[rosterInfo.st_uid] || (roster.user & kWrite) != 0;
  for (const auto& [user, writes] : users) {
    if (writes && !mayReadAndWrite(user, lockInfo, byMode)) lock.users[user] = kReadWrite;
  }
  std::map<gid_t, bool> groups;
  for (const auto& [group, rights] : roster.groups) groups[group] = (rights & kWrite) != 0;
  groups[rosterInfo.st_gid] = groups[rosterInfo.st_gid] || (roster.group & kWrite) != 0;
  for (const auto& [group, writes] : groups) {
    const bool inByMode = group == lockInfo.st_gid ? (lock.group & kReadWrite) == kReadWrite
                                                   : (lock.other & kReadWrite) == kReadWrite;
    if (writes && !inByMode) lock.groups[group] = kReadWrite;
  }
  return lock;
}

}  // namespace

bool userMayWrite(uid_t user, int fd, const struct stat& info) {
  if (user == 0) return true;
  Entries entries;
  if (!actingEntries(fd, info, &entries)) return false;
  return (rightsOfUser(user, info.st_uid, info.st_gid, entries) & kWrite) != 0;
}

bool letTheRostersWritersIn(int roster, const struct stat& rosterInfo, int lock,
                            const struct stat& lockInfo) {
  Entries writers;
  if (!actingEntries(roster, rosterInfo, &writers)) return true;
  const Entries wanted = lockEntries(writers, rosterInfo, lockInfo);
  Entries present;
  const bool named = actingEntries(lock, lockInfo, &present) &&
                     (!present.users.empty() || !present.groups.empty());
  if (wanted.users.empty() && wanted.groups.empty()) {
    if (named) dropAccessList(lock);
    return true;
  }
  if (named && present.users == wanted.users && present.groups == wanted.groups) return true;
  const OwnedAcl acl(made(wanted));
  if (acl.get() == nullptr || acl_set_fd(lock, acl.get()) != 0) return refused();
  return true;
}

bool namesOthersThanTheRostersWriters(int lock, int roster, const struct stat& rosterInfo) {
  struct stat lockInfo;
  Entries present;
  Entries writers;
  if (::fstat(lock, &lockInfo) != 0 || !actingEntries(lock, lockInfo, &present) ||
      !actingEntries(roster, rosterInfo, &writers)) {
    return false;
  }
  for (const auto& [user, rights] : present.users) {
    if (rights != 0 &&
        !(rightsOfUser(user, rosterInfo.st_uid, rosterInfo.st_gid, writers) & kWrite)) {
      return true;
    }
  }
  for (const auto& [group, rights] : present.groups) {
    const auto named = writers.groups.find(group);
    const unsigned granted = group == rosterInfo.st_gid   ? writers.group
                             : named != writers.groups.end() ? named->second
                                                             : writers.other;
    if (rights != 0 && !(granted & kWrite)) return true;
  }
  return false;
}

}  // namespace qingwu
