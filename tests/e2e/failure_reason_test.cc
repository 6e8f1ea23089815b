// A failure to open or write a file says so on the screen as ever, and a
// second line on standard error names the file and the reason, in the
// program's own Chinese words whatever the locale's messages are.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "charset/charset_converter.h"
#include "e2e/class_roster.h"
#include "e2e/compiled_locale.h"
#include "e2e/program_run.h"
#include "e2e/screens.h"

namespace qingwu::test {
namespace {

namespace fs = std::filesystem;

const std::string kHandMade = "甲 1 男 101 20000101\n";

// A zh_CN.UTF-8 compiled into a directory of the tests' own, or an empty
// path when it could not be made.
const std::string& chineseLocaleDirectory() {
  static const CompiledLocale locale("zh_CN.UTF-8", "zh_CN", "UTF-8", "LC_MESSAGES/SYS_LC_MESSAGES");
  return locale.directory();
}

std::string utf8(const std::string& gbk) {
  CharsetConverter toUtf8("UTF-8", "GBK");
  return toUtf8.convertAll(gbk);
}

// A roster that nobody but root may read, opened by someone else.
class UnreadableRoster : public testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
    dir.writeRoster(kR1);
    ::chmod(dir.rosterPath().c_str(), 0);
    ::chmod(dir.path().c_str(), 0777);
    options.user = kNobody;
  }

  WorkDir dir;
  RunOptions options;
};

TEST_F(UnreadableRoster, TheSecondLineNamesTheFileAndTheReason) {
  const RunResult result = runProgram(dir, kLogin + "1\n\n" + kLogout, options);
  EXPECT_EQ(result.out, teacherLogin() + "文件打开失败\n");
  EXPECT_EQ(result.err, "qingwu: Student.txt: 没有权限\n");
  EXPECT_EQ(result.status, 1);
}

// The three ways a student's lookup meets a roster it cannot use, each in
// a locale whose C library has no messages but English ones (C.UTF-8, with
// LANGUAGE naming a language it has none for), in one whose messages say
// it in Chinese of their own (LANGUAGE=zh_CN, 没有那个文件或目录) and in
// zh_CN.UTF-8 (权限不够): the reason is the program's own in each.
struct ReasonCase {
  const char* name;
  const char* reason;
};

std::ostream& operator<<(std::ostream& out, const ReasonCase& c) { return out << c.name; }

class ReasonWithoutTranslations : public testing::TestWithParam<ReasonCase> {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
    const std::string which = GetParam().name;
    if (which == "Missing") {
      // A link of the user's own that leads nowhere.
      fs::create_symlink("gone/Student.txt", dir.rosterPath());
    } else if (which == "Unreadable") {
      dir.writeRoster(kR1);
      ::chmod(dir.rosterPath().c_str(), 0);
      ::chmod(dir.path().c_str(), 0777);
      options.user = kNobody;
    } else {
      // No roster yet, in a directory of a read-only file system (a bind
      // mount in a mount namespace of the program's own), where none can be
      // made.
      const std::string probe =
          "unshare -m sh -c 'mount --make-rprivate / && mount --bind / /mnt' >/dev/null 2>&1";
      if (std::system(probe.c_str()) != 0) GTEST_SKIP() << "no mount namespace for a read-only mount here";
      options.runUnder = {"unshare", "-m", "sh", "-c",
                          "mount --make-rprivate / && mount --bind \"$PWD\" \"$PWD\" && "
                          "mount -o remount,bind,ro \"$PWD\" && cd \"$PWD\" && exec \"$@\"",
                          "sh"};
    }
  }

  RunResult lookUp(const std::string& locale, std::vector<std::pair<std::string, std::string>> more) {
    RunOptions run = options;
    run.locale = locale;
    run.environment = std::move(more);
    return runProgram(dir, "2\n1\n甲\n\n0\n", run);
  }

  WorkDir dir;
  RunOptions options;
};

