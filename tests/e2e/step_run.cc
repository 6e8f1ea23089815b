/*
 * Runs the program as a child process with pipes in place of the terminal, so that a test can
 * answer prompts as they appear. Input goes down one pipe; standard output and error come back
 * together through another into screen_, which waitFor() and pending() share. finish() closes the
 * input and reaps the child, and the destructor does the same after killing a child not yet
 * finished.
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

namespace qingwu::test {

StepRun::StepRun(const WorkDir& dir, const RunOptions& options) {
  int in[2];
  int out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe");
  child_ = ::fork();
  if (child_ == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(out[1], STDERR_FILENO);
    // The child must drop its own copy of in[1], or it would never see the end of its input.
    for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
    execProgram(dir, options);
  }
  ::close(in[0]);
  ::close(out[1]);
  input_ = in[1];
  output_ = out[0];
  // Without this, writing to a program that has exited would kill the test; now write() fails and
  // type() throws.
  std::signal(SIGPIPE, SIG_IGN);
}

StepRun::~StepRun() {
  if (child_ > 0) {
    ::kill(child_, SIGKILL);
    finish();
  }
}

void StepRun::type(const std::string& keys) {
  size_t done = 0;
  while (done < keys.size()) {
    ssize_t written = ::write(input_, keys.data() + done, keys.size() - done);
    if (written <= 0) throw std::runtime_error("the program stopped reading");
    done += static_cast<size_t>(written);
  }
}

bool StepRun::waitUntilRead() {
  for (int i = 0; i < 5000; ++i) {
    int unread = 0;
    if (::ioctl(input_, FIONREAD, &unread) != 0) return false;
    if (unread == 0) return true;
    ::usleep(1000);
  }
  return false;
}

bool StepRun::waitFor(const std::string& text) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  // The size check keeps the subtraction from wrapping. With "abc" on the screen and "bc" wanted,
  // the compare starts at 1.
  while (screen_.size() < text.size() ||
         screen_.compare(screen_.size() - text.size(), text.size(), text) != 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    struct pollfd wanted = {output_, POLLIN, 0};
    if (::poll(&wanted, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    ssize_t got = ::read(output_, buffer, sizeof buffer);
    if (got <= 0) return false;
    screen_.append(buffer, static_cast<size_t>(got));
  }
  // Dropped so that the next wait can't match the same prompt again; after a failed wait the text
  // stays for pending().
  screen_.clear();
  return true;
}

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

void StepRun::kill(int signal) { ::kill(child_, signal); }

int StepRun::finish() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  char buffer[4096];
  // Drained before waitpid(), as a child blocked on a full pipe would never exit.
  while (::read(output_, buffer, sizeof buffer) > 0) {
  }
  ::close(output_);
  int status = 0;
  ::waitpid(child_, &status, 0);
  child_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace qingwu::test
