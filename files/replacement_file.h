#pragma once
// A new version of a file, written beside it under a hidden temporary name
// and renamed over it once complete, so that a reader, a failure or a kill
// finds either the old file or the new one, never a part of either.
//
// From construction to destruction the signals that would end the program
// are held back (DeferredSignals). A replacement given up before it is
// renamed removes its temporary file.

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "files/access_list.h"
#include "files/deferred_signals.h"
#include "files/unique_fd.h"

namespace qingwu {

// The permission bits a new file gets: 0666 less the umask.
mode_t newFileMode();

class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Before create(), one of these or neither (an export: the bits alone).
  // keepAllOf(): the file it replaces is open as `old`, whose extended
  // attributes the new file is to carry too (its POSIX ACL among them), and
  // whoever could write it keeps the right (access_list.h).
  // takeOver(): the file it replaces may have been planted by its owner
  // (access_list.h, plantedIn()): the new file carries none of its
  // attributes and no access list.
  void keepAllOf(int old) { attributesOf_ = old; }
  void takeOver() { takeOver_ = true; }

  // Creates the temporary file, open for reading and writing, in the open
  // `directory` beside `name`. It takes the owner (where the user may give
  // it away), the group and the permission bits of `old`, the file it is to
  // replace, or `mode` when `old` is null. From another user's file it takes
  // no set-id, sticky or execute bit, and but with keepAllOf() no write
  // right for others. With keepAllOf(), it gets exactly that file's access
  // ACL (none where that file has none, whatever the directory's default
  // ACL) and all its other extended attributes that the user can see, and
  // where its owner or group could not be given, the named entries that
  // keep their rights (carried()).
  // Returns false with errno set; EACCES or EPERM mean that the directory
  // takes no new file, or that the new file cannot carry an attribute of
  // the old one or the entries that keep the old owner's rights
  // (rightsNeedAnAccessList()): either way the old file is to be rewritten
  // where it is.
  bool create(int directory, const std::string& name, const struct stat* old,
              mode_t mode = newFileMode());
  // After create(): the named entries it had to add.
  const CarriedRights& carried() const { return carried_; }
  // After a failed create(): it failed for want of an access list on this
  // file system.
  bool rightsNeedAnAccessList() const { return rightsNeedAnAccessList_; }

  int fd() const { return file_.get(); }
  bool write(std::string_view bytes);
  // Copies the first `length` bytes of the file open as `from`, or the
  // `length` bytes that start at `offset`.
  bool copyFrom(int from, off_t length);
  bool copyFrom(int from, off_t offset, off_t length);

  // Flushes the content to the disk.
  bool sync();
  // Renames the file over `name` and syncs the directory. Afterwards the
  // name leads to this file, whose descriptor stays open.
  bool replace();

  // After replace(): the new file's descriptor.
  UniqueFd release() { return std::move(file_); }

 private:
  // Removes the temporary file; false with errno as it was.
  bool giveUp(int directory);

  DeferredSignals deferred_;  // first in, last out: it outlives the file
  int directory_ = -1;
  int attributesOf_ = -1;
  bool takeOver_ = false;
  CarriedRights carried_;
  bool rightsNeedAnAccessList_ = false;
  std::string name_;
  std::string temporary_;
  UniqueFd file_;
  bool replaced_ = false;
};

// A hidden name beside `name` that is hard to guess: ".NAME.XXXXXX".
std::string temporaryNameFor(const std::string& name);

// Removes the temporary files beside `name` (".NAME.XXXXXX") that belong
// to the user, as a save that was killed leaves them. REQUIRES: no save
// of `name` runs meanwhile (its lock is held).
void removeLeftoverTemporaries(int directory, const std::string& name);

// Syncs the open directory, so that a rename in it survives a crash; where
// it is open as a place alone (it may not be read), it cannot be synced,
// and the rename stands as the file system keeps it.
void syncDirectory(int directory);

}  // namespace qingwu
