#include "roster/roster_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstring>
#include <new>

#include "files/file_io.h"
#include "roster/in_place_rewrite.h"
#include "files/replacement_file.h"
#include "roster/roster_format.h"
#include "files/file_location.h"
#include "roster/save_plan.h"
#include "roster/saved_form.h"
#include "roster/undo_file.h"

namespace qingwu {
namespace {

constexpr size_t kReadBlock = 1 << 18;
// How often the lock is taken again because the file was replaced, or
// created because it went missing, before the roster counts as unusable.
constexpr int kMostLockAttempts = 1000;

constexpr RosterStatus kOpenFailed{RosterStatus::kOpenFailed, 0};
constexpr RosterStatus kWriteFailed{RosterStatus::kWriteFailed, 0};
constexpr RosterStatus kChangedElsewhere{RosterStatus::kChangedElsewhere, 0};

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

bool isRegularFile(int fd, struct stat* info) {
  return ::fstat(fd, info) == 0 && S_ISREG(info->st_mode);
}

bool waitForLock(int fd, bool* waited, const std::function<void()>& whileWaiting) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  if (errno != EWOULDBLOCK) return false;
  if (!*waited && whileWaiting) whileWaiting();
  *waited = true;
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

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
  bool waited = false;
  for (int attempt = 0; attempt < kMostLockAttempts; ++attempt) {
    FileLocation location;
    if (!locateFile(path_, &location)) return kOpenFailed;
    UniqueFd file = openForReading(location);
    if (!file.valid()) {
      if (errno != ENOENT) return kOpenFailed;
      RosterStatus created = createEmpty(location);
      if (!created.ok()) return created;
      continue;
    }
    struct stat locked;
    if (!isRegularFile(file.get(), &locked)) return kOpenFailed;
    if (!waitForLock(file.get(), &waited, whileWaiting)) return kOpenFailed;
    // Another session may have replaced the file while this one waited: the
    // lock counts only while the name still leads to the locked file.
    struct stat named;
    if (location.stat(&named) && FileIdentity::of(named) == FileIdentity::of(locked)) {
      lock->hold(std::move(file), FileIdentity::of(locked));
      return {};
    }
  }
  return kOpenFailed;
}

RosterStatus RosterFile::load(RosterLock& lock, StudentList& list) const {
  assert(lock.held() && list.empty());
  const struct timespec clock = KnownContent::clockNow();
  struct stat before;
  if (::fstat(lock.fd(), &before) != 0) return kOpenFailed;
  bool savedForm = false;
  RosterStatus status = readRoster(lock.fd(), list, &savedForm);
  if (status.ok() && savedForm) lock.known().note(list, FileStamp::of(before), clock);
  return status;
}

RosterStatus RosterFile::load(StudentList& list) const {
  assert(list.empty());
  FileLocation location;
  if (!locateFile(path_, &location)) return kOpenFailed;
  UniqueFd file = openForReading(location);
  struct stat info;
  if (!file.valid() || !isRegularFile(file.get(), &info)) return kOpenFailed;
  return readRoster(file.get(), list);
}

RosterStatus RosterFile::save(RosterLock& lock, const StudentList& list) {
  assert(lock.held());
  struct stat old;
  if (::fstat(lock.fd(), &old) != 0) return kOpenFailed;
  SaveFacts facts;
  facts.holdsSavedForm = lock.known().stillHolds(list, FileStamp::of(old));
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
  SavedForm& form = pending.form;
  std::string_view block = pending.differing;
  ReplacementFile replacement;
  if (!replacement.create(location.directory.get(), location.name, &named)) {
    if (errno != EACCES && errno != EPERM) return RosterStatus::fromErrno(errno);
    RosterStatus rewritten = rewriteInPlace(writable, pending.size, pending.same, block, form);
    const struct timespec clock = KnownContent::clockNow();
    struct stat now;
    if (rewritten.ok() && ::fstat(lock.fd(), &now) == 0) {
      lock.known().note(list, FileStamp::of(now), clock);
    }
    return rewritten;
  }
  bool written = replacement.copyFrom(lock.fd(), static_cast<off_t>(pending.same)) &&
                 replacement.write(block);
  while (written && !(block = form.next()).empty()) written = replacement.write(block);
  if (!written || !replacement.sync()) return kWriteFailed;
  if (firstChange) keepUndoLink(location.directory.get(), location.name);
  if (!replacement.replace()) return kWriteFailed;
  const struct timespec clock = KnownContent::clockNow();
  struct stat fresh;
  if (::fstat(replacement.fd(), &fresh) != 0) return kWriteFailed;
  lock.hold(replacement.release(), FileIdentity::of(fresh));
  lock.known().note(list, FileStamp::of(fresh), clock);
  return {};
}

}  // namespace qingwu
