#pragma once
// A 64-bit digest of a stream of bytes, the same however the stream is cut
// into pieces: what confirms a racily clean note of the roster's content
// (known_content.h) without reading the records again. It tells accidental
// changes apart, not deliberate ones: whoever may write the roster could as
// well write it a moment later.

#include <cstdint>
#include <string_view>

namespace qingwu {

class ContentDigest {
 public:
  void add(std::string_view bytes);
  // The digest of everything added so far.
  uint64_t value() const;

 private:
  static constexpr size_t kStripe = 32;  // four words, one for each lane

  void mixStripe(const char* stripe);

  uint64_t lanes_[4] = {0x9E3779B97F4A7C15u, 0xC2B2AE3D27D4EB4Fu, 0x165667B19E3779F9u,
                        0x27D4EB2F165667C5u};
  uint64_t length_ = 0;
  char carry_[kStripe] = {};  // the bytes of a stripe not yet whole
  size_t carried_ = 0;
};

// The digest of the file open as `fd`, read from its start to its end; false
// when it cannot be read.
bool digestOfFile(int fd, uint64_t* digest);

// Adds to `digest` the `length` bytes of the file open as `fd` that start at
// `offset`; false when they cannot all be read.
bool addFileBytes(int fd, uint64_t offset, uint64_t length, ContentDigest* digest);

}  // namespace qingwu
