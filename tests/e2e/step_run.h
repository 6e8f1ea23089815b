#pragma once
// Drives the program step by step: type, wait until a text is on the screen
// (standard output and error, as a terminal shows both), look at the roster
// file meanwhile, type on.

#include <sys/types.h>

#include <string>

#include "e2e/program_run.h"

namespace qingwu::test {

class StepRun {
 public:
  StepRun(const WorkDir& dir, const RunOptions& options = {});
  ~StepRun();
  StepRun(const StepRun&) = delete;
  StepRun& operator=(const StepRun&) = delete;

  void type(const std::string& keys);
  // Waits until the program has read everything typed so far, for a few
  // seconds at most.
  bool waitUntilRead();
  // Waits until the screen written since the last wait ends with `text`,
  // for a few seconds at most. Returns false when it does not come.
  bool waitFor(const std::string& text);
  // What the program has written since the last wait and not yet been
  // taken, without waiting for more.
  std::string pending();
  void kill(int signal);
  // Closes the input and returns the exit status (-1 for a signal).
  int finish();

 private:
  pid_t child_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string screen_;
};

}  // namespace qingwu::test
