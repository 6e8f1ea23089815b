#pragma once
// Runs the built program in a fresh temporary directory with scripted input.
// The program run is its copy in the run's directory, and the directories
// lie there too (common/test_place.h): a test may run it as any user,
// wherever the clone lies.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "common/as_user.h"
#include "common/temporary_directory.h"

namespace qingwu::test {

// A temporary working directory, removed with everything in it.
class WorkDir {
 public:
  WorkDir() : made_("qingwu-test") {}
  // One in `parent` (a file system of the test's own) instead of the run's
  // directory.
  explicit WorkDir(const std::string& parent) : made_("qingwu-test", parent) {}

  const std::string& path() const { return made_.path(); }
  std::string rosterPath() const { return path() + "/Student.txt"; }

  void writeRoster(const std::string& bytes) const;
  // Hands the directory and everything in it to `user`, whose group is the
  // same number, and lets everybody enter it.
  void giveTo(uid_t user) const;
  // The roster file's bytes, or nothing when it does not exist.
  std::optional<std::string> roster() const;

 private:
  TemporaryDirectory made_;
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
  // Shims of the build tree (QINGWU_FAILING_FSYNC, ...) preloaded into the
  // program, from their copies that every user may load.
  std::vector<std::string> preload;
};

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  // the exit status, or -1 when a signal ended the program
};

RunResult runProgram(const WorkDir& dir, const std::string& input,
                     const RunOptions& options = {});

// In a forked child whose standard streams are set up: enters `dir`, sets
// the environment from `options` and becomes the program. When it cannot,
// its standard error says why and it ends with status 127 (125: the user
// could not be taken, 126: the directory could not be entered).
[[noreturn]] void execProgram(const WorkDir& dir, const RunOptions& options);

// Starts the program in a child that reads `keys` from a file with no name
// (no file of the test's is left behind, and none in `dir`), its output
// dropped; the child's pid, for the test to wait for.
pid_t startProgram(const WorkDir& dir, const RunOptions& options, const std::string& keys);

// A file with no name (memfd, closed on exec) holding `bytes`, read from
// its start: a program's input that leaves nothing in any directory.
int fileWithNoName(const char* name, const std::string& bytes);

std::string readFile(const std::string& path);

// What a shell command (of the test's own words) writes on both its
// streams, as setfacl and getfacl say it.
std::string commandOutput(const std::string& command);

}  // namespace qingwu::test
