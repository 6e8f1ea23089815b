#pragma once
// The roster file of one run of the program: taking turns on it, reading it
// and writing it, in three parts (roster_locking.cc, roster_reading.cc,
// roster_writing.cc). How the turns are kept, and why, is told once, at the
// top of roster_locking.cc.
//
// A command resolves the roster's path once (locate()) and hands where it
// led to every call; roster_command.h does that for the commands and the
// import. Calling sequence of a command that changes the roster:
//
//   FileLocation location;   roster.locate(&location);
//   RosterLock lock;
//   RosterStatus status = roster.lock(std::move(location), &lock, waiter);
//   if (status.ok()) status = roster.load(lock, list);
//   ... the dialog changes the list ...
//   if (status.ok()) status = roster.save(lock, list);
//   lock.release();                                      // or its destructor
//
// A command that only views may let the lock go right after load() and take
// it again for a save, which it makes only where unchangedSince() says the
// file is still the one it loaded. A reader that takes no lock calls
// load(location, list) alone.
//
// Errors: every call says what went wrong as a RosterStatus (roster_status.h);
// none prints. After a failed lock() the lock is not held. After a failed
// save() the file holds what it held before, except where the in-place
// rewrite was interrupted by a crash (in_place_rewrite.h). A list whose load
// failed is left empty or part-filled and is read again by the next load().

#include <cstdint>
#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

#include "files/file_identity.h"
#include "files/file_location.h"
#include "roster/known_content.h"
#include "roster/lock_waiter.h"
#include "roster/roster_lock.h"
#include "roster/roster_status.h"
#include "roster/student_list.h"

namespace qingwu {

inline constexpr const char* kRosterFileName = "Student.txt";

class FormAgainstFile;

// What a load found: the file's stamp as it was read, and whether its bytes
// were exactly the form a save writes. Where the stamp could not be trusted
// (it was read in the step of time the file last changed in), the digest
// of the bytes read, which tells the file as it was (known_content.h).
struct LoadedFrom {
  FileStamp stamp;
  bool savedForm = false;
  std::optional<uint64_t> racyDigest;
};

// Where a save of another user's roster had to keep the rights of its
// owner or group (files/access_list.h): in named entries of the new file's
// access list, or by rewriting the roster in place, where the file system
// keeps no access lists.
struct RightsKept {
  enum Kind { kNone, kInAccessList, kInPlace };
  Kind kind = kNone;
  uid_t owner = 0;  // the old file's owner and group
  gid_t group = 0;
  bool ownerKept = false;  // which of them needed it
  bool groupKept = false;
  uid_t newOwner = 0;  // the new file's owner and group
  gid_t newGroup = 0;
};

// What a run's saves have to say, each the first time it happens: the
// commands' layer says them (commands/roster_messages.h).
struct RosterNotices {
  // The first time a save had to keep another user's rights, how; of kind
  // kNone else.
  RightsKept rightsKept;
  // The lock file's name, the first time the roster itself was locked
  // because the directory takes no new file; else empty.
  std::string lockFallback;
  // The undo file's name, when the first changing save could not keep it
  // (undo_file.h); else empty.
  std::string undoMissed;
};

class RosterFile {
 public:
  explicit RosterFile(std::string path) : path_(std::move(path)) {}
  RosterFile(const RosterFile&) = delete;
  RosterFile& operator=(const RosterFile&) = delete;

  const std::string& path() const { return path_; }

  // Where the path leads now (file_location.h); false with errno set.
  bool locate(FileLocation* location) const { return locateFile(path_, location); }

  // Creates a roster of zero bytes when nothing is at `location`. Anything
  // that is there, readable or not, is left alone.
  RosterStatus ensureExists(const FileLocation& location) const;

  // Whether this user may write the roster file (its mode, and an access
  // list where it has one; root may): only writers take the lock, anyone
  // else reads it as a reader does and makes no lock file. A missing
  // roster counts as writable: whoever makes it may write it.
  bool mayWrite(const FileLocation& location) const;

  // -- Taking turns (roster_locking.cc) --

