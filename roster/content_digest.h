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
  void mix(uint64_t word);

  uint64_t state_ = 0x9E3779B97F4A7C15u;
  uint64_t length_ = 0;
  uint64_t partial_ = 0;  // the bytes of a word not yet whole, low first
  int partialBytes_ = 0;
};

// The digest of the file open as `fd`, read from its start to its end; false
// when it cannot be read.
bool digestOfFile(int fd, uint64_t* digest);

}  // namespace qingwu
