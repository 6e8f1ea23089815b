#include "e2e/program_run.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/test_place.h"

namespace qingwu::test {

// A file that cannot be opened yields an empty string, not an error, which is why roster() checks
// for existence first.
std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::string commandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  char buffer[512];
  while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  if (pipe != nullptr) ::pclose(pipe);
  return out;
}

namespace {

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
}

}  // namespace

void WorkDir::writeRoster(const std::string& bytes) const {
  writeFile(rosterPath(), bytes);
}

void WorkDir::giveTo(uid_t user) const {
  if (::geteuid() != 0) return;
  ::chown(path().c_str(), user, user);
  ::chmod(path().c_str(), 0755);
  for (auto& entry : std::filesystem::directory_iterator(path())) {
    ::lchown(entry.path().c_str(), user, user);
  }
}

std::optional<std::string> WorkDir::roster() const {
  if (!std::filesystem::exists(rosterPath())) return std::nullopt;
  return readFile(rosterPath());
}

namespace {

// What a child that could not become the program says before it ends.
[[noreturn]] void cannot(const std::string& what, int status) {
  const std::string line = "the test could not " + what + ": " + std::strerror(errno) + "\n";
  (void)!::write(STDERR_FILENO, line.data(), line.size());
  ::_exit(status);
}

std::string preloaded(const std::vector<std::string>& shims) {
  std::string list;
  for (const std::string& shim : shims) list += (list.empty() ? "" : ":") + stagedCopy(shim);
  return list;
}

}  // namespace

void execProgram(const WorkDir& dir, const RunOptions& options) {
  const std::string& program = stagedProgram();
  const std::string preload = preloaded(options.preload);
  if (::chdir(dir.path().c_str()) != 0) cannot("enter " + dir.path(), 126);
  // The program starts as from a shell at a terminal, whatever the test
  // runner ignores or holds back.
  for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP}) {
    std::signal(signal, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::clearenv();
  ::setenv("PATH", "/usr/bin:/bin", 1);
  ::setenv("LC_ALL", options.locale.c_str(), 1);
  ::setenv("HOME", dir.path().c_str(), 1);
  if (options.password) ::setenv("QINGWU_TEACHER_PASSWORD", options.password->c_str(), 1);
  if (!preload.empty()) {
    ::setenv("LD_PRELOAD", preload.c_str(), 1);
    // The shims load ahead of the sanitizers' runtime, which allows it so.
    ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
  }
  for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value.c_str(), 1);
  if (options.fileSizeLimit) {
    struct rlimit limit = {static_cast<rlim_t>(*options.fileSizeLimit),
                           static_cast<rlim_t>(*options.fileSizeLimit)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (options.memoryLimit) {
    struct rlimit limit = {static_cast<rlim_t>(*options.memoryLimit),
                           static_cast<rlim_t>(*options.memoryLimit)};
    ::setrlimit(RLIMIT_AS, &limit);
  }
  if (options.user && ::geteuid() == 0 &&
      (::setgroups(options.groups.size(), options.groups.data()) != 0 ||
       ::setgid(options.group.value_or(*options.user)) != 0 || ::setuid(*options.user) != 0)) {
    cannot("take the user " + std::to_string(*options.user), 125);
  }
  std::vector<char*> argv;
  for (const std::string& word : options.runUnder) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(const_cast<char*>(options.runUnder.empty() ? "qingwu" : program.c_str()));
  for (const std::string& arg : options.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  if (options.runUnder.empty()) {
    ::execv(program.c_str(), argv.data());
    cannot("run " + program, 127);
  }
  ::execvp(argv[0], argv.data());
  cannot(std::string("run ") + argv[0], 127);
}

// Output goes through pipes, so that a file-size limit given to the program
// applies to its roster only.
int fileWithNoName(const char* name, const std::string& bytes) {
  const int file = ::memfd_create(name, MFD_CLOEXEC);
  if (file < 0 || ::write(file, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      ::lseek(file, 0, SEEK_SET) != 0) {
    throw std::runtime_error("no file for the program's " + std::string(name));
  }
  return file;
}

// The input is a file with no name: none lies in the directory, which may
// take no file.
RunResult runProgram(const WorkDir& dir, const std::string& input,
                     const RunOptions& options) {
  const int in = fileWithNoName("input", input);
  int outPipe[2];
  int errPipe[2];
  if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) throw std::runtime_error("pipe");
  stagedProgram();  // staged once here, not in each child

  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(in, STDIN_FILENO);
    ::dup2(outPipe[1], STDOUT_FILENO);
    ::dup2(errPipe[1], STDERR_FILENO);
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) ::close(fd);
    execProgram(dir, options);
  }
  ::close(in);
  ::close(outPipe[1]);
  ::close(errPipe[1]);

  RunResult result;
  struct pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  char buffer[1 << 16];
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(got));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int wait = 0;
  ::waitpid(child, &wait, 0);
  result.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
  return result;
}

pid_t startProgram(const WorkDir& dir, const RunOptions& options, const std::string& keys) {
  const int input = fileWithNoName("keys", keys);
  stagedProgram();
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(input, STDIN_FILENO);
    std::freopen("/dev/null", "w", stdout);
    execProgram(dir, options);
  }
  ::close(input);
  return child;
}

}  // namespace qingwu::test
