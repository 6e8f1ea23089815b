// Writing the roster: the plan (save_plan.h), then a replacement renamed over
// the file, or where the directory takes no new file, a rewrite in place.
// Who may write when is told in roster_locking.cc.

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <optional>

#include "files/access_list.h"
#include "files/file_io.h"
#include "files/replacement_file.h"
#include "roster/content_digest.h"
#include "roster/in_place_rewrite.h"
#include "roster/roster_file.h"
#include "roster/roster_file_parts.h"
#include "roster/save_plan.h"
#include "roster/saved_form.h"
#include "roster/undo_file.h"

namespace qingwu {
namespace {

// Where the saved form of a list can differ from a file known to hold the
// saved form of the same list at an earlier generation: when only records
// were set since, the bytes before the first of them and after the last are
// the file's still. The records in between are formed anew.
struct KeptEnds {
  const Student* from = nullptr;  // the first record set
  const Student* end = nullptr;   // the record after the last one set
  uint64_t head = 0;              // the file's bytes before `from`
  uint64_t tail = 0;              // the file's bytes after the last one set
  uint64_t fileSize = 0;
};

// The kept ends of `list` against a file of `fileSize` bytes that holds its
// saved form as it was at generation `held`; nothing where the list changed
// in another way since (records linked or deleted, many set).
std::optional<KeptEnds> keptEnds(const StudentList& list, uint64_t held, uint64_t fileSize) {
  const Student* set[StudentList::kSetsKept];
  const size_t count = list.setsSince(held, set);
  if (count == StudentList::kUnknown || count == 0) return std::nullopt;
  KeptEnds kept;
  kept.fileSize = fileSize;
  const Student* last = nullptr;
  uint64_t after = 0;  // the bytes after the last record set so far
  for (const Student* r = list.first(); r != nullptr; r = r->next()) {
    if (std::find(set, set + count, r) != set + count) {
      if (kept.from == nullptr) kept.from = r;
      last = r;
      after = 0;
    } else if (kept.from == nullptr) {
      kept.head += SavedForm::sizeOf(*r);
    } else {
      after += SavedForm::sizeOf(*r);
    }
  }
  if (kept.from == nullptr || kept.head + after > fileSize) return std::nullopt;
  kept.end = last->next();
  kept.tail = after;
  return kept;
}

// The saved form of a list held against the file open as `fd`, block by
// block, up to the first block that differs: where writing starts. The
// whole form is the plain way, and the reference; with kept ends only the
// records between them are formed, and the ends are the file's bytes.
class FormAgainstFile {
 public:
  FormAgainstFile(const StudentList& list, int fd) : form_(list), fd_(fd) { compare(); }
  FormAgainstFile(const KeptEnds& kept, int fd)
      : form_(kept.from, kept.end),
        fd_(fd),
        same_(kept.head),
        tailAt_(kept.fileSize - kept.tail),
        tail_(kept.tail),
        kept_(true) {
    // The digest is of all the bytes written: the head's are read back. An
    // end that cannot be read sends the save the plain way, which copies
    // only what it could read and compare.
    ContentDigest tailRead;
    readable_ = addFileBytes(fd, 0, kept.head, &digest_) &&
                addFileBytes(fd, tailAt_, tail_, &tailRead);
    if (readable_) compare();
  }

  static constexpr size_t kPiece = 1 << 16;

  // Whether a file of `fileSize` bytes holds the saved form already.
  bool heldBy(off_t fileSize) const {
    return block_.empty() && static_cast<uint64_t>(fileSize) == same_ + tail_;
  }
  // The bytes at the file's start that are the saved form's already.
  uint64_t same() const { return same_; }
  // The first block that differs (in the digest already); then next() gives
  // the blocks after it, adding them to the digest. The file's last tail()
  // bytes, from tailAt(), follow them.
  std::string_view differing() const { return block_; }
  std::string_view next() {
    const std::string_view block = form_.next();
    digest_.add(block);
    return block;
  }
  uint64_t tailAt() const { return tailAt_; }
  uint64_t tail() const { return tail_; }
  // Whether only the records between kept ends are formed.
  bool keptEnds() const { return kept_; }
  // Whether the file's bytes at the kept ends could be read.
  bool readable() const { return readable_; }
  SavedForm& rest() { return form_; }
  // Once next() is done: the digest of the whole saved form, where the file
  // could be read for it.
  std::optional<uint64_t> digest() {
    if (!readable_ || digestTaken_ || !addFileBytes(fd_, tailAt_, tail_, &digest_)) {
      return std::nullopt;
    }
    digestTaken_ = true;  // the tail is in: asked once
    return digest_.value();
  }

