#pragma once
// Running one command of the benchmark and measuring that process alone.

#include <string>
#include <vector>

namespace bench {

struct Measure {
  double seconds = 0;
  long peakKiB = 0;          // the command's own peak resident memory (wait4)
  unsigned long long out = 0;  // bytes it wrote to standard output, when counted
  bool failed = false;         // it ended with another status than 0 (mayFail)
};

struct Command {
  std::vector<std::string> argv;
  std::string directory;
  std::string input;  // a file for standard input, or empty for /dev/null
  std::vector<std::pair<std::string, std::string>> environment;
  bool countOutput = false;  // through a pipe that counts, else to /dev/null
  bool mayFail = false;      // a refusal is a figure (Measure::failed), not an end
};

// Runs `command` and waits for it; exits the benchmark when it fails, unless
// it may.
Measure run(const Command& command);

}  // namespace bench
