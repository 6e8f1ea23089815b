#pragma once
// The file a roster's writers take turns on: `.NAME.lock` beside the roster,
// held with flock and never removed (only ever replaced, as said below). It is readable and writable by the
// roster's owner and the roster's group (0660), and by others only where
// the roster is writable by others (0666): the roster's group is the circle
// trusted not to hold the lock by hand. A new one gets the roster's group,
// and when root makes it, the roster's owner; whoever owns it, or root, puts
// its group and mode right each time they open it, so that a lock file left
// narrow by an earlier mode of the roster, or made by root, lets the
// roster's writers in again. One left wider than the roster allows (made
// while others might write the roster, or of another group) is replaced
// instead, a new one renamed over it: anyone who opened it then could hold
// it for ever, and a change of mode does not take an open file away. A
// writer who may open it only for reading still
// takes its lock (flock needs no write right), but cannot say who holds it.
// While held it holds one line: the holder's login name, process id,
// terminal and the time the lock was taken.
//
// Its access list gives read and write to the roster's writers that its
// mode leaves out: those the roster's access list names, and the roster's
// owner and group where a colleague made the lock file.
//
// Every writer must take the same lock, whoever made it, so an existing
// lock file counts when its owner is root or may write the roster by the
// roster's mode or access list, and only while it is a plain file with one link: a hard
// link to the roster, say, is never written. Any other lock file (planted
// by someone who may only read) is left alone and refused.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "files/unique_fd.h"

namespace qingwu {

// ".Student.txt.lock" for "Student.txt".
std::string lockFileNameFor(const std::string& rosterName);

// The lock file's mode for a roster of mode `rosterMode`.
mode_t lockFileMode(mode_t rosterMode);


// The login name of `user`, or its number when it has none; the same for
// the group `group`.
std::string loginName(uid_t user);
std::string groupName(gid_t group);

struct LockFileOpening {
  enum Outcome {
    kOpened,      // `fd` is the lock file (`writable` or open for reading only)
    kNoRoom,      // there is none, and the directory takes no new file
    kNotTrusted,  // a lock file of `owner`'s, or no plain file, not to be used
    kUnopenable,  // a trusted lock file this user may not open: `info` has it
    kFailed,      // errno tells
  };
  Outcome outcome = kFailed;
  UniqueFd fd;
  bool writable = false;
  struct stat info = {};  // the lock file's status, where there is one
};

// The roster a lock file is for: open as `fd`, of status `info`.
struct LockedRoster {
  int fd = -1;
  struct stat info = {};
};

// Opens the lock file `name` in the open `directory`, creating it when it is
// missing, for `roster`.
LockFileOpening openLockFile(int directory, const std::string& name, const LockedRoster& roster);

// Whether the name `name` in `directory` still leads to the lock file open
// as `fd`, and that is still a plain file of one link.
bool stillTheLockFile(int directory, const std::string& name, int fd);

// Who holds a lock file: its holder's line, read back.
struct LockHolder {
  std::string name;      // the login name; empty when not known
  std::string terminal;  // "pts/3"; empty when the holder has none
  std::string date;      // "2026-12-20"
  std::string time;      // "14:02:11"
  pid_t process = -1;    // where known: the process that holds the mark
};

// Who a process is that holds a lock on the roster: its owner's login name
// where the system shows it, and its number.
LockHolder holderOfProcess(pid_t process);

// Writes the holder's line into the held lock file, or reads it.
void writeHolder(int fd);
void clearHolder(int fd);
LockHolder readHolder(int fd);

}  // namespace qingwu
