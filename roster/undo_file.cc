#include "roster/undo_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "files/replacement_file.h"

namespace qingwu {

bool keepUndoLink(int directory, const std::string& name) {
  const std::string undo = name + "~";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = temporaryNameFor(undo);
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
