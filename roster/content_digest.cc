/*
 * Feeds a running XXH3 state with bytes handed in or read from a file by offset, in blocks of at
 * most 64 KB, so memory does not grow with the file.
 */
#include "roster/content_digest.h"

#include <algorithm>
#include <string>

#include "files/file_io.h"

namespace qingwu {

ContentDigest::ContentDigest() { XXH3_64bits_reset(&state_); }

void ContentDigest::add(std::string_view bytes) {
  XXH3_64bits_update(&state_, bytes.data(), bytes.size());
}

uint64_t ContentDigest::value() const { return XXH3_64bits_digest(&state_); }

bool digestOfFile(int fd, uint64_t* digest) {
  ContentDigest content;
  // Small pieces: the list is whole in memory while the file is confirmed.
  std::string block(1 << 16, '\0');
  for (off_t offset = 0;;) {
    const ssize_t got = readAt(fd, block.data(), block.size(), offset);
    // A failed read leaves *digest as it was.
    if (got < 0) return false;
    if (got == 0) break;
    content.add(std::string_view(block.data(), static_cast<size_t>(got)));
    // Advances by what was read, so a short read is continued, not skipped.
    offset += got;
  }
  *digest = content.value();
  return true;
}

bool addFileBytes(int fd, uint64_t offset, uint64_t length, ContentDigest* digest) {
  std::string block(static_cast<size_t>(std::min<uint64_t>(length, 1 << 16)), '\0');
  for (const uint64_t end = offset + length; offset < end;) {
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(end - offset, block.size()));
    const ssize_t got = readAt(fd, block.data(), wanted, static_cast<off_t>(offset));
    // A short read fails here, as when the file ends inside the range; blocks added earlier stay
    // in the digest.
    if (got != static_cast<ssize_t>(wanted)) return false;
    digest->add(std::string_view(block.data(), wanted));
    offset += wanted;
  }
  return true;
}

}  // namespace qingwu
