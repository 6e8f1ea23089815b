#pragma once
// Runs the built program in a fresh temporary directory with scripted input.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace qingwu::test {

// A temporary working directory, removed with everything in it.
class WorkDir {
 public:
  WorkDir();
  // One in `parent` (a file system of the test's own) instead of the
  // temporary directory.
  explicit WorkDir(const std::string& parent);
  ~WorkDir();
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;

  const std::string& path() const { return path_; }
  std::string rosterPath() const { return path_ + "/Student.txt"; }

  void writeRoster(const std::string& bytes) const;
  // Hands the directory and everything in it to `user`, whose group is the
  // same number, and lets everybody enter it.
  void giveTo(uid_t user) const;
  // The roster file's bytes, or nothing when it does not exist.
  std::optional<std::string> roster() const;

 private:
  std::string path_;
};

struct RunOptions {
  std::string locale = "C";
  std::optional<std::string> password = std::string("123456");
  // A file-size limit in bytes for the program, to make a write fail.
  std::optional<long> fileSizeLimit;
  // An address-space limit in bytes, to make memory run out.
  std::optional<long> memoryLimit;
  // The user to run the program as, when the tests run as root: root may
  // read and write anything, so permission cases run as someone else.
  std::optional<uid_t> user;
  std::optional<gid_t> group;  // its primary group; the user's number when not given
  std::vector<gid_t> groups;   // its supplementary groups
  // The program's arguments, and more of its environment. HOME is the
  // working directory unless given here.
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> environment;
  // A program that runs this one, with its arguments (strace ...).
  std::vector<std::string> runUnder;
};

inline constexpr uid_t kNobody = 65534;

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  // the exit status, or -1 when a signal ended the program
};

RunResult runProgram(const WorkDir& dir, const std::string& input,
                     const RunOptions& options = {});

// In a forked child whose standard streams are set up: enters `dir`, sets
// the environment from `options` and becomes the program.
[[noreturn]] void execProgram(const WorkDir& dir, const RunOptions& options);

// Starts the program in a child that reads `keys` from a file with no name
// (no file of the test's is left behind, and none in `dir`), its output
// dropped; the child's pid, for the test to wait for.
pid_t startProgram(const WorkDir& dir, const RunOptions& options, const std::string& keys);

std::string readFile(const std::string& path);

// What a shell command (of the test's own words) writes on both its
// streams, as setfacl and getfacl say it.
std::string commandOutput(const std::string& command);

}  // namespace qingwu::test
