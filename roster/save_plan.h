#pragma once
// What a save must do, decided from what it found, apart from the doing.
//
//   what the save found                           plan               status
//   the file holds the list's saved form already  kNothingToWrite    ok; no write
//                                                                    permission needed,
//                                                                    inode and times kept
//   the path leads to another file than the one   kChangedElsewhere  kChangedElsewhere
//   the command loaded (another program replaced
//   it)
//   the file cannot be opened for writing         kNotWritable       kOpenFailed
//   the directory would refuse this user a rename kRewriteInPlace    that of the rewrite
//   over the file (a sticky one, where neither
//   the file nor the directory is the user's)
//   otherwise                                     kReplace           that of the replacement:
//                                                                    a temporary file renamed
//                                                                    over the roster; where
//                                                                    the directory refuses to
//                                                                    make it or to rename it
//                                                                    (takesNoNewFile), the
//                                                                    rewrite in place's
//
// The first row wins over the others: a roster that holds what would be
// written is never "changed elsewhere" or "not writable".

#include <cerrno>

namespace qingwu {

struct SaveFacts {
  bool holdsSavedForm = false;
  bool pathLeadsToLockedFile = false;
  bool writable = false;
  bool renameAllowed = true;
};

enum class SavePlan { kNothingToWrite, kChangedElsewhere, kNotWritable, kRewriteInPlace, kReplace };

constexpr SavePlan planSave(const SaveFacts& facts) {
  if (facts.holdsSavedForm) return SavePlan::kNothingToWrite;
  if (!facts.pathLeadsToLockedFile) return SavePlan::kChangedElsewhere;
  if (!facts.writable) return SavePlan::kNotWritable;
  if (!facts.renameAllowed) return SavePlan::kRewriteInPlace;
  return SavePlan::kReplace;
}

// Whether a replacement that failed with `error` (made, or renamed over the
// roster) failed because the directory takes no new file: the rewrite in
// place is made instead.
constexpr bool takesNoNewFile(int error) { return error == EACCES || error == EPERM; }

}  // namespace qingwu
