#pragma once
// The save of last resort, for a roster whose directory takes no new file:
// the file is overwritten where it is. The space for the whole new content
// is reserved before the first old byte is overwritten, and the file is
// shortened to the new length last, so that a full disk or a file-size limit
// fails with the old bytes intact. Unlike the rename, it does not survive a
// kill -9 or a crash in the middle. Readers are kept out from the
// reservation on, while the bytes change (a record lock they share), so a
// reader sees the old roster or the new one.

#include <cstdint>
#include <string_view>

#include "roster/roster_status.h"
#include "roster/saved_form.h"

namespace qingwu {

// Overwrites the file open for writing as `fd`, whose first `same` bytes
// equal the new content already, with `block` and the blocks that `form`
// makes after it, `size` bytes in all.
RosterStatus rewriteInPlace(int fd, uint64_t size, uint64_t same, std::string_view block,
                            SavedForm& form);

}  // namespace qingwu
