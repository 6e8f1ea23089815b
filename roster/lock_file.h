#pragma once
// The file a roster's writers take turns on: `.NAME.lock` beside the roster,
// held with flock and never removed. Only those who may write the roster
// can open it: its mode gives read and write to exactly the classes that
// the roster's mode lets write (0664 -> 0660, 0644 -> 0600, 0666 -> 0666),
// and it has the roster's group. While held it holds one line: the
// holder's login name, process id and the time its command began.
//
// Every writer must take the same lock, whoever made it, so an existing
// lock file counts when its owner is root or may write the roster by the
// roster's mode; any other (planted by someone who may only read, say) is
// left alone and refused.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "files/unique_fd.h"

namespace qingwu {

// ".Student.txt.lock" for "Student.txt".
std::string lockFileNameFor(const std::string& rosterName);

// The lock file's mode for a roster of mode `rosterMode`.
mode_t lockFileMode(mode_t rosterMode);

// Whether `user` may write a file of status `file` by its mode alone: its
// owner when the owner may, a member of its group when the group may,
// anyone when others may.
bool mayWriteByMode(uid_t user, const struct stat& file);

// The login name of `user`, or its number when it has none.
std::string loginName(uid_t user);

struct LockFileOpening {
  enum Outcome {
    kOpened,      // `fd` is the lock file, open for reading and writing
    kNoRoom,      // there is none, and the directory takes no new file
    kNotTrusted,  // a lock file of `owner`'s that may not be used
    kFailed,      // errno tells
  };
  Outcome outcome = kFailed;
  UniqueFd fd;
  uid_t owner = 0;
};

// Opens the lock file `name` in the open `directory`, creating it when it is
// missing, for the roster of status `roster`.
LockFileOpening openLockFile(int directory, const std::string& name, const struct stat& roster);

// Writes the holder's line into the held lock file, or reads it: the login
// name alone, empty when there is none.
void writeHolder(int fd);
void clearHolder(int fd);
std::string readHolder(int fd);

}  // namespace qingwu
