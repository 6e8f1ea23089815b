// Taking turns on the roster. The whole story of how sessions and readers
// keep out of each other's way is told here, once; the other files point
// here.
//
// 1. Writers take turns through the lock file `.NAME.lock` beside the roster
//    (lock_file.h: who may make and use it, its mode, the holder's line). It
//    is held with flock(2), not fcntl(2): an fcntl record lock belongs to the
//    process and vanishes when any descriptor of the file is closed, a flock
//    belongs to the open file description; either way the kernel lets it go
//    when the holder dies, so a killed session leaves no stale lock. The lock
//    file is never removed by the program, so a save that renames a new
//    roster in keeps the lock where it is; only one that lets in more than
//    the roster's writers is replaced by its owner or root (lock_file.h),
//    and whoever held it then still holds the mark of point 2. One removed
//    or replaced while a writer waited is nobody's lock: the writer takes
//    the lock again on what the name leads to.
// 2. The holder also marks the roster itself (files/record_lock.h: a record
//    lock on one byte far beyond any end, which only a writer can take), so
//    that a writer who comes in through a new lock file, the old one having
//    been removed, still waits for the holder. A save by rename marks the
//    new file before it is renamed in. A writer that finds any lock on the
//    mark waits, whoever holds it: one who may only read the roster can put
//    a read lock there, which is no writer's but keeps the mark from being
//    taken all the same, and a writer without the mark would let a second
//    writer in once the lock file is removed. The wait names the process
//    where the system says (a process's lock), and can be given up. The
//    mark counts only on the file the name leads to, once it is taken.
// 3. Once the lock is taken the roster is opened again: the file as the last
//    holder left it. Its identity (device and inode) is the only file the
//    command's saves may replace; where the name leads elsewhere by then,
//    another program replaced it, and the save refuses (kChangedElsewhere).
// 4. Where there is no lock file and the directory takes no new one, the
//    roster file itself is flocked, and marked as in point 2: a writer who
//    may make the lock file, and makes it meanwhile, waits for the mark. A
//    save by rename would then move the name away from the lock: the new
//    file is flocked and marked before it is renamed, while nobody else can
//    open it yet (roster_writing.cc), and a waiter that got the lock on a
//    file the name no longer leads to tries again.
// 5. A reader that takes no lock (a student's lookup, one who may not write)
//    holds a shared record lock on the roster's content while it reads; the
//    in-place rewrite, the one save that changes the bytes of a file that a
//    reader may have open, takes that record lock alone for the moment it
//    writes (in_place_rewrite.h). Where a file system has no record locks,
//    the reader compares the file's stamps before and after and reads again
//    (roster_reading.cc).
// 6. Under the lock no save of the roster runs: the temporary files that a
//    killed save of this user left are removed.

#include <cerrno>

#include "files/file_identity.h"
#include "files/record_lock.h"
#include "files/replacement_file.h"
#include "roster/lock_file.h"
#include "roster/roster_file.h"
#include "roster/roster_file_parts.h"
#include "roster/undo_file.h"

