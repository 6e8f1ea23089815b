/*
 * Hands out bytes from memory or a file, each read bounded by the room, the piece size and what is
 * left, and moves `at_` by what was given.
 */
#include "spreadsheet/text/byte_source.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qingwu {

ssize_t BytesSource::read(char* into, size_t room) {
  const size_t size = std::min({room, piece_, bytes_.size() - at_});
  if (size == 0) return 0;
  std::memcpy(into, bytes_.data() + at_, size);
  at_ += size;
  return static_cast<ssize_t>(size);
}

ssize_t FileSource::read(char* into, size_t room) {
  // Compared in 64 bits, as the rest of a large file may not fit a size_t; the smallest does,
  // being no more than `room`.
  const size_t size = static_cast<size_t>(std::min<uint64_t>({room, piece_, end_ - at_}));
  if (size == 0) return 0;
  for (;;) {
    const ssize_t got = ::pread(fd_, into, size, static_cast<off_t>(at_));
    if (got < 0 && errno == EINTR) continue;
    if (got > 0) at_ += static_cast<uint64_t>(got);
    // A file cut shorter since it was measured ends where it ends now.
    if (got == 0) at_ = end_;
    return got;
  }
}

}  // namespace qingwu
