#pragma once
// The I/O of a session with no parsing and no formatting: what no program
// doing the same commands can go below.

#include <string>

namespace bench {

struct SessionIo {
  int loads;                   // commands that read the roster
  int saves;                   // saves, counted as if every one wrote
  unsigned long long screen;   // bytes the session shows
};

// Per load, one read of `roster` in 1 MiB blocks into one buffer; per save, one write of its
// bytes to a temporary file beside it, fsync, rename over it and fsync of
// the directory; then the screen's bytes to /dev/null. Returns the seconds.
double timeIoFloor(const std::string& roster, const SessionIo& io);

}  // namespace bench