namespace qingwu {
namespace {

using roster_file::isRegularFile;

// How often the lock is taken again because the lock file or the roster was
// replaced, or the roster created because it went missing, before the
// roster counts as unusable.
constexpr int kMostLockAttempts = 100;

// The roster open for reading and a regular file, a missing one made empty
// first; or a failed status.
RosterStatus openTheRoster(const FileLocation& location, UniqueFd* file, struct stat* info) {
  *file = roster_file::openForReading(location);
  if (!file->valid() && errno == ENOENT) {
    const RosterStatus created = roster_file::createEmpty(location);
    if (!created.ok()) return created;
    *file = roster_file::openForReading(location);
  }
  if (!file->valid()) return RosterStatus::fromErrno(errno);
  if (!isRegularFile(file->get(), info)) return RosterStatus::notARegularFile();
  return {};
}

// Whether everybody may make files in the directory: a sticky one, or one
// that others may write.
bool sharedDirectory(int directory) {
  struct stat info;
  return ::fstat(directory, &info) == 0 && (info.st_mode & (S_ISVTX | S_IWOTH));
}

// Takes the holder's mark on the roster (point 2), as `*mark`, on the file
// the name leads to, waiting while another holds a lock on it. Where the
// roster cannot be opened for writing, no mark is taken: the lock file
// alone keeps the writers apart.
RosterStatus takeHolderMark(const FileLocation& location, LockWaiter& waiter, UniqueFd* mark) {
  for (int attempt = 0; attempt < kMostLockAttempts; ++attempt) {
    UniqueFd writable = roster_file::openForWriting(location);
    struct stat info;
    if (!writable.valid() || !isRegularFile(writable.get(), &info)) return {};
    if (tryHolderMark(writable.get())) {
      struct stat named;
      if (location.stat(&named) && FileIdentity::of(named) == FileIdentity::of(info)) {
        *mark = std::move(writable);
        return {};
      }
      continue;  // renamed over meanwhile: the mark goes with `writable`
    }
    const MarkHolding holding = markHolding(writable.get());
    if (!holding.held) continue;  // let go meanwhile
    // A writer holds the roster through a lock file that is gone, or
    // someone holds a lock on the mark by hand: this one waits until it is
    // free, then marks the roster as it was left.
    waiter.waiting(holding.process > 0 ? holderOfProcess(holding.process) : LockHolder());
    while (markHolding(writable.get()).held) {
      if (waiter.gaveUp()) return RosterStatus(RosterStatus::kGaveUp, 0);
    }
    waiter.taken();
  }
  return RosterStatus::fromErrno(EBUSY);
}

// Whether `mark`, where one was taken, is on the file of status `roster`.
bool markedIs(const UniqueFd& mark, const struct stat& roster) {
  struct stat marked;
  return !mark.valid() ||
         (::fstat(mark.get(), &marked) == 0 && FileIdentity::of(marked) == FileIdentity::of(roster));
}

}  // namespace

RosterStatus RosterFile::lock(FileLocation location, RosterLock* lock,
                              LockWaiter& anyWaiter) const {
  OnceWaiter waiter(anyWaiter);
  const int directory = location.directory.get();
  const std::string lockName = lockFileNameFor(location.name);
  for (int attempt = 0; attempt < kMostLockAttempts; ++attempt) {
    // The roster first: a new lock file takes its group and mode.
    UniqueFd file;
    struct stat roster;
    RosterStatus status = openTheRoster(location, &file, &roster);
    if (!status.ok()) return status;
    // Only writers lock: one who may not write the roster makes no lock
    // file and takes none (an import by a reader, say).
    if (!mayWrite(location)) return RosterStatus(RosterStatus::kReadOnly, 0);
    LockFileOpening opening = openLockFile(directory, lockName, {file.get(), roster});
    switch (opening.outcome) {
      case LockFileOpening::kOpened:
        break;
      case LockFileOpening::kNotTrusted:
        return RosterStatus::lockNotTrusted(lockName, opening.info.st_uid,
                                            sharedDirectory(directory));
      case LockFileOpening::kUnopenable:
        return RosterStatus::lockUnopenable(lockName, opening.info.st_uid, opening.info.st_gid,
                                            opening.info.st_mode);
      case LockFileOpening::kNoRoom:
        if (!fellBack_) notices_.lockFallback = lockName;
        fellBack_ = true;
        return lockTheRosterItself(lock, std::move(location), waiter);
      case LockFileOpening::kFailed:
        return RosterStatus::fromErrno(errno, RosterStatus::kOpenFailed, lockName);
    }
    status = waitForLock(opening.fd.get(), waiter, true);
    if (!status.ok()) return status;
    if (!stillTheLockFile(directory, lockName, opening.fd.get())) continue;  // point 1
    UniqueFd mark;
    status = takeHolderMark(location, waiter, &mark);
    if (!status.ok()) return status;
    removeLeftoverTemporaries(directory, location.name);
    removeLeftoverTemporaries(directory, undoNameFor(location.name));
    removeLeftoverTemporaries(directory, lockName);
    status = openTheRoster(location, &file, &roster);  // as the last holder left it
    if (!status.ok()) return status;
    if (!markedIs(mark, roster)) continue;  // renamed over after the mark was taken
    // Only a lock that is taken names its holder: a failed one leaves no line.
    if (opening.writable) writeHolder(opening.fd.get());
    lock->take(std::move(location), std::move(opening.fd), std::move(file),
               FileIdentity::of(roster), std::move(mark));
    return {};
  }
  return RosterStatus::fromErrno(EBUSY);
}

RosterStatus RosterFile::lockTheRosterItself(RosterLock* lock, FileLocation location,
                                             LockWaiter& waiter) const {
  for (int attempt = 0; attempt < kMostLockAttempts; ++attempt) {
    UniqueFd file;
    struct stat locked;
    RosterStatus status = openTheRoster(location, &file, &locked);
    if (!status.ok()) return status;
    status = waitForLock(file.get(), waiter, false);
    if (!status.ok()) return status;
    // Point 2: a writer who makes the lock file meanwhile waits for the mark.
    UniqueFd mark;
    status = takeHolderMark(location, waiter, &mark);
    if (!status.ok()) return status;
    // Point 4: the lock counts only while the name leads to the locked file.
    struct stat named;
    if (location.stat(&named) && FileIdentity::of(named) == FileIdentity::of(locked) &&
        markedIs(mark, locked)) {
      lock->take(std::move(location), UniqueFd(), std::move(file), FileIdentity::of(locked),
                 std::move(mark));
      return {};
    }
  }
  return RosterStatus::fromErrno(EBUSY);
}

}  // namespace qingwu
