#pragma once
// A 64-bit digest of a stream of bytes, the same however the stream is cut
// into pieces: what confirms a racily clean note of the roster's content
// (known_content.h) without reading the records again. It tells accidental
// changes apart, not deliberate ones: whoever may write the roster could as
// well write it a moment later.

#define XXH_STATIC_LINKING_ONLY  // the state's size, for a digest without an allocation
#include <xxhash.h>

#include <cstdint>
#include <string_view>

namespace qingwu {

class ContentDigest {
 public:
  ContentDigest();
  ContentDigest(const ContentDigest&) = delete;
  ContentDigest& operator=(const ContentDigest&) = delete;

  void add(std::string_view bytes);
  // The digest of everything added so far.
  uint64_t value() const;

 private:
  XXH3_state_t state_;  // xxHash's XXH3, fed as the bytes come
};

// The digest of the file open as `fd`, read from its start to its end; false
// when it cannot be read.
bool digestOfFile(int fd, uint64_t* digest);

// Adds to `digest` the `length` bytes of the file open as `fd` that start at
// `offset`; false when they cannot all be read.
bool addFileBytes(int fd, uint64_t offset, uint64_t length, ContentDigest* digest);

}  // namespace qingwu