TEST_P(ReasonWithoutTranslations, IsTheProgramsOwn) {
  const std::string expected = utf8(std::string("qingwu: Student.txt: ") + GetParam().reason + "\n");
  const RunResult withoutMessages = lookUp("C.UTF-8", {{"LANGUAGE", "en_US"}});
  EXPECT_EQ(withoutMessages.out, utf8(loginScreen() + "\n\n请输入学号：请输入名字：文件打开失败\n"));
  EXPECT_EQ(withoutMessages.err, expected);
  EXPECT_EQ(withoutMessages.status, 1);
  const RunResult libraryChinese = lookUp("C.UTF-8", {{"LANGUAGE", "zh_CN:zh"}});
  EXPECT_EQ(libraryChinese.err, expected);
  if (chineseLocaleDirectory().empty()) GTEST_SKIP() << "localedef could not make zh_CN.UTF-8";
  const RunResult chinese = lookUp("zh_CN.UTF-8", {{"LOCPATH", chineseLocaleDirectory()}});
  EXPECT_EQ(chinese.err, expected);
  EXPECT_EQ(chinese.status, 1);
}

INSTANTIATE_TEST_SUITE_P(Rosters, ReasonWithoutTranslations,
                         testing::Values(ReasonCase{"Missing", "没有这个文件"},
                                         ReasonCase{"Unreadable", "没有权限"},
                                         ReasonCase{"ReadOnly", "没有这个文件，也不能新建：文件系统是只读的"}),
                         [](const testing::TestParamInfo<ReasonCase>& info) { return info.param.name; });

// A reason said in a Chinese UTF-8 locale whose C library speaks Chinese
// too: the program's own GBK words reach the terminal as UTF-8, no mojibake.
TEST(EnteringADirectory, TheReasonReachesAChineseTerminalIntact) {
  if (chineseLocaleDirectory().empty()) GTEST_SKIP() << "localedef could not make zh_CN.UTF-8";
  if (!fs::exists("/usr/share/locale/zh_CN/LC_MESSAGES/libc.mo")) {
    GTEST_SKIP() << "the C library's Chinese messages (libc-l10n) are not installed";
  }
  WorkDir dir;
  fs::create_symlink("loop", dir.path() + "/loop");
  RunOptions options;
  options.locale = "zh_CN.UTF-8";
  options.environment = {{"LOCPATH", chineseLocaleDirectory()}};
  options.args = {"-C", "loop"};
  const RunResult result = runProgram(dir, "0\n", options);
  EXPECT_EQ(result.err, utf8("qingwu: 进不了目录 loop：符号连接的层数过多\n"));
  EXPECT_EQ(result.status, 2);
}

