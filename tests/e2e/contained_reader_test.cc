// A workbook that really crashes its reader: the crash stays in the
// contained child. The import says the reader failed, the roster is as it
// was, and nothing of the child is left.

#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/office_makers.h"
#include "e2e/program_run.h"

namespace qingwu::test {
namespace {

namespace fs = std::filesystem;

// liborcus 0.17's XML parser, as Debian builds it (with its assertions),
// aborts on a comment opened three characters before the end of a part:
// parser_base::comment() asserts that more remain (SIGABRT). The part ends
// with '>', so nothing before liborcus refuses it. The workbook fuzzer's
// findings in liborcus read past the end of a part, and what they read
// there decides whether they crash; this one needs no such luck. It was
// found by a random search of short endings of XML against liborcus's
// parser.
const char kReaderCrash[] = R"py(
import zipfile
with zipfile.ZipFile('crash.ods', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.oasis.opendocument.spreadsheet')
    z.writestr('content.xml', '<?xml version="1.0"?><office:document-content '
               'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"><!--;>')
)py";

bool straceWorks() { return std::system("strace -o /dev/null true >/dev/null 2>&1") == 0; }

// The processes whose working directory is `dir`: the program and its
// children all start there.
std::vector<std::string> processesIn(const std::string& dir) {
  std::vector<std::string> found;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return found;
  while (const struct dirent* entry = ::readdir(proc)) {
    const std::string pid = entry->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code error;
    const fs::path cwd = fs::read_symlink("/proc/" + pid + "/cwd", error);
    if (!error && cwd == dir) found.push_back(pid);
  }
  ::closedir(proc);
  return found;
}

const std::string kRoster = "张三\t1\t男\t1\t20050917\n\n";

// What the import said. The sanitized build leaves the reader its
// standard error for the sanitizers' reports, where liborcus's assertion
// is told first: only the program's own last line is the import's.
std::string said(const RunResult& result) {
#if QINGWU_UNDER_SANITIZERS
  const size_t last = result.err.rfind('\n', result.err.size() >= 2 ? result.err.size() - 2 : 0);
  return last == std::string::npos ? result.err : result.err.substr(last + 1);
#else
  return result.err;
#endif
}

RunOptions importOf(const std::string& file) {
  RunOptions options;
  options.password = std::nullopt;
  options.args = {"--import", file};
  return options;
}

TEST(ContainedReader, AReaderThatCrashesLeavesTheProgramAndTheRosterAsTheyWere) {
  WorkDir dir;
  const Made crash = pythonMade(dir.path(), "zipfile", kReaderCrash, "crash.ods");
  if (!crash) GTEST_SKIP() << crash.reason;
  dir.writeRoster(kRoster);
  const RunResult imported = runProgram(dir, "", importOf("crash.ods"));
  EXPECT_EQ(said(imported), "不是能读的表格文件（读取时出错）\n");
  EXPECT_EQ(imported.out, "");
  EXPECT_EQ(imported.status, 1);
  EXPECT_TRUE(dir.roster() == kRoster) << dir.roster().value_or("(none)");
  EXPECT_TRUE(processesIn(dir.path()).empty()) << "a process of the import is left";
}

// The same import under strace, which sees how each process ends: the
// reader's crash is real, not a refusal.
TEST(ContainedReader, TheFileReallyCrashesTheReader) {
  if (!straceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here";
  WorkDir dir;
  const Made crash = pythonMade(dir.path(), "zipfile", kReaderCrash, "crash.ods");
  if (!crash) GTEST_SKIP() << crash.reason;
  dir.writeRoster(kRoster);
  RunOptions options = importOf("crash.ods");
  options.runUnder = {"strace", "-f", "-o", dir.path() + "/trace.txt", "-e", "trace=none"};
  options.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};
  const RunResult imported = runProgram(dir, "", options);
  EXPECT_EQ(said(imported), "不是能读的表格文件（读取时出错）\n");
  EXPECT_EQ(imported.status, 1);
  EXPECT_TRUE(dir.roster() == kRoster) << dir.roster().value_or("(none)");

  const std::string trace = readFile(dir.path() + "/trace.txt");
const bool crashed = trace.find("+++ killed by SIGABRT") != std::string::npos ||
                       trace.find("+++ killed by SIGSEGV") != std::string::npos;
  EXPECT_TRUE(crashed) << "the reader is to crash on this file; if liborcus no longer does, the "
                          "case needs another file:\n"
                       << trace;
}

}  // namespace
}  // namespace qingwu::test
