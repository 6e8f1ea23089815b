#pragma once
// Where a file the program writes really is (the roster, an export): the
// directory that holds it, kept open, and its name in there.
//
// A symbolic link in the file's place is followed only when it belongs to
// the user running the program or to root (the rule Linux applies in sticky
// world-writable directories), so that nobody else who may write a shared
// directory can point the teacher's saves at another file. Every later call
// on the file is made relative to the open directory and never follows a
// link in its last step.

#include <sys/stat.h>

#include <string>

#include "files/unique_fd.h"

namespace qingwu {

struct FileLocation {
  // Open for reading, or where the directory may be entered but not read,
  // as a place alone (O_PATH): it may then not be listed or synced.
  UniqueFd directory;
  std::string name;

  // The file's status without following a link; false with errno set.
  bool stat(struct stat* info) const;
  // The same place, with a descriptor of the directory of its own.
  FileLocation duplicate() const;
};

// Follows `path` to the file it leads to. The file itself need not exist.
// False, with errno set, for a link of another user (EPERM), a chain of
// links that does not end, or a directory that cannot be opened.
bool locateFile(const std::string& path, FileLocation* location);

}  // namespace qingwu