 private:
  void compare() {
    // The file is read in small pieces: the list is whole in memory now.
    std::string old(kPiece, '\0');
    for (block_ = form_.next(); !block_.empty(); block_ = form_.next()) {
      digest_.add(block_);
      if (!fileHolds(block_, old)) break;
      same_ += block_.size();
    }
  }

  // Whether the file holds `block` at the end of the same bytes.
  bool fileHolds(std::string_view block, std::string& old) const {
    for (size_t at = 0; at < block.size(); at += kPiece) {
      const size_t size = std::min(kPiece, block.size() - at);
      const ssize_t got = readAt(fd_, old.data(), size, static_cast<off_t>(same_ + at));
      if (got != static_cast<ssize_t>(size) ||
          std::memcmp(old.data(), block.data() + at, size) != 0) {
        return false;
      }
    }
    return true;
  }

  SavedForm form_;
  int fd_;
  ContentDigest digest_;
  bool readable_ = true;
  bool digestTaken_ = false;
  uint64_t same_ = 0;
  uint64_t tailAt_ = 0;
  uint64_t tail_ = 0;
  bool kept_ = false;
  std::string_view block_;
};

// In a sticky directory only the owner of a file (or of the directory) may
// rename another file over it; the kernel says EPERM to anyone else.
bool renameAllowed(int directory, const struct stat& named) {
  struct stat info;
  if (::fstat(directory, &info) != 0 || !(info.st_mode & S_ISVTX)) return true;
  const uid_t user = ::geteuid();
  return user == 0 || named.st_uid == user || info.st_uid == user;
}

bool refusedByTheDirectory(int error) { return error == EACCES || error == EPERM; }

}  // namespace

RosterStatus RosterFile::save(RosterLock& lock, const StudentList& list) {
  assert(lock.held());
  const struct timespec clockBefore = KnownContent::clockNow();
  struct stat old;
  if (::fstat(lock.fd(), &old) != 0) return RosterStatus::fromErrno(errno);
  if (known_.stillHolds(list, FileStamp::of(old))) return {};
  // A racily clean note that the file's bytes confirm (known_content.h),
  // noted again as a load notes it: trusted from now on where the file last
  // changed before this save began.
  if (known_.confirmByBytes(lock.fd(), list, FileStamp::of(old), clockBefore)) return {};
  uint64_t digest = 0;
  // Where the file held the list's saved form before records were set, only
  // the records around them are formed; anything else forms the whole list.
  std::optional<FormAgainstFile> against;
  if (const std::optional<KnownContent::Held> held = known_.heldOf(list, FileStamp::of(old))) {
    const std::optional<KeptEnds> kept = keptEnds(list, held->generation, old.st_size);
    if (kept && (!held->digestToConfirm ||
                 (digestOfFile(lock.fd(), &digest) && digest == *held->digestToConfirm))) {
      against.emplace(*kept, lock.fd());
      if (!against->readable()) against.reset();
    }
  }
  if (!against) against.emplace(list, lock.fd());
  FormAgainstFile& form = *against;
  SaveFacts facts;
  facts.holdsSavedForm = form.heldBy(old.st_size);
  const FileLocation& location = lock.location();
  struct stat named;
  facts.pathLeadsToLockedFile = location.stat(&named) && FileIdentity::of(named) == lock.identity();
  UniqueFd writable;
  int openError = 0;
  if (facts.pathLeadsToLockedFile && !facts.holdsSavedForm) {
    writable = roster_file::openForWriting(location);
    openError = errno;
    facts.writable = writable.valid();
  }
  switch (planSave(facts)) {
    case SavePlan::kNothingToWrite:
      return {};
    case SavePlan::kChangedElsewhere:
      return RosterStatus(RosterStatus::kChangedElsewhere, 0);
    case SavePlan::kNotWritable:
      return RosterStatus::fromErrno(openError);
    case SavePlan::kWrite:
      break;
  }
  // A save that fails changes nothing: the first that succeeds keeps the undo file.
  const bool firstChange = !changedInThisRun_;
  const int directory = location.directory.get();
  bool undoKept = false;
  bool fromTheStart = false;  // the replacement used the form up
  if (renameAllowed(directory, named)) {
    ReplacementFile replacement;
    // Another user's roster keeps every right (access_list.h), unless that
    // user may have planted it, where the teacher takes it over.
    if (named.st_uid != ::geteuid() && plantedIn(directory, named)) {
      replacement.takeOver();
    } else {
      replacement.keepAllOf(lock.fd());
    }
    if (replacement.create(directory, location.name, &named)) {
      // Point 4 of roster_locking.cc: the lock, or the holder's mark, moves
      // with the name.
      if (lock.onTheRosterItself()) ::flock(replacement.fd(), LOCK_EX);
      lock.markReplacement(replacement.fd());
      std::string_view block = form.differing();
      bool written = replacement.copyFrom(lock.fd(), static_cast<off_t>(form.same())) &&
                     replacement.write(block);
      while (written && !(block = form.next()).empty()) written = replacement.write(block);
      written = written && (form.tail() == 0 ||
                            replacement.copyFrom(lock.fd(), static_cast<off_t>(form.tailAt()),
                                                 static_cast<off_t>(form.tail())));
      const std::optional<uint64_t> newDigest = written ? form.digest() : std::nullopt;
      if (!written || !replacement.sync()) {
        return RosterStatus::fromErrno(errno, RosterStatus::kWriteFailed);
      }
      undoKept = firstChange && keepUndoLink(directory, location.name);
      if (replacement.replace()) {
        changedInThisRun_ = true;
        if (firstChange && !undoKept) undoMissed_ = undoNameFor(location.name);
        const struct timespec clock = KnownContent::clockNow();
        struct stat fresh;
        if (::fstat(replacement.fd(), &fresh) != 0) {
          return RosterStatus::fromErrno(errno, RosterStatus::kWriteFailed);
        }
        lock.replaceRoster(replacement.release(), FileIdentity::of(fresh));
        known_.note(list, FileStamp::of(fresh), clock, newDigest);
        if (replacement.carried().any()) {
          noteRightsKept({RightsKept::kInAccessList, named.st_uid, named.st_gid,
                          replacement.carried().owner, replacement.carried().group, fresh.st_uid,
                          fresh.st_gid});
        }
        return {};
      }
      if (!refusedByTheDirectory(errno)) {
        return RosterStatus::fromErrno(errno, RosterStatus::kWriteFailed);
      }
      // Refused after all: the undo link just made names the file that is
      // now rewritten, so it goes.
      if (undoKept) dropUndoLink(directory, location.name, FileIdentity::of(named));
      fromTheStart = true;
    } else if (!refusedByTheDirectory(errno)) {
      return RosterStatus::fromErrno(errno);
    } else if (replacement.rightsNeedAnAccessList()) {
      // A new file would take the old owner's or group's rights away.
      noteRightsKept({RightsKept::kInPlace, named.st_uid, named.st_gid, true, false,
                      ::geteuid(), ::getegid()});
    }
  }
  const uint64_t size = SavedForm::sizeOf(list);
  RosterStatus rewritten;
  if (fromTheStart) {
    SavedForm again(list);
    rewritten = rewriteInPlace(writable.get(), size, 0, again.next(), again);
  } else if (form.keptEnds()) {
    // The rewrite in place, which may have to move the tail, forms it all.
    FormAgainstFile whole(list, lock.fd());
    rewritten = rewriteInPlace(writable.get(), size, whole.same(), whole.differing(), whole.rest());
  } else {
    rewritten = rewriteInPlace(writable.get(), size, form.same(), form.differing(), form.rest());
  }
  if (!rewritten.ok()) return rewritten;
  changedInThisRun_ = true;
  // The old bytes are gone: there is no file left to keep as the undo file.
  if (firstChange) undoMissed_ = undoNameFor(location.name);
  const struct timespec clock = KnownContent::clockNow();
  struct stat now;
  if (::fstat(lock.fd(), &now) == 0) known_.note(list, FileStamp::of(now), clock);
  return {};
}

void RosterFile::noteRightsKept(const RightsKept& kept) {
  if (rightsSaid_) return;
  rightsSaid_ = true;
  rightsKept_ = kept;
}

bool RosterFile::canSave(const RosterLock& lock) const {
  struct stat named;
  if (!lock.location().stat(&named) || FileIdentity::of(named) != lock.identity()) {
    return true;  // the save will say that the roster changed elsewhere
  }
  return roster_file::openForWriting(lock.location()).valid();
}

}  // namespace qingwu