  // Waits for and takes the exclusive lock on the roster at `location`,
  // creating a missing roster; the lock keeps where the path led.
  // `waiter` hears of a wait and may give it up (kGaveUp). Afterwards the
  // lock holds the file as the last holder left it. A lock file that may
  // not be used gives kLockNotTrusted; a user who may not write the roster
  // gets kReadOnly, and no lock file is made.
  RosterStatus lock(FileLocation location, RosterLock* lock, LockWaiter& waiter) const;

  // -- Reading (roster_reading.cc) --

  // Makes `list` hold the records of the locked roster, or without a lock,
  // of the file at `location`: a save replaces the file whole, so a
  // reader sees one roster or the other. A list that this roster file loaded
  // or saved before, unchanged since, on a file that is still exactly as it
  // was then (KnownContent), is kept as it is, not read again; any other list
  // loses its records first. `from`, when given, is told what was found.
  // Fails with kOpenFailed when the file is missing or not a regular file,
  // with kFormatFault at a field that cannot be read, and with kOutOfMemory.
  RosterStatus load(RosterLock& lock, StudentList& list, LoadedFrom* from = nullptr);
  RosterStatus load(const FileLocation& location, StudentList& list, LoadedFrom* from = nullptr);

  // The list of the run's commands, kept between them (see load()).
  StudentList& records() { return records_; }

  // Whether the locked roster is the file, with the stamp, that `from`
  // found, and with the bytes where the stamp alone cannot tell.
  bool unchangedSince(const RosterLock& lock, const LoadedFrom& from) const;

  // -- Writing (roster_writing.cc) --

  // Makes the locked roster hold the records of `list`; save_plan.h has
  // its outcomes as a table.
  //  - When the file holds those bytes already, nothing is written, no write
  //    permission is needed and the file keeps its inode and times: known
  //    from the last load or save (KnownContent), or else by comparing the
  //    saved form with the file's bytes, block by block.
  //  - Otherwise the path must still lead to the locked file (kChangedElsewhere
  //    if another program replaced it), which must be writable (kOpenFailed).
  //    The new content goes to a temporary file beside it, which is synced
  //    and renamed over it: a failure or a kill leaves the old roster or the
  //    new one. The first such save of the run keeps the old file as NAME~.
  //  - Where the directory takes no new file, the file is rewritten in place
  //    (in_place_rewrite.h); a crash in the middle of that is not survived.
  // REQUIRES: `lock` is held.
  RosterStatus save(RosterLock& lock, const StudentList& list);

  // Whether the locked roster can be saved at all: it can be opened for
  // writing (a save replaces it or rewrites it in place).
  bool canSave(const RosterLock& lock) const;

  // What this run's saves have to say, until it has been said (taken).
  const RosterNotices& notices() const { return notices_; }
  RosterNotices takeNotices();

 private:
  void noteRightsKept(const RightsKept& kept);
  // The steps of save() (roster_writing.cc).
  struct Replacing {
    RosterStatus status;
    bool refused = false;   // the directory takes no new file: rewrite in place
    bool formUsed = false;  // the form went to the replacement already
  };
  void formToWrite(const RosterLock& lock, const StudentList& list, const struct stat& old,
                   std::optional<FormAgainstFile>* form);
  Replacing saveByReplacing(RosterLock& lock, const StudentList& list, FormAgainstFile& form,
                            const struct stat& named, bool firstChange);
  RosterStatus saveInPlace(RosterLock& lock, const StudentList& list, FormAgainstFile& form,
                           int writable, bool formUsed, bool firstChange);
  RosterStatus lockTheRosterItself(RosterLock* lock, FileLocation location,
                                   LockWaiter& waiter) const;
  // Makes `list` hold the roster open as `fd`, found with `stamp` after
  // `clock`, unless it holds it already (load()).
  RosterStatus readUnlessKnown(int fd, const FileStamp& stamp, const struct timespec& clock,
                               StudentList& list, LoadedFrom* from);

  std::string path_;
  StudentList records_;
  KnownContent known_;             // what the roster file is known to hold
  bool changedInThisRun_ = false;  // a save of this run has changed the file
  mutable RosterNotices notices_;  // to be said; the lock's fallback is noted by lock()
  bool rightsSaid_ = false;        // rights were kept once in this run
  mutable bool fellBack_ = false;  // the roster itself was locked in this run
};

}  // namespace qingwu
