#pragma once
// Drives the program step by step: type, wait until a text is on the screen
// (standard output and error, as a terminal shows both), look at the roster
// file meanwhile, type on. A wait that cannot end well (the program ended,
// or the text did not come in time) fails at once, saying how the program
// ended and what it wrote.

#include <gtest/gtest.h>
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
  // Waits until the program has read everything typed so far, for a while
  // at most.
  testing::AssertionResult waitUntilRead();
  // Waits until the screen written since the last wait ends with `text`,
  // for a while at most.
  testing::AssertionResult waitFor(const std::string& text);
  // What the program has written since the last wait and not yet been
  // taken, without waiting for more.
  std::string pending();
  void kill(int signal);
  // Closes the input and returns the exit status (-1 for a signal).
  int finish();

 private:
  // Whether the program has ended; its wait status then kept.
  bool ended();
  std::string howItEnded() const;

  pid_t child_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  std::string screen_;
};

}  // namespace qingwu::test
