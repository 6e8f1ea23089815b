/*
 * Replays the bare system calls of a session on a roster and times them with a steady clock. The
 * roster is first read whole outside the timed part; that copy gives the length each load must
 * match and the bytes each save writes. Loads, saves and screen output then run one after another,
 * and the total is returned. A load of another length or a failed write ends the process with
 * status 1.
 */
#include "io_floor.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

namespace bench {
namespace {

constexpr size_t kBlock = 1 << 20;

// One write may take fewer bytes than asked, so the loop moves on by what was taken until nothing
// is left.
void writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written <= 0) std::exit(1);
    data += written;
    size -= static_cast<size_t>(written);
  }
}

// Reads the file in fixed blocks into one buffer, as a load that parses
// each block before the next one would; returns the bytes read.
size_t readThrough(const std::string& path, std::string& block) {
  size_t total = 0;
  const int fd = ::open(path.c_str(), O_RDONLY);
  for (ssize_t got; (got = ::read(fd, block.data(), block.size())) > 0;) {
    total += static_cast<size_t>(got);
  }
  ::close(fd);
  return total;
}

// Grows the string by a block before each read and trims it to what arrived, so the last read,
// which brings nothing, takes its whole block off again.
std::string readAll(const std::string& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY);
  for (ssize_t got = 1; got > 0;) {
    const size_t have = bytes.size();
    bytes.resize(have + kBlock);
    got = ::read(fd, bytes.data() + have, kBlock);
    bytes.resize(have + static_cast<size_t>(got > 0 ? got : 0));
  }
  ::close(fd);
  return bytes;
}

}  // namespace

double timeIoFloor(const std::string& roster, const SessionIo& io) {
  // `roster` needs a slash in it. The temporary file goes into the same directory because a rename
  // cannot cross file systems.
  const std::string directory = roster.substr(0, roster.rfind('/'));
  const std::string temporary = directory + "/.floor.tmp";
  // What the saves write is the file's bytes, read before the clock starts.
  const std::string bytes = readAll(roster);
  // Allocated and filled before the clock starts, so that no load pays for it.
  std::string block(kBlock, '\0');
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < io.loads; ++i) {
    if (readThrough(roster, block) != bytes.size()) std::exit(1);
  }
  for (int i = 0; i < io.saves; ++i) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (size_t at = 0; at < bytes.size(); at += kBlock) {
      writeAll(fd, bytes.data() + at, std::min(kBlock, bytes.size() - at));
    }
    ::fsync(fd);
    ::close(fd);
    ::rename(temporary.c_str(), roster.c_str());
    // The file's own fsync covers its contents; the new name lasts only once the directory is
    // synced too.
    const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(dir);
    ::close(dir);
  }
  const int null = ::open("/dev/null", O_WRONLY);
  const std::string screen(kBlock, ' ');
  for (unsigned long long left = io.screen; left > 0;) {
    const size_t piece = static_cast<size_t>(std::min<unsigned long long>(left, kBlock));
    writeAll(null, screen.data(), piece);
    left -= piece;
  }
  ::close(null);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

}  // namespace bench
