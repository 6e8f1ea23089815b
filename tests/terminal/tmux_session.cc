/*
 * Drives a private tmux server by running the tmux client once per request and collecting what it
 * prints. Each call names the same socket, so separate client processes reach the one session the
 * constructor made. Typing returns without waiting for the program in the pane to react, so the
 * waits poll fresh captures of the screen until a condition holds or time runs out.
 */
#include "terminal/tmux_session.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace qingwu::test {

TmuxSession::TmuxSession(const std::string& directory, int width, int height)
    : socket_(directory, "tmux.socket") {
  int status = 0;
  // The session name "t" is the target that every later send-keys, capture-pane and
  // display-message names.
  std::string out = tmux({"new-session", "-d", "-s", "t", "-x", std::to_string(width), "-y",
                          std::to_string(height), "-c", directory, "sh"},
                         &status);
  started_ = status == 0;
  if (!started_) why_ = "tmux could not start a session: " + out;
}

TmuxSession::~TmuxSession() {
  tmux({"kill-server"});
}

std::string TmuxSession::tmux(const std::vector<std::string>& args, int* status) {
  int output[2];
  if (::pipe(output) != 0) return "no pipe";
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(output[1], STDOUT_FILENO);
    ::dup2(output[1], STDERR_FILENO);
    ::close(output[0]);
    ::close(output[1]);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::setenv("TERM", "xterm-256color", 1);
    // The pointers borrow from `args` and socket_, whose storage in the child lasts until execvp()
    // replaces the process.
    std::vector<char*> argv = {const_cast<char*>("tmux"), const_cast<char*>("-u"),
                               const_cast<char*>("-S"), const_cast<char*>(socket_.path().c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execvp("tmux", argv.data());
    ::_exit(127);
  }
  ::close(output[1]);
  // The output is read to its end before waitpid(): a child with more to write than the pipe holds
  // would otherwise block while the parent waited for it.
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(output[0], buffer, sizeof buffer)) > 0) text.append(buffer, got);
  ::close(output[0]);
  int wait = 0;
  ::waitpid(child, &wait, 0);
  if (status != nullptr) *status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
  return text;
}

// With -l the text goes as characters, so "Enter" would be typed as five letters; press() leaves
// it out so that tmux looks the key name up.
void TmuxSession::type(const std::string& text) { tmux({"send-keys", "-t", "t", "-l", text}); }

void TmuxSession::press(const std::string& key) { tmux({"send-keys", "-t", "t", key}); }

std::string TmuxSession::screen() { return tmux({"capture-pane", "-p", "-t", "t"}); }

std::string TmuxSession::joinedScreen() { return tmux({"capture-pane", "-p", "-J", "-t", "t"}); }

std::string TmuxSession::history() {
  // This -S is capture-pane's first line, with "-" for the start of the history, not the socket
  // option that tmux() adds.
  return tmux({"capture-pane", "-p", "-S", "-", "-t", "t"});
}

namespace {

bool waitUntil(const std::function<bool()>& done) {
  // Long enough for a loaded machine: a screen that is right comes at once.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace

namespace {

// How many lines of `screen` start with `start`.
size_t linesStartingWith(const std::string& screen, const std::string& start) {
  size_t lines = 0;
  // For "a\nstatus=0\n" and "status=", `at` is 0, then 2, where the one match is, then 11, the
  // size, which ends the loop.
  for (size_t at = 0; at < screen.size(); at = screen.find('\n', at) + 1) {
    if (screen.compare(at, start.size(), start) == 0) ++lines;
    if (screen.find('\n', at) == std::string::npos) break;
  }
  return lines;
}

}  // namespace

bool TmuxSession::waitFor(const std::string& text, const std::string& instead) {
  // Lines already showing are counted first, so a "status=0" left by an earlier run does not end
  // the wait: with one there, it takes a second.
  const size_t before = instead.empty() ? 0 : linesStartingWith(screen(), instead);
  bool cameInstead = false;
  const bool came = waitUntil([&] {
    const std::string shown = screen();
    // `text` is looked for first, so a screen showing both it and a new `instead` line counts as
    // success.
    if (shown.find(text) != std::string::npos) return true;
    cameInstead = !instead.empty() && linesStartingWith(shown, instead) > before;
    return cameInstead;
  });
  return came && !cameInstead;
}

bool TmuxSession::waitUntilGone(const std::string& text) {
  return waitUntil([&] { return screen().find(text) == std::string::npos; });
}

std::string TmuxSession::paneTty() {
  std::string tty = tmux({"display-message", "-p", "-t", "t", "#{pane_tty}"});
  while (!tty.empty() && tty.back() == '\n') tty.pop_back();
  return tty;
}

}  // namespace qingwu::test
