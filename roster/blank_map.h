#pragma once
// Where the blank bytes of a piece of roster text are, as one bit a byte, so
// that the reader finds the end of a field with a bit scan instead of a test
// and a branch on every byte.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qingwu {

class BlankMap {
 public:
  // Marks the blank bytes of `text` (space and 0x09 to 0x0D).
  void build(std::string_view text);

  // The first blank byte at or after `from`, or the text's size.
  size_t nextBlank(size_t from) const { return next(from, 0); }
  // The first byte at or after `from` that is no blank, or the text's size.
  size_t nextNonBlank(size_t from) const { return next(from, ~uint64_t{0}); }

 private:
  size_t next(size_t from, uint64_t flip) const {
    if (from >= size_) return size_;
    size_t word = from / 64;
    uint64_t bits = (words_[word] ^ flip) >> (from % 64);
    if (bits != 0) return std::min(size_, from + static_cast<size_t>(__builtin_ctzll(bits)));
    for (++word; word < words_.size(); ++word) {
      bits = words_[word] ^ flip;
      if (bits != 0) return std::min(size_, word * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
    }
    return size_;
  }

  std::vector<uint64_t> words_;
  size_t size_ = 0;
};

}  // namespace qingwu
