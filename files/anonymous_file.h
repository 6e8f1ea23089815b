#pragma once
// A file with no name, for bytes that must be read again but need not stay
// in memory: made in the temporary directory (TMPDIR when it names one,
// else /tmp) with O_TMPFILE, so no other program can open it and it goes
// when its descriptor is closed.

#include "files/unique_fd.h"

namespace qingwu {

// The new file, readable and writable, mode 0600; not valid when neither
// directory can hold one.
UniqueFd makeAnonymousFile();

}  // namespace qingwu
