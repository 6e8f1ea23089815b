/*
 * Turns system calls that may move fewer bytes than asked into loops that move them all. A copy
 * starts in the kernel and, where that fails, goes on from the same offset through readAt and
 * writeAll. On failure, bytes already written stay in the target.
 */
#include "files/file_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace qingwu {

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

ssize_t readAt(int fd, char* buffer, size_t size, off_t offset) {
  size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, buffer + done, size - done, offset + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

bool copyPrefix(int from, int to, off_t length) { return copyRange(from, 0, to, length); }

bool copyRange(int from, off_t offset, int to, off_t length) {
  const off_t end = offset + length;
  while (offset < end) {
    // The kernel moves `offset` on by what it copied, and the null makes it write at the target's
    // own file offset and advance that too, so the fallback below can take over midway.
    const ssize_t copied =
        ::copy_file_range(from, &offset, to, nullptr, static_cast<size_t>(end - offset), 0);
    if (copied > 0) continue;
    if (copied < 0 && errno == EINTR) continue;
    if (copied == 0) return false;  // the file is shorter than it was
    break;                          // not in the kernel here: read and write
  }
  if (offset >= end) return true;
  std::string block(1 << 18, '\0');
  while (offset < end) {
    const size_t wanted = static_cast<size_t>(std::min<off_t>(end - offset, block.size()));
    const ssize_t got = readAt(from, block.data(), wanted, offset);
    // Nothing read means the source ended before the range did, which fails the copy as an error
    // does.
    if (got <= 0 || !writeAll(to, std::string_view(block.data(), static_cast<size_t>(got)))) {
      return false;
    }
    offset += got;
  }
  return true;
}

}  // namespace qingwu
