#include "roster/content_digest.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "files/file_io.h"

namespace qingwu {

namespace {

uint64_t mix(uint64_t state, uint64_t word) {
  state = (state ^ word) * 0xBF58476D1CE4E5B9u;
  return state ^ (state >> 31);
}

}  // namespace

// Four lanes, each a chain of its own: the digest keeps pace with a read.
void ContentDigest::mixStripe(const char* stripe) {
  for (int lane = 0; lane < 4; ++lane) {
    uint64_t word;
    std::memcpy(&word, stripe + 8 * lane, 8);
    lanes_[lane] = mix(lanes_[lane], word);
  }
}

void ContentDigest::add(std::string_view bytes) {
  length_ += bytes.size();
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  if (carried_ != 0) {
    const size_t taken = std::min(kStripe - carried_, static_cast<size_t>(end - p));
    std::memcpy(carry_ + carried_, p, taken);
    carried_ += taken;
    p += taken;
    if (carried_ < kStripe) return;
    mixStripe(carry_);
    carried_ = 0;
  }
  for (; static_cast<size_t>(end - p) >= kStripe; p += kStripe) mixStripe(p);
  std::memcpy(carry_, p, static_cast<size_t>(end - p));
  carried_ = static_cast<size_t>(end - p);
}

uint64_t ContentDigest::value() const {
  char last[kStripe] = {};
  std::memcpy(last, carry_, carried_);
  uint64_t tail[4];
  std::memcpy(tail, last, kStripe);
  uint64_t state = length_ * 0xD6E8FEB86659FD93u;
  for (int lane = 0; lane < 4; ++lane) state = mix(state ^ mix(lanes_[lane], tail[lane]), lane + 1);
  return state * 0x94D049BB133111EBu ^ (state >> 29);
}

bool digestOfFile(int fd, uint64_t* digest) {
  ContentDigest content;
  // Small pieces: the list is whole in memory while the file is confirmed.
  std::string block(1 << 16, '\0');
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

bool addFileBytes(int fd, uint64_t offset, uint64_t length, ContentDigest* digest) {
  std::string block(static_cast<size_t>(std::min<uint64_t>(length, 1 << 16)), '\0');
  for (const uint64_t end = offset + length; offset < end;) {
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(end - offset, block.size()));
    const ssize_t got = readAt(fd, block.data(), wanted, static_cast<off_t>(offset));
    if (got != static_cast<ssize_t>(wanted)) return false;
    digest->add(std::string_view(block.data(), wanted));
    offset += wanted;
  }
  return true;
}

}  // namespace qingwu
