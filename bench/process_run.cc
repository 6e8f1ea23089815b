/*
 * Forks a child that sets up its streams, directory and environment and then becomes the command,
 * while the parent drains the pipe if output is counted, reaps the child and fills in the figures.
 * The time runs from just before the fork until wait4 returns, so starting the program is part of
 * it.
 */
#include "process_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace bench {

Measure run(const Command& command) {
  int pipe[2] = {-1, -1};
  if (command.countOutput && ::pipe(pipe) != 0) std::exit(1);
  const auto started = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    const int in = ::open(command.input.empty() ? "/dev/null" : command.input.c_str(), O_RDONLY);
    ::dup2(in, STDIN_FILENO);
    ::dup2(command.countOutput ? pipe[1] : ::open("/dev/null", O_WRONLY), STDOUT_FILENO);
    // What the program says on standard error (counts of records) is not
    // the benchmark's to show.
    ::dup2(::open("/dev/null", O_WRONLY), STDERR_FILENO);
    if (command.countOutput) ::close(pipe[0]);
    // 126 and 127 tell a directory that cannot be entered from a program that cannot be started.
    // _exit leaves the stdio buffers copied from the parent unflushed.
    if (::chdir(command.directory.c_str()) != 0) ::_exit(126);
    for (const auto& [name, value] : command.environment) ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& arg : command.argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  Measure measure;
  // The parent has to close its own write end, or read would never see the end of the output.
  // Draining comes before the wait because a child blocked on a full pipe would never exit.
  if (command.countOutput) {
    ::close(pipe[1]);
    static char buffer[1 << 20];
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) measure.out += got;
    ::close(pipe[0]);
  }
  int status = 0;
  struct rusage usage = {};
  ::wait4(child, &status, 0, &usage);
  measure.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  measure.peakKiB = usage.ru_maxrss;
  // Death by a signal counts as a failure, like any status but 0.
  measure.failed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  if (measure.failed && !command.mayFail) {
    std::fprintf(stderr, "%s failed\n", command.argv[0].c_str());
    std::exit(1);
  }
  return measure;
}

}  // namespace bench
