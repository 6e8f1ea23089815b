#include "roster/roster_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>

#include "files/file_io.h"
#include "files/file_location.h"
#include "files/record_lock.h"
#include "files/replacement_file.h"
#include "roster/in_place_rewrite.h"
#include "roster/lock_file.h"
#include "roster/roster_format.h"
#include "roster/save_plan.h"
#include "roster/saved_form.h"
#include "roster/undo_file.h"

namespace qingwu {
namespace {

constexpr size_t kReadBlock = 1 << 18;
// How often the roster itself is locked again because the file was replaced,
// or created because it went missing, before it counts as unusable.
constexpr int kMostLockAttempts = 100;

const RosterStatus kOpenFailed{RosterStatus::kOpenFailed, 0};
const RosterStatus kWriteFailed{RosterStatus::kWriteFailed, 0};
const RosterStatus kChangedElsewhere{RosterStatus::kChangedElsewhere, 0};

// A roster of zero bytes needs no temporary file: creating the name
// exclusively never replaces a roster that another process made meanwhile.
RosterStatus createEmpty(const FileLocation& location) {
  UniqueFd created(::openat(location.directory.get(), location.name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!created.valid()) return errno == EEXIST ? RosterStatus{} : RosterStatus::fromErrno(errno);
  syncDirectory(location.directory.get());
  return {};
}

// O_NONBLOCK keeps a FIFO in the roster's place from blocking the open.
UniqueFd openForReading(const FileLocation& location) {
  return UniqueFd(::openat(location.directory.get(), location.name.c_str(),
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

// The roster open for reading, a missing one made empty first. An invalid
// descriptor with `*status` saying why.
UniqueFd openCreatingIt(const FileLocation& location, RosterStatus* status) {
  UniqueFd file = openForReading(location);
  if (file.valid() || errno != ENOENT) {
    *status = file.valid() ? RosterStatus() : kOpenFailed;
    return file;
  }
  *status = createEmpty(location);
  if (!status->ok()) return file;
  file = openForReading(location);
  if (!file.valid()) *status = kOpenFailed;
  return file;
}

bool isRegularFile(int fd, struct stat* info) {
  return ::fstat(fd, info) == 0 && S_ISREG(info->st_mode);
}

// In a sticky directory only the owner of a file (or of the directory) may
// rename another file over it; the kernel says EPERM to anyone else.
bool renameAllowed(int directory, const struct stat& named) {
  struct stat info;
  if (::fstat(directory, &info) != 0 || !(info.st_mode & S_ISVTX)) return true;
  const uid_t user = ::geteuid();
  return user == 0 || named.st_uid == user || info.st_uid == user;
}

// Takes flock on `fd`, waiting as `waiter` says; the holder's line is in
// the file when it is a lock file (`readHolderFromFd`). kGaveUp when the
// user gave up.
RosterStatus waitForLock(int fd, LockWaiter& waiter, bool readHolderFromFd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return {};
  if (errno != EWOULDBLOCK) return kOpenFailed;
  waiter.waiting(readHolderFromFd ? readHolder(fd) : LockHolder());
  if (!waiter.canGiveUp()) {
    while (::flock(fd, LOCK_EX) != 0) {
      if (errno != EINTR) return kOpenFailed;
    }
  } else {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK) return kOpenFailed;
      if (waiter.gaveUp()) return RosterStatus(RosterStatus::kGaveUp, 0);
    }
  }
  waiter.taken();
  return {};
}

// Passes a wait on to `waiter` once, however often the lock is waited for.
class OnceWaiter : public LockWaiter {
 public:
  explicit OnceWaiter(LockWaiter& waiter) : waiter_(waiter) {}
  void waiting(const LockHolder& holder) override {
    if (!said_) waiter_.waiting(holder);
    said_ = true;
  }
  bool canGiveUp() const override { return waiter_.canGiveUp(); }
  bool gaveUp() override {
    if (waiter_.canGiveUp()) return waiter_.gaveUp();
    ::usleep(20 * 1000);
    return false;
  }
  void taken() override { waiter_.taken(); }

 private:
  LockWaiter& waiter_;
  bool said_ = false;
};

// Whether everybody may make files in the directory: a sticky one, or one
// that others may write.
bool sharedDirectory(int directory) {
  struct stat info;
  return ::fstat(directory, &info) == 0 && (info.st_mode & (S_ISVTX | S_IWOTH));
}

// The waiter of a caller that only wants to hear of the wait.
class SayingWaiter : public LockWaiter {
 public:
  explicit SayingWaiter(const std::function<void()>& say) : say_(say) {}
  void waiting(const LockHolder&) override {
    if (say_) say_();
  }

 private:
  const std::function<void()>& say_;
};

// Reads the roster open as `fd` into `list`; `savedForm` tells whether the
// file was exactly the form a save writes.
RosterStatus readRoster(int fd, StudentList& list, bool* savedForm = nullptr) {
  try {
    RosterParser parser(list);
    std::string block(kReadBlock, '\0');
    for (off_t offset = 0;;) {
      const ssize_t got = readAt(fd, block.data(), block.size(), offset);
      if (got < 0) return kOpenFailed;
      if (got == 0) break;
      offset += got;
      if (!parser.feed(std::string_view(block.data(), static_cast<size_t>(got)))) break;
    }
    parser.finish();
    if (savedForm != nullptr) *savedForm = parser.canonical();
    return parser.status();
  } catch (const std::bad_alloc&) {
    return {RosterStatus::kOutOfMemory, 0};
  }
}

// The number of leading bytes of the file that equal the saved form, which
// is read meanwhile up to the first block that differs: `block` is that
// block, or empty when the whole form matched.
uint64_t unchangedPrefix(int fd, SavedForm& form, std::string_view* block) {
  uint64_t same = 0;
  std::string old;
  for (*block = form.next(); !block->empty(); *block = form.next()) {
    old.resize(block->size());
    const ssize_t got = readAt(fd, old.data(), old.size(), static_cast<off_t>(same));
    if (got != static_cast<ssize_t>(old.size()) ||
        std::memcmp(old.data(), block->data(), old.size()) != 0) {
      break;
    }
    same += block->size();
  }
  return same;
}

}  // namespace

RosterStatus RosterFile::ensureExists() const {
  FileLocation location;
  struct stat info;
  if (!locateFile(path_, &location) || location.stat(&info) || errno != ENOENT) return {};
  return createEmpty(location);
}

RosterStatus RosterFile::lock(RosterLock* lock,
                              const std::function<void()>& whileWaiting) const {
  SayingWaiter waiter(whileWaiting);
  return this->lock(lock, waiter);
}

RosterStatus RosterFile::lock(RosterLock* lock, LockWaiter& anyWaiter) const {
  OnceWaiter waiter(anyWaiter);
  for (int attempt = 0; attempt < kMostLockAttempts; ++attempt) {
    FileLocation location;
    if (!locateFile(path_, &location)) return kOpenFailed;
    // The roster first: a new lock file takes its group and mode.
    RosterStatus opened;
    struct stat roster;
    if (!isRegularFile(openCreatingIt(location, &opened).get(), &roster)) {
      return opened.ok() ? kOpenFailed : opened;
    }
    const int directory = location.directory.get();
    const std::string lockName = lockFileNameFor(location.name);
    LockFileOpening opening = openLockFile(directory, lockName, roster);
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
        if (!fellBack_) fallbackNotice_ = lockName;
        fellBack_ = true;
        return lockTheRosterItself(lock, waiter);
      case LockFileOpening::kFailed:
        return kOpenFailed;
    }
    const RosterStatus waited = waitForLock(opening.fd.get(), waiter, true);
    if (!waited.ok()) return waited;
    // A lock file removed or replaced while this one waited is nobody's
    // lock any more: the lock is taken again on what the name leads to.
    if (!stillTheLockFile(directory, lockName, opening.fd.get())) continue;
    UniqueFd mark;
    const RosterStatus marked = takeHolderMark(location, waiter, &mark);
    if (!marked.ok()) return marked;
    if (opening.writable) writeHolder(opening.fd.get());
    // Under the lock no save of this roster runs: what a killed save of this
    // user left is nobody's work.
    removeLeftoverTemporaries(directory, location.name);
    removeLeftoverTemporaries(directory, undoNameFor(location.name));
    // The roster as the last holder left it.
    UniqueFd file = openCreatingIt(location, &opened);
    struct stat locked;
    if (!isRegularFile(file.get(), &locked)) return opened.ok() ? kOpenFailed : opened;
    lock->take(std::move(opening.fd), std::move(file), FileIdentity::of(locked), std::move(mark));
    return {};
  }
  return kOpenFailed;
}

RosterStatus RosterFile::takeHolderMark(const FileLocation& location, LockWaiter& waiter,
                                        UniqueFd* mark) const {
  for (;;) {
    UniqueFd writable(::openat(location.directory.get(), location.name.c_str(),
                               O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info;
    // Where none can be taken (no write right, a reader's lock on it), the
    // lock file alone keeps the writers apart.
    if (!writable.valid() || !isRegularFile(writable.get(), &info)) return {};
    if (tryHolderMark(writable.get())) {
      *mark = std::move(writable);
      return {};
    }
    if (!heldByAnotherWriter(writable.get())) return {};
    // A writer holds the roster through a lock file that is gone: this one
    // waits until that writer is done, then marks the roster it left.
    waiter.waiting(LockHolder());
    while (heldByAnotherWriter(writable.get())) {
      if (waiter.gaveUp()) return RosterStatus(RosterStatus::kGaveUp, 0);
    }
    waiter.taken();
  }
}

RosterStatus RosterFile::lockTheRosterItself(RosterLock* lock, LockWaiter& waiter) const {
  for (int attempt = 0; attempt < kMostLockAttempts; ++attempt) {
    FileLocation location;
    if (!locateFile(path_, &location)) return kOpenFailed;
    RosterStatus opened;
    UniqueFd file = openCreatingIt(location, &opened);
    struct stat locked;
    if (!isRegularFile(file.get(), &locked)) return opened.ok() ? kOpenFailed : opened;
    const RosterStatus waited = waitForLock(file.get(), waiter, false);
    if (!waited.ok()) return waited;
    // A save that renamed a new file in may have replaced the file while
    // this one waited: the lock counts only while the name leads to it.
    struct stat named;
    if (location.stat(&named) && FileIdentity::of(named) == FileIdentity::of(locked)) {
      lock->take(UniqueFd(), std::move(file), FileIdentity::of(locked));
      return {};
    }
  }
  return kOpenFailed;
}

RosterStatus RosterFile::load(RosterLock& lock, StudentList& list, LoadedFrom* from) {
  assert(lock.held());
  const struct timespec clock = KnownContent::clockNow();
  struct stat before;
  if (::fstat(lock.fd(), &before) != 0) return kOpenFailed;
  return readUnlessKnown(lock.fd(), FileStamp::of(before), clock, list, from);
}

RosterStatus RosterFile::load(StudentList& list, LoadedFrom* from) {
  // A reader without the lock may come while a save rewrites the file in
  // place: it shares a record lock that such a rewrite takes alone, and it
  // reads again when the file changed while it read, for a while.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  do {
    FileLocation location;
    if (!locateFile(path_, &location)) return kOpenFailed;
    UniqueFd file = openForReading(location);
    const struct timespec clock = KnownContent::clockNow();
    struct stat before;
    if (!file.valid() || !isRegularFile(file.get(), &before)) return kOpenFailed;
    const bool locked = tryRecordLock(file.get(), false);
    // A file system without record locks leaves the stamps to tell.
    if (locked || (errno != EAGAIN && errno != EACCES)) {
      RosterStatus status = readUnlessKnown(file.get(), FileStamp::of(before), clock, list, from);
      struct stat after;
      const bool whole =
          ::fstat(file.get(), &after) == 0 && FileStamp::of(after) == FileStamp::of(before);
      if (locked) releaseRecordLock(file.get());
      if (whole) return status;
      known_.forget();
    }
    list.clear();
    ::usleep(2000);
  } while (std::chrono::steady_clock::now() < deadline);
  return RosterStatus(RosterStatus::kBeingSaved, 0);
}

RosterStatus RosterFile::readUnlessKnown(int fd, const FileStamp& stamp,
                                         const struct timespec& clock, StudentList& list,
                                         LoadedFrom* from) {
  LoadedFrom found{stamp, true};
  RosterStatus status;
  if (!known_.stillHolds(list, stamp)) {
    list.clear();
    status = readRoster(fd, list, &found.savedForm);
    if (status.ok() && found.savedForm) known_.note(list, stamp, clock);
  }
  if (from != nullptr) *from = found;
  return status;
}

bool RosterFile::unchangedSince(const RosterLock& lock, const LoadedFrom& from) const {
  struct stat now;
  return lock.held() && ::fstat(lock.fd(), &now) == 0 && FileStamp::of(now) == from.stamp;
}

RosterStatus RosterFile::save(RosterLock& lock, const StudentList& list) {
  assert(lock.held());
  struct stat old;
  if (::fstat(lock.fd(), &old) != 0) return kOpenFailed;
  SaveFacts facts;
  facts.holdsSavedForm = known_.stillHolds(list, FileStamp::of(old));
  if (facts.holdsSavedForm) return {};

  // The saved form is compared with the file as it is made, block by block;
  // the first block that differs is where writing starts.
  SavedForm form(list);
  std::string_view differing;
  const uint64_t same = unchangedPrefix(lock.fd(), form, &differing);
  facts.holdsSavedForm = differing.empty() && static_cast<uint64_t>(old.st_size) == same;

  FileLocation location;
  struct stat named;
  facts.pathLeadsToLockedFile = locateFile(path_, &location) && location.stat(&named) &&
                                FileIdentity::of(named) == lock.identity();
  UniqueFd writable;
  if (facts.pathLeadsToLockedFile && !facts.holdsSavedForm) {
    writable = UniqueFd(::openat(location.directory.get(), location.name.c_str(),
                                 O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    facts.writable = writable.valid();
  }
  switch (planSave(facts)) {
    case SavePlan::kNothingToWrite:
      return {};
    case SavePlan::kChangedElsewhere:
      return kChangedElsewhere;
    case SavePlan::kNotWritable:
      return kOpenFailed;
    case SavePlan::kWrite:
      break;
  }
  const PendingWrite pending{form, differing, same, SavedForm::sizeOf(list)};
  return writeSavedForm(lock, list, location, named, writable.get(), pending);
}

RosterStatus RosterFile::writeSavedForm(RosterLock& lock, const StudentList& list,
                                        const FileLocation& location, const struct stat& named,
                                        int writable, const PendingWrite& pending) {
  const bool firstChange = !changedInThisRun_;
  changedInThisRun_ = true;
  const int directory = location.directory.get();
  if (!renameAllowed(directory, named)) {
    return rewriteWhereItIs(lock, list, writable, pending, firstChange, location.name);
  }
  ReplacementFile replacement;
  replacement.keepAttributesOf(lock.fd());
  if (!replacement.create(directory, location.name, &named)) {
    if (errno != EACCES && errno != EPERM) return RosterStatus::fromErrno(errno);
    return rewriteWhereItIs(lock, list, writable, pending, firstChange, location.name);
  }
  // Where the roster itself is the lock, the new file is locked while nobody
  // else can open it yet, so the lock moves with the name.
  if (lock.onTheRosterItself()) {
    ::flock(replacement.fd(), LOCK_EX);
  } else {
    lock.markReplacement(replacement.fd());
  }
  SavedForm& form = pending.form;
  std::string_view block = pending.differing;
  bool written = replacement.copyFrom(lock.fd(), static_cast<off_t>(pending.same)) &&
                 replacement.write(block);
  while (written && !(block = form.next()).empty()) written = replacement.write(block);
  if (!written || !replacement.sync()) return kWriteFailed;
  const bool undoKept = firstChange && keepUndoLink(directory, location.name);
  if (!replacement.replace()) {
    if (errno != EACCES && errno != EPERM) return kWriteFailed;
    // Refused after all: the undo link just made names the file that is now
    // rewritten, so it goes, and the rewrite starts from the first byte.
    if (undoKept) dropUndoLink(directory, location.name, FileIdentity::of(named));
    SavedForm again(list);
    const PendingWrite whole{again, again.next(), 0, pending.size};
    return rewriteWhereItIs(lock, list, writable, whole, firstChange, location.name);
  }
  if (firstChange && !undoKept) undoMissed_ = undoNameFor(location.name);
  const struct timespec clock = KnownContent::clockNow();
  struct stat fresh;
  if (::fstat(replacement.fd(), &fresh) != 0) return kWriteFailed;
  lock.replaceRoster(replacement.release(), FileIdentity::of(fresh));
  known_.note(list, FileStamp::of(fresh), clock);
  return {};
}

RosterStatus RosterFile::rewriteWhereItIs(RosterLock& lock, const StudentList& list, int writable,
                                          const PendingWrite& pending, bool firstChange,
                                          const std::string& name) {
  RosterStatus rewritten =
      rewriteInPlace(writable, pending.size, pending.same, pending.differing, pending.form);
  if (!rewritten.ok()) return rewritten;
  // The old bytes are gone: there is no file left to keep as the undo file.
  if (firstChange) undoMissed_ = undoNameFor(name);
  const struct timespec clock = KnownContent::clockNow();
  struct stat now;
  if (::fstat(lock.fd(), &now) == 0) known_.note(list, FileStamp::of(now), clock);
  return rewritten;
}

bool RosterFile::canSave(const RosterLock& lock) const {
  FileLocation location;
  struct stat named;
  if (!locateFile(path_, &location) || !location.stat(&named) ||
      FileIdentity::of(named) != lock.identity()) {
    return true;  // the save will say that the roster changed elsewhere
  }
  UniqueFd writable(::openat(location.directory.get(), location.name.c_str(),
                             O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  return writable.valid();
}

}  // namespace qingwu
