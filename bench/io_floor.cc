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

void writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written <= 0) std::exit(1);
    data += written;
    size -= static_cast<size_t>(written);
  }
}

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
  const std::string directory = roster.substr(0, roster.rfind('/'));
  const std::string temporary = directory + "/.floor.tmp";
  const auto started = std::chrono::steady_clock::now();
  std::string bytes;
  for (int i = 0; i < io.loads; ++i) bytes = readAll(roster);
  for (int i = 0; i < io.saves; ++i) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (size_t at = 0; at < bytes.size(); at += kBlock) {
      writeAll(fd, bytes.data() + at, std::min(kBlock, bytes.size() - at));
    }
    ::fsync(fd);
    ::close(fd);
    ::rename(temporary.c_str(), roster.c_str());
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
