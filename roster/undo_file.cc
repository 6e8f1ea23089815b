/*
 * Keeps the earlier file reachable under a second name by a hard link, so no contents are copied;
 * all calls work relative to the open directory.
 */
#include "roster/undo_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/replacement_file.h"

namespace qingwu {

std::string undoNameFor(const std::string& name) { return name + "~"; }

void dropUndoLink(int directory, const std::string& name, const FileIdentity& linked) {
  const std::string undo = undoNameFor(name);
  struct stat info;
  // Without following symlinks, the entry itself is compared, and an undo link to another file
  // stays.
  if (::fstatat(directory, undo.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      FileIdentity::of(info) == linked) {
    ::unlinkat(directory, undo.c_str(), 0);
  }
}

bool keepUndoLink(int directory, const std::string& name) {
  const std::string undo = undoNameFor(name);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = temporaryNameFor(undo);
    // linkat never replaces an existing name, so the link is made under a temporary one and
    // renamed; a taken temporary name gets another try, up to 100.
    if (::linkat(directory, name.c_str(), directory, temporary.c_str(), 0) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (::renameat(directory, temporary.c_str(), directory, undo.c_str()) == 0) return true;
    ::unlinkat(directory, temporary.c_str(), 0);
    return false;
  }
  return false;
}

}  // namespace qingwu
