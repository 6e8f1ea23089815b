#include "console/console.h"

#include <cstdlib>

namespace qingwu {

Console::Console(std::istream& in, std::ostream& out, int inputFd)
    : in_(in), out_(out), inputFd_(inputFd) {
  in_.tie(&out_);
}

void Console::clearScreen() { out_ << "\x1b[H\x1b[2J"; }

void Console::endProcess(int status) {
  out_.flush();
  if (end_) end_(status);
  std::exit(status);
}

}  // namespace qingwu
