#pragma once
// One command's work on the roster, at the roster level, for the teacher
// menu's session (commands/session.h) and the import (shell's
// spreadsheet_tasks.h) alike: the roster's path resolved once for the
// command, the lock taken as the work says, the list loaded and saved, and
// what the saves have to say handed back as data (RosterNotices) for the
// caller to say in its own words. Nothing here reads or writes a stream.
//
//   work        lock held                   loaded   written (save())
//   kViews      to load, and to write a     before   a due rewrite, once: where the file was
//               due rewrite                          not in the saved form and has not
//                                                    changed since it was loaded
//   kSaves      the whole command           before   at each save
//   kChanges    the whole command           before   at each save
//   kReplaces   as kChanges                 when the caller keeps the stored records
//   kLooksUp    never (a reader's record    before   never
//               lock while it reads)
//
// One who may not write the roster (RosterFile::mayWrite) takes no lock: a
// view or a save loads as kLooksUp does, a view is never rewritten, a save
// that would have to write is kReadOnly; a change is kReadOnly before
// anything is loaded. A save of a list that has not changed since the
// command's last save is not made again.
//
// Calling sequence:
//   RosterCommand command(roster);                   // the path resolved
//   RosterStatus status = command.begin(work, waiter);
//   if (status.ok()) status = command.load(list);    // unless kReplaces
//   ... the command changes the list ...
//   if (status.ok()) status = command.save(list);
//   notices = command.takeNotices();                 // said by the caller

#include "files/file_location.h"
#include "roster/lock_waiter.h"
#include "roster/roster_file.h"
#include "roster/roster_lock.h"
#include "roster/roster_status.h"
#include "roster/student_list.h"

namespace qingwu {

enum class RosterWork { kViews, kSaves, kChanges, kReplaces, kLooksUp };

// Whether a work changes the roster: refused before anything is loaded for
// one who may not write it.
constexpr bool changesTheRoster(RosterWork work) {
  return work == RosterWork::kChanges || work == RosterWork::kReplaces;
}

class RosterCommand {
 public:
  // Resolves the roster's path; every call goes where it led then (one that
  // cannot be resolved fails each call that needs it, with the reason).
  // REQUIRES: `roster` outlives the command.
  explicit RosterCommand(RosterFile& roster);
  RosterCommand(const RosterCommand&) = delete;
  RosterCommand& operator=(const RosterCommand&) = delete;

  RosterFile& roster() { return roster_; }

  // Creates the roster when nothing is at its path (roster_file.h).
  RosterStatus createIfMissing();
  // Whether nothing is at the roster's path; false where that cannot be told.
  bool missing() const;

  // Takes the roster as `work` says, waiting for its lock as `waiter` says
  // (kGaveUp when the user gave up). kReadOnly for a work that changes the
  // roster, by one who may not write it. kLooksUp takes nothing.
  RosterStatus begin(RosterWork work, LockWaiter& waiter);
  RosterWork work() const { return work_; }
  bool readOnly() const { return readOnly_; }
  bool holdsTheLock() const { return lock_.held(); }
  // Whether the locked roster can be saved at all. REQUIRES: the lock is held.
  bool canSave() const { return roster_.canSave(lock_); }
  // Lets the lock go; a view's save takes it again for its rewrite.
  void release() { lock_.release(); }

  // Makes `list` hold the roster's records: under the lock where it is
  // held, else as a reader reads them.
  RosterStatus load(StudentList& list);
  // Writes `list` as the work says (the table above).
  RosterStatus save(const StudentList& list);

  // What the saves of this run have to say, each once: taken, so that the
  // next command says only what is new.
  RosterNotices takeNotices() { return roster_.takeNotices(); }

 private:
  RosterStatus writeDueRewrite(const StudentList& list);

  RosterFile& roster_;
  FileLocation location_;
  int locateError_ = 0;  // why the path could not be resolved; 0 when it was
  RosterWork work_ = RosterWork::kViews;
  bool readOnly_ = false;
  RosterLock lock_;
  LoadedFrom loaded_;      // what the last load found, for a view's rewrite
  bool saved_ = false;     // a save was made (or a view's rewrite tried)
  uint64_t savedGeneration_ = 0;
};

}  // namespace qingwu
