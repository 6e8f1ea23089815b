// The order of the calls that make a save survive a crash, as strace sees
// them: the new file is synced before it is renamed over the roster, and
// the directory is synced after the rename.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program_run.h"

namespace qingwu::test {
namespace {

bool straceWorks() {
  return std::system("strace -o /dev/null true >/dev/null 2>&1") == 0;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

size_t firstLineWith(const std::vector<std::string>& lines, const std::vector<std::string>& parts,
                     size_t from = 0) {
  for (size_t at = from; at < lines.size(); ++at) {
    bool all = true;
    for (const std::string& part : parts) all = all && lines[at].find(part) != std::string::npos;
    if (all) return at;
  }
  return std::string::npos;
}

TEST(SaveOrder, NewFileSyncedBeforeTheRenameAndTheDirectoryAfterIt) {
  if (!straceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here";
  // The program makes itself undumpable (no core may hold a password):
  // only a tracer with CAP_SYS_PTRACE may then read the names it passes.
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root: strace cannot read the file names of an undumpable program";
  }
  WorkDir dir;
  dir.writeRoster("甲 1 男 101 20000101\n");  // hand-made: menu 6 rewrites it
  RunOptions options;
  options.runUnder = {"strace", "-f", "-y", "-o", dir.path() + "/trace.txt", "-e",
                      "trace=fsync,fdatasync,rename,renameat,renameat2"};
  // LeakSanitizer cannot work under ptrace; the sanitized build runs this too.
  options.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};
  RunResult result = runProgram(dir, "1\n123456\n6\n0\n0\n", options);
  ASSERT_EQ(result.status, 0) << result.err;
  ASSERT_EQ(dir.roster(), "甲\t1\t男\t101\t20000101\n\n");

  const std::vector<std::string> trace = linesOf(readFile(dir.path() + "/trace.txt"));
  std::string all;
  for (const std::string& line : trace) all += line + "\n";
  const size_t rename = firstLineWith(trace, {"rename", "\".Student.txt.", "\"Student.txt\""});
  ASSERT_NE(rename, std::string::npos) << all;
  const size_t fileSync = firstLineWith(trace, {"sync(", "/.Student.txt."});
  ASSERT_NE(fileSync, std::string::npos) << all;
  EXPECT_LT(fileSync, rename) << all;
  const size_t directorySync = firstLineWith(trace, {"fsync(", "<" + dir.path() + ">"}, rename);
  EXPECT_NE(directorySync, std::string::npos) << "the directory is synced after the rename\n"
                                              << all;
}

}  // namespace
}  // namespace qingwu::test