// An export where its user may not make a file: the file named is the
// export's, not the roster.
TEST(ExportFailure, TheSecondLineNamesTheExportsFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  WorkDir dir;
  dir.writeRoster(kR1);
  ::chmod(dir.rosterPath().c_str(), 0644);
  ::chmod(dir.path().c_str(), 0755);
  RunOptions options;
  options.user = kNobody;
  options.password = std::nullopt;
  options.args = {"--export", "out.csv"};
  const RunResult result = runProgram(dir, "", options);
  EXPECT_EQ(result.err, "文件打开失败\nqingwu: out.csv: 没有权限\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(fs::exists(dir.path() + "/out.csv"));
}

// A disk that cannot keep the new roster: its fsync fails with EIO (a shim
// preloaded into the program). The save says so and ends the program with
// status 1, the old roster stays, and no temporary file is left.
TEST(FailingSync, TheSaveSaysSoAndTheOldRosterStays) {
  WorkDir dir;
  dir.writeRoster(kHandMade);  // menu 6 rewrites it
  RunOptions options;
  options.preload = {QINGWU_FAILING_FSYNC};
  const RunResult result = runProgram(dir, kLogin + "6\n" + kLogout, options);
  EXPECT_EQ(result.out, teacherLogin() + "文件写入失败\n");
  EXPECT_EQ(result.err, "qingwu: Student.txt: 输入/输出错误\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(dir.roster(), kHandMade);
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename();
    EXPECT_TRUE(name == "Student.txt" || name == ".Student.txt.lock") << name << " was left";
  }
}

// A hand-made roster in a directory that takes no new file from the
// program's user (root's, run by nobody; or the user's own of mode 0555,
// where the tests run as an ordinary user): menu 6 rewrites it in place,
// with the shim `shim` preloaded into the program and `environment` added
// to its own.
RunResult rewriteInPlaceWith(const WorkDir& dir, const char* shim,
                             std::vector<std::pair<std::string, std::string>> environment = {}) {
  dir.writeRoster(kHandMade);
  ::chmod(dir.rosterPath().c_str(), 0666);
  const bool asRoot = ::geteuid() == 0;
  ::chmod(dir.path().c_str(), asRoot ? 0755 : 0555);
  RunOptions options;
  if (asRoot) options.user = kNobody;
  options.preload = {shim};
  options.environment = std::move(environment);
  const RunResult result = runProgram(dir, kLogin + "6\n" + kLogout, options);
  ::chmod(dir.path().c_str(), 0755);
  return result;
}

const std::string kNoLockFileNotice =
    "注意：这个目录不能新建锁文件 .Student.txt.lock，只好锁住名册本身"
    "（只能读名册的人也能让教师等待）；请管理员照 qingwu(1) 建立它\n";

// The rewrite in place on a disk that cannot keep the roster: its own
// fsync fails with EIO (the shim, told so). The save says so, and the
// program ends with status 1, as the normal save does.
TEST(FailingSync, TheRewriteInPlaceSaysSoToo) {
  WorkDir dir;
  const RunResult result =
      rewriteInPlaceWith(dir, QINGWU_FAILING_FSYNC, {{"QINGWU_FAILING_SYNC_OF", "roster"}});
  EXPECT_EQ(result.out, teacherLogin() + "文件写入失败\n" + kNoLockFileNotice);
  EXPECT_EQ(result.err, "qingwu: Student.txt: 输入/输出错误\n");
  EXPECT_EQ(result.status, 1);
  const std::optional<std::string> roster = dir.roster();
  EXPECT_TRUE(roster == kHandMade || roster == kR1) << "the old roster or the new one, whole";
}

// On a full file system that reserves no space ahead (a shim): the reason
// is the full disk, not the missing reservation.
TEST(FullDisk, TheInPlaceRewriteSaysThereIsNoRoom) {
  WorkDir dir;
  const RunResult result = rewriteInPlaceWith(dir, QINGWU_FULL_WITHOUT_FALLOCATE);
  EXPECT_EQ(result.out, teacherLogin() + "文件写入失败\n" + kNoLockFileNotice);
  EXPECT_EQ(result.err, "qingwu: Student.txt: 磁盘已满\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(dir.roster(), kHandMade);
}

// Where the reservation makes the file longer (a shim), it is made with the
// readers kept out: none meets the zeros that stand where the new roster is
// not written yet.
TEST(GrowingReservation, IsMadeWithTheReadersKeptOut) {
  WorkDir dir;
  const RunResult result = rewriteInPlaceWith(dir, QINGWU_RESERVATION_WATCH);
  EXPECT_NE(result.out.find("文件写入成功\n"), std::string::npos) << result.out;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.roster(), kR1);
}

// The import takes the roster as a teacher's command does, and says what a
// command says of it: where the directory takes no lock file, the roster
// itself is locked (and rewritten in place), and the notice follows the
// import's own line.
TEST(LockFallback, TheImportSaysItAsTheMenuDoes) {
  WorkDir dir;
  dir.writeRoster(kHandMade);
  ::chmod(dir.rosterPath().c_str(), 0666);
  std::ofstream(dir.path() + "/list.csv") << "姓名,学号,性别,宿舍号,出生日期\n乙,2,女,102,20000202\n";
  const bool asRoot = ::geteuid() == 0;
  ::chmod(dir.path().c_str(), asRoot ? 0755 : 0555);
  RunOptions options;
  if (asRoot) options.user = kNobody;
  options.args = {"--import", "list.csv"};
  const RunResult result = runProgram(dir, "", options);
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(result.out, "已导入1条记录\n");
  EXPECT_EQ(result.err, kNoLockFileNotice + "注意：没能保留撤销文件 Student.txt~\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.roster(), kR1 + "乙\t2\t女\t102\t20000202\n\n");
}

}  // namespace
}  // namespace qingwu::test
