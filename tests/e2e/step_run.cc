/*
 * Runs a program as a child process with its standard input and its combined output on two pipes,
 * so that a test can type to it and check what it prints. Output gathers in screen_ until waitFor
 * finds the wanted text at its end and clears it. The exit status is collected once, by ended() or
 * finish(), and reaped_ records that so the other does not wait again.
 */
#include "e2e/step_run.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include "common/test_place.h"

namespace qingwu::test {
namespace {

using Clock = std::chrono::steady_clock;

// Long enough for a loaded machine; a program that ends says so at once.
constexpr std::chrono::seconds kMostWait(30);

}  // namespace

StepRun::StepRun(const WorkDir& dir, const RunOptions& options) {
  int in[2];
  int out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe");
  stagedProgram();
  child_ = ::fork();
  if (child_ == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(out[1], STDERR_FILENO);
    // The child must drop its copy of in[1], or its input would never reach end of file when the
    // parent closes its own end.
    for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
    execProgram(dir, options);
  }
  ::close(in[0]);
  ::close(out[1]);
  input_ = in[1];
  output_ = out[0];
  // With the signal ignored for the whole test process, writing to a dead child returns an error
  // that type() turns into an exception.
  std::signal(SIGPIPE, SIG_IGN);
}

StepRun::~StepRun() {
  if (child_ > 0) {
    // finish() waits without a limit, so a child still running is killed first.
    if (!ended()) ::kill(child_, SIGKILL);
    finish();
  }
}

void StepRun::type(const std::string& keys) {
  size_t done = 0;
  while (done < keys.size()) {
    ssize_t written = ::write(input_, keys.data() + done, keys.size() - done);
    if (written <= 0) throw std::runtime_error("the program stopped reading: " + howItEnded());
    done += static_cast<size_t>(written);
  }
}

bool StepRun::ended() {
  if (reaped_) return true;
  if (child_ <= 0 || ::waitpid(child_, &status_, WNOHANG) != child_) return false;
  reaped_ = true;
  return true;
}

std::string StepRun::howItEnded() const {
  if (!reaped_) return "the program is still running";
  if (WIFEXITED(status_)) return "the program ended with status " + std::to_string(WEXITSTATUS(status_));
  return "the program was ended by signal " + std::to_string(WTERMSIG(status_));
}

// Polls the count of bytes left in the input pipe; zero means taken out, not yet acted on. That
// test precedes ended(), so a program that read everything and then exited counts as success.
testing::AssertionResult StepRun::waitUntilRead() {
  const auto deadline = Clock::now() + kMostWait;
  while (Clock::now() < deadline) {
    int unread = 0;
    if (::ioctl(input_, FIONREAD, &unread) != 0) return testing::AssertionFailure() << "no input";
    if (unread == 0) return testing::AssertionSuccess();
    if (ended()) {
      return testing::AssertionFailure() << howItEnded() << " with " << unread
                                         << " bytes unread; it wrote:\n" << pending();
    }
    ::usleep(1000);
  }
  return testing::AssertionFailure() << "the program did not read what was typed; it wrote:\n"
                                     << pending();
}

testing::AssertionResult StepRun::waitFor(const std::string& text) {
  const auto deadline = Clock::now() + kMostWait;
  // Only the end of the output counts: for "> " against "ready\n> ", 8 characters, the comparison
  // starts at 6. The size test keeps the subtraction from wrapping.
  while (screen_.size() < text.size() ||
         screen_.compare(screen_.size() - text.size(), text.size(), text) != 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      return testing::AssertionFailure() << "waited " << kMostWait.count() << " s for\n"
                                         << text << "\nbut the program wrote:\n" << screen_;
    }
    struct pollfd wanted = {output_, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the deadline check.
    if (::poll(&wanted, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    ssize_t got = ::read(output_, buffer, sizeof buffer);
    if (got <= 0) {
      // Its output ended: the program has ended or is about to.
      for (int i = 0; i < 1000 && !ended(); ++i) ::usleep(1000);
      return testing::AssertionFailure() << howItEnded() << " before\n"
                                         << text << "\ncame; it wrote:\n" << screen_;
    }
    screen_.append(buffer, static_cast<size_t>(got));
  }
  // The next wait must match newer output only.
  screen_.clear();
  return testing::AssertionSuccess();
}

// The zero timeout takes just what is already there; it stays in screen_ for a later waitFor.
std::string StepRun::pending() {
  for (;;) {
    struct pollfd ready = {output_, POLLIN, 0};
    if (::poll(&ready, 1, 0) <= 0) break;
    char buffer[4096];
    ssize_t got = ::read(output_, buffer, sizeof buffer);
    if (got <= 0) break;
    screen_.append(buffer, static_cast<size_t>(got));
  }
  return screen_;
}

void StepRun::kill(int signal) {
  if (!ended()) ::kill(child_, signal);
}

// Closing the input signals end of file, and draining the output keeps the child from blocking on
// a full pipe before it exits. Returns -1 if a signal ended it.
int StepRun::finish() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  char buffer[4096];
  while (::read(output_, buffer, sizeof buffer) > 0) {
  }
  ::close(output_);
  if (!reaped_) ::waitpid(child_, &status_, 0);
  reaped_ = true;
  // Stops the destructor from finishing a second time.
  child_ = -1;
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

}  // namespace qingwu::test
