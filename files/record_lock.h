#pragma once
// Open-file-description record locks, which are apart from any flock on the
// same file and go with the descriptor.
//  - A short lock on a file's content between one that rewrites it in place
//    and those that read it meanwhile: readers share it; a rewrite takes it
//    alone. It covers every byte a file can hold but the mark's.
//  - The holder's mark: one byte far beyond any end, locked for writing by
//    the one who holds a roster. Only a writer can take it (it needs a
//    descriptor open for writing), so it tells a second writer that the
//    roster is held even when the lock file the holder took was removed.

#include <sys/types.h>

namespace qingwu {

// Takes a read lock (`exclusive` false) or a write lock on the content of
// the file open as `fd`, without waiting. False when another holds a lock
// that conflicts.
bool tryRecordLock(int fd, bool exclusive);
void releaseRecordLock(int fd);

// Takes the holder's mark on the file open for writing as `fd`, without
// waiting. False when another holds a lock on it.
bool tryHolderMark(int fd);

// Whether another open file holds a lock on the holder's mark of the file
// open as `fd`: a writer's mark, or a lock that anyone who may read the
// file can take there (a read lock), which keeps the mark from being taken
// all the same. `process` is the process that holds it where the system
// says (a process's lock, fcntl F_SETLK); -1 for an open file's lock.
struct MarkHolding {
  bool held = false;
  pid_t process = -1;
};
MarkHolding markHolding(int fd);

}  // namespace qingwu
