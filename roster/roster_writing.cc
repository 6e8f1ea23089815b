// Writing the roster, in the steps of save_plan.h: what the file is known
// to hold, which form is written, then a replacement renamed over the
// file (with the undo link), or where the directory takes no new file, a
// rewrite in place. Who may write when is told in roster_locking.cc.

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <optional>

#include "files/access_list.h"
#include "files/replacement_file.h"
#include "roster/content_digest.h"
#include "roster/form_against_file.h"
#include "roster/in_place_rewrite.h"
#include "roster/roster_file.h"
#include "roster/roster_file_parts.h"
#include "roster/save_plan.h"
#include "roster/saved_form.h"
#include "roster/undo_file.h"

namespace qingwu {
namespace {

// In a sticky directory only the owner of a file (or of the directory) may
// rename another file over it; the kernel says EPERM to anyone else.
bool renameAllowed(int directory, const struct stat& named) {
  struct stat info;
  if (::fstat(directory, &info) != 0 || !(info.st_mode & S_ISVTX)) return true;
  const uid_t user = ::geteuid();
  return user == 0 || named.st_uid == user || info.st_uid == user;
}

// Writes `form` to `replacement`: the roster's bytes that are the form's
// already, the blocks that differ and a kept tail. `digest` is then the
// whole form's, where it could be taken.
bool writeForm(FormAgainstFile& form, int roster, ReplacementFile& replacement,
               std::optional<uint64_t>* digest) {
  std::string_view block = form.differing();
  bool written = replacement.copyFrom(roster, static_cast<off_t>(form.same())) &&
                 replacement.write(block);
  while (written && !(block = form.next()).empty()) written = replacement.write(block);
  written = written && (form.tail() == 0 ||
                        replacement.copyFrom(roster, static_cast<off_t>(form.tailAt()),
                                             static_cast<off_t>(form.tail())));
  if (written) *digest = form.digest();
  return written;
}

}  // namespace

RosterStatus RosterFile::save(RosterLock& lock, const StudentList& list) {
  assert(lock.held());
  const struct timespec clockBefore = KnownContent::clockNow();
  struct stat old;
  if (::fstat(lock.fd(), &old) != 0) return RosterStatus::fromErrno(errno);
  // What the file is known to hold: the list already. A racily clean note
  // that the file's bytes confirm (known_content.h) is noted again as a
  // load notes it: trusted from now on where the file last changed before
  // this save began.
  if (known_.stillHolds(list, FileStamp::of(old)) ||
      known_.confirmByBytes(lock.fd(), list, FileStamp::of(old), clockBefore)) {
    return {};
  }
  std::optional<FormAgainstFile> form;
  formToWrite(lock, list, old, &form);
  // The plan (save_plan.h).
  const FileLocation& location = lock.location();
  SaveFacts facts;
  facts.holdsSavedForm = form->heldBy(old.st_size);
  struct stat named;
  facts.pathLeadsToLockedFile = location.stat(&named) && FileIdentity::of(named) == lock.identity();
  UniqueFd writable;
  int openError = 0;
  if (facts.pathLeadsToLockedFile && !facts.holdsSavedForm) {
    writable = roster_file::openForWriting(location);
    openError = errno;
    facts.writable = writable.valid();
    if (facts.writable) facts.renameAllowed = renameAllowed(location.directory.get(), named);
  }
  // A save that fails changes nothing: the first that succeeds keeps the undo file.
  const bool firstChange = !changedInThisRun_;
  bool formUsed = false;
  switch (planSave(facts)) {
    case SavePlan::kNothingToWrite:
      return {};
    case SavePlan::kChangedElsewhere:
      return RosterStatus(RosterStatus::kChangedElsewhere, 0);
    case SavePlan::kNotWritable:
      return RosterStatus::fromErrno(openError);
    case SavePlan::kReplace: {
      const Replacing replacing = saveByReplacing(lock, list, *form, named, firstChange);
      if (!replacing.refused) return replacing.status;
      formUsed = replacing.formUsed;
      break;
    }
    case SavePlan::kRewriteInPlace:
      break;
  }
  return saveInPlace(lock, list, *form, writable.get(), formUsed, firstChange);
}

void RosterFile::formToWrite(const RosterLock& lock, const StudentList& list,
                             const struct stat& old, std::optional<FormAgainstFile>* form) {
  // Where the file held the list's saved form before records were set, only
  // the records around them are formed; anything else forms the whole list.
  if (const std::optional<KnownContent::Held> held = known_.heldOf(list, FileStamp::of(old))) {
    const std::optional<KeptEnds> kept = keptEnds(list, held->generation, old.st_size);
    uint64_t digest = 0;
    if (kept && (!held->digestToConfirm ||
                 (digestOfFile(lock.fd(), &digest) && digest == *held->digestToConfirm))) {
      form->emplace(*kept, lock.fd());
      if (!(*form)->readable()) form->reset();
    }
  }
  if (!*form) form->emplace(list, lock.fd());
}

RosterFile::Replacing RosterFile::saveByReplacing(RosterLock& lock, const StudentList& list,
                                                  FormAgainstFile& form, const struct stat& named,
                                                  bool firstChange) {
  const FileLocation& location = lock.location();
  const int directory = location.directory.get();
  ReplacementFile replacement;
  // Another user's roster keeps every right (access_list.h), unless that
  // user may have planted it, where the teacher takes it over.
  if (named.st_uid != ::geteuid() && plantedIn(directory, named)) {
    replacement.takeOver();
  } else {
    replacement.keepAllOf(lock.fd());
  }
  if (!replacement.create(directory, location.name, &named)) {
    if (!takesNoNewFile(errno)) return {RosterStatus::fromErrno(errno)};
    // A new file would take the old owner's or group's rights away.
    if (replacement.rightsNeedAnAccessList()) {
      noteRightsKept({RightsKept::kInPlace, named.st_uid, named.st_gid, true, false, ::geteuid(),
                      ::getegid()});
    }
    return {{}, true, false};
  }
  // Point 4 of roster_locking.cc: the lock, or the holder's mark, moves
  // with the name.
  if (lock.onTheRosterItself()) ::flock(replacement.fd(), LOCK_EX);
  lock.markReplacement(replacement.fd());
  std::optional<uint64_t> digest;
  if (!writeForm(form, lock.fd(), replacement, &digest) || !replacement.sync()) {
    return {RosterStatus::fromErrno(errno, RosterStatus::kWriteFailed)};
  }
  const bool undoKept = firstChange && keepUndoLink(directory, location.name);
  if (!replacement.replace()) {
    if (!takesNoNewFile(errno)) return {RosterStatus::fromErrno(errno, RosterStatus::kWriteFailed)};
    // Refused after all: the undo link just made names the file that is
    // now rewritten, so it goes.
    if (undoKept) dropUndoLink(directory, location.name, FileIdentity::of(named));
    return {{}, true, true};
  }
  changedInThisRun_ = true;
  if (firstChange && !undoKept) notices_.undoMissed = undoNameFor(location.name);
  const struct timespec clock = KnownContent::clockNow();
  struct stat fresh;
  if (::fstat(replacement.fd(), &fresh) != 0) {
    return {RosterStatus::fromErrno(errno, RosterStatus::kWriteFailed)};
  }
  lock.replaceRoster(replacement.release(), FileIdentity::of(fresh));
  known_.note(list, FileStamp::of(fresh), clock, digest);
  if (replacement.carried().any()) {
    noteRightsKept({RightsKept::kInAccessList, named.st_uid, named.st_gid,
                    replacement.carried().owner, replacement.carried().group, fresh.st_uid,
                    fresh.st_gid});
  }
  return {};
}

RosterStatus RosterFile::saveInPlace(RosterLock& lock, const StudentList& list,
                                     FormAgainstFile& form, int writable, bool formUsed,
                                     bool firstChange) {
  const uint64_t size = SavedForm::sizeOf(list);
  RosterStatus rewritten;
  if (formUsed) {
    SavedForm again(list);
    rewritten = rewriteInPlace(writable, size, 0, again.next(), again);
  } else if (form.keptEnds()) {
    // The rewrite in place, which may have to move the tail, forms it all.
    FormAgainstFile whole(list, lock.fd());
    rewritten = rewriteInPlace(writable, size, whole.same(), whole.differing(), whole.rest());
  } else {
    rewritten = rewriteInPlace(writable, size, form.same(), form.differing(), form.rest());
  }
  if (!rewritten.ok()) return rewritten;
  changedInThisRun_ = true;
  // The old bytes are gone: there is no file left to keep as the undo file.
  if (firstChange) notices_.undoMissed = undoNameFor(lock.location().name);
  const struct timespec clock = KnownContent::clockNow();
  struct stat now;
  if (::fstat(lock.fd(), &now) == 0) known_.note(list, FileStamp::of(now), clock);
  return {};
}

void RosterFile::noteRightsKept(const RightsKept& kept) {
  if (rightsSaid_) return;
  rightsSaid_ = true;
  notices_.rightsKept = kept;
}

bool RosterFile::canSave(const RosterLock& lock) const {
  struct stat named;
  if (!lock.location().stat(&named) || FileIdentity::of(named) != lock.identity()) {
    return true;  // the save will say that the roster changed elsewhere
  }
  return roster_file::openForWriting(lock.location()).valid();
}

}  // namespace qingwu
