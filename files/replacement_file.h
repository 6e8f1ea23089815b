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

  // Before create(): the file it replaces is open as `old`, whose extended
  // attributes the new file is to carry too (its POSIX ACL among them).
  void keepAttributesOf(int old) { attributesOf_ = old; }

  // Creates the temporary file, open for reading and writing, in the open
  // `directory` beside `name`. It takes the owner (where the user may give
  // it away), the group and the permission bits of `old`, the file it is to
  // replace, or `mode` when `old` is null. From another user's file it takes
  // no set-id, sticky or execute bit and no write right for others. With
  // keepAttributesOf(), it gets exactly that file's access ACL (none where
  // that file has none, whatever the directory's default ACL) and all its
  // other extended attributes that the user can see.
  // Returns false with errno set; EACCES or EPERM mean that the directory
  // takes no new file, or that the new file cannot carry an attribute of
  // the old one: either way the old file is to be rewritten where it is.
  bool create(int directory, const std::string& name, const struct stat* old,
              mode_t mode = newFileMode());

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
  DeferredSignals deferred_;  // first in, last out: it outlives the file
  int directory_ = -1;
  int attributesOf_ = -1;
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
