#include "roster/content_digest.h"

#include <cstring>
#include <string>

#include "files/file_io.h"

namespace qingwu {

void ContentDigest::mix(uint64_t word) {
  state_ = (state_ ^ word) * 0xBF58476D1CE4E5B9u;
  state_ ^= state_ >> 31;
}

void ContentDigest::add(std::string_view bytes) {
  length_ += bytes.size();
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  while (partialBytes_ != 0 && p != end) {
    partial_ |= static_cast<uint64_t>(static_cast<unsigned char>(*p++)) << (8 * partialBytes_);
    if (++partialBytes_ == 8) {
      mix(partial_);
      partial_ = 0;
      partialBytes_ = 0;
    }
  }
  for (; end - p >= 8; p += 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);  // little-endian, as the partial word is built
    mix(word);
  }
  for (; p != end; ++p) {
    partial_ |= static_cast<uint64_t>(static_cast<unsigned char>(*p)) << (8 * partialBytes_++);
  }
}

uint64_t ContentDigest::value() const {
  uint64_t state = (state_ ^ partial_ ^ (static_cast<uint64_t>(partialBytes_) << 59)) *
                   0x94D049BB133111EBu;
  state ^= length_ * 0xD6E8FEB86659FD93u;
  return state ^ (state >> 29);
}

bool digestOfFile(int fd, uint64_t* digest) {
  ContentDigest content;
  std::string block(1 << 20, '\0');
  for (off_t offset = 0;;) {
    const ssize_t got = readAt(fd, block.data(), block.size(), offset);
    if (got < 0) return false;
    if (got == 0) break;
    content.add(std::string_view(block.data(), static_cast<size_t>(got)));
    offset += got;
  }
  *digest = content.value();
  return true;
}

}  // namespace qingwu
