#pragma once
// Who may write a file that another user's save replaces, through the POSIX
// access list (acl(5), read and written with libacl). A save by rename
// puts a new file, owned by the one who saves, in the old one's place: where
// the old owner, or the old group, cannot be given the new file, they would
// lose what they could do with the old one.
//
//   the old file's           on the new file
//   owner                    a named user entry with the owner's rights,
//                            where the new file's group or others would give
//                            fewer
//   group                    a named group entry with the group's rights, where
//                            the new file is of another group whose rights
//                            others would not give them
//   named entries, group     kept as the old mask let them act: the new mask
//   class, others            is the union of the group class, and nobody's
//                            rights grow
//
// Whether a file may have been planted, to be taken over rather than kept,
// is told by its directory: see plantedIn().

#include <sys/stat.h>
#include <sys/types.h>

namespace qingwu {

// What carryRightsOver() had to add.
struct CarriedRights {
  bool owner = false;  // a named entry for the old file's owner
  bool group = false;  // a named entry for the old file's group

  bool any() const { return owner || group; }
};

// Gives the file open as `to`, of status `fresh`, whose mode is the old
// one's already, the access list under which everybody who had rights on
// the file open as `from`, of status `old`, keeps them (the table above).
// Where nobody would lose a right, `to` is left as it is. False with errno
// EPERM where an entry is needed and the file system keeps no access lists.
bool carryRightsOver(int from, const struct stat& old, int to, const struct stat& fresh,
                     CarriedRights* carried);

// Whether a file of status `file` in the open `directory` may have been
// planted there: the directory lets anybody make files in it (others may
// write it), and the file's owner is none of those it lets make files
// otherwise (root, its owner, a member of its group where the group may
// write, a user or group its access list lets write).
bool plantedIn(int directory, const struct stat& file);

// Takes away the access list that the file open as `fd` got from its
// directory's default, as a file made new gets it.
void dropAccessList(int fd);

// Whether `user` may write the file open as `fd`, of status `info`, by its
// mode and its access list (root may).
bool userMayWrite(uid_t user, int fd, const struct stat& info);

// A roster's lock file is for the roster's writers: gives the lock file
// open as `lock`, of status `lockInfo` and mode `mode` already, read and
// write for each user and group that the access list of the roster open as
// `roster`, of status `rosterInfo`, lets write it, and for the roster's
// owner and group where they are not the lock file's, and takes any other
// named entry away. Nothing where none is needed. False where one is needed
// and the file system keeps no access lists.
bool letTheRostersWritersIn(int roster, const struct stat& rosterInfo, int lock,
                            const struct stat& lockInfo);

// Whether the access list of the lock file open as `lock` names a user or
// group who may not write the roster (letTheRostersWritersIn()).
bool namesOthersThanTheRostersWriters(int lock, int roster, const struct stat& rosterInfo);

}  // namespace qingwu
