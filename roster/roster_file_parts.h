#pragma once
// What the three parts of the roster file (roster_locking.cc,
// roster_reading.cc, roster_writing.cc) share. Not for use elsewhere.

#include <sys/stat.h>

#include "files/file_location.h"
#include "files/unique_fd.h"
#include "roster/roster_status.h"

namespace qingwu::roster_file {

// The roster open for reading. O_NONBLOCK keeps a FIFO in its place from
// blocking the open; a link in its place is not followed.
UniqueFd openForReading(const FileLocation& location);

// The roster open for writing, the one way it is: for the holder's mark, for
// a save's in-place rewrite, and to tell whether a save can be made at all.
UniqueFd openForWriting(const FileLocation& location);

// A roster of zero bytes at `location`, where nothing is: creating the name
// exclusively never replaces a roster that another process made meanwhile.
RosterStatus createEmpty(const FileLocation& location);

// Whether `fd` is a regular file; `*info` is its status.
bool isRegularFile(int fd, struct stat* info);

}  // namespace qingwu::roster_file
