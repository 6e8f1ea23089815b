#pragma once
// Where a text file's bytes come from when it is imported: a piece at a
// time, and from its start again when a reading must go over it twice (to
// find its character set before its rows are read). A regular file is
// read where it lies; what came through a pipe is held in memory.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qingwu {

// How much of a file is read at once.
constexpr size_t kTextPiece = size_t{1} << 20;

class TextSource {
 public:
  virtual ~TextSource() = default;

  // Reads up to `room` bytes (fewer when the source gives its pieces
  // smaller) into `into`: how many, 0 at the end, -1 on a read error
  // (errno says which).
  virtual ssize_t read(char* into, size_t room) = 0;
  // Starts again at the first byte.
  virtual void rewind() = 0;
};

// Bytes in memory, given at most `piece` at a time.
class BytesSource : public TextSource {
 public:
  // REQUIRES: `bytes` outlive the source; `piece` > 0.
  explicit BytesSource(std::string_view bytes, size_t piece = SIZE_MAX)
      : bytes_(bytes), piece_(piece) {}

  ssize_t read(char* into, size_t room) override;
  void rewind() override { at_ = 0; }

 private:
  std::string_view bytes_;
  size_t piece_;
  size_t at_ = 0;
};

// The bytes of a regular file from `start` to `end`, read by pread(2) at
// most `piece` at a time: the descriptor's own offset is left alone.
class FileSource : public TextSource {
 public:
  // REQUIRES: `fd` stays open while the source lives; `piece` > 0.
  FileSource(int fd, uint64_t start, uint64_t end, size_t piece)
      : fd_(fd), start_(start), end_(end), piece_(piece), at_(start) {}

  ssize_t read(char* into, size_t room) override;
  void rewind() override { at_ = start_; }

 private:
  int fd_;
  uint64_t start_;
  uint64_t end_;
  size_t piece_;
  uint64_t at_;
};

}  // namespace qingwu
