/*
 * Tries the candidate directories in order and returns the first unnamed file that opens.
 */
#include "files/anonymous_file.h"

#include <fcntl.h>

#include <cstdlib>

namespace qingwu {

UniqueFd makeAnonymousFile() {
  const char* const tmpdir = std::getenv("TMPDIR");
  for (const char* directory : {tmpdir, "/tmp"}) {
    // Skips an unset or relative TMPDIR.
    if (directory == nullptr || directory[0] != '/') continue;
    UniqueFd file(::open(directory, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (file.valid()) return file;
  }
  return UniqueFd();
}

}  // namespace qingwu
