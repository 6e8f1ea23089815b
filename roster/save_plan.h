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
//   otherwise                                     kWrite             that of the write:
//                                                                    through a temporary
//                                                                    file renamed over it,
//                                                                    or, where the
//                                                                    directory takes no new
//                                                                    file, in place
//
// The first row wins over the others: a roster that holds what would be
// written is never "changed elsewhere" or "not writable".

namespace qingwu {

struct SaveFacts {
  bool holdsSavedForm = false;
  bool pathLeadsToLockedFile = false;
  bool writable = false;
};

enum class SavePlan { kNothingToWrite, kChangedElsewhere, kNotWritable, kWrite };

constexpr SavePlan planSave(const SaveFacts& facts) {
  if (facts.holdsSavedForm) return SavePlan::kNothingToWrite;
  if (!facts.pathLeadsToLockedFile) return SavePlan::kChangedElsewhere;
  if (!facts.writable) return SavePlan::kNotWritable;
  return SavePlan::kWrite;
}

}  // namespace qingwu
