#pragma once
// A short lock on a whole file between one that rewrites it in place and
// those that read it meanwhile: an open-file-description record lock,
// which is apart from any flock on the same file and goes with the
// descriptor. Readers share it; a rewrite takes it alone.

namespace qingwu {

// Takes a read lock (`exclusive` false) or a write lock on the file open as
// `fd`, without waiting. False when another holds a lock that conflicts.
bool tryRecordLock(int fd, bool exclusive);
void releaseRecordLock(int fd);

}  // namespace qingwu
