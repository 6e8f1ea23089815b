#pragma once
// Running one command of the benchmark and measuring that process alone.

#include <string>
#include <vector>

namespace bench {

struct Measure {
  double seconds = 0;
  long peakKiB = 0;          // the command's own peak resident memory (wait4)
  unsigned long long out = 0;  // bytes it wrote to standard output, when counted
};

struct Command {
  std::vector<std::string> argv;
  std::string directory;
  std::string input;  // a file for standard input, or empty for /dev/null
  std::vector<std::pair<std::string, std::string>> environment;
  bool countOutput = false;  // through a pipe that counts, else to /dev/null
};

// Runs `command` and waits for it; exits the benchmark when it fails.
Measure run(const Command& command);

}  // namespace bench
