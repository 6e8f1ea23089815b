// qingwu --export and qingwu --import: the roster to and from a spreadsheet.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "charset/charset_converter.h"
#include "e2e/large_roster.h"
#include "e2e/program_run.h"
#include "roster/lock_file.h"
#include "e2e/screens.h"
#include "e2e/step_run.h"
#include "roster/roster_format.h"
#include "roster/saved_form.h"

namespace qingwu::test {
namespace {

namespace fs = std::filesystem;

std::string utf8(const std::string& gbk) { return CharsetConverter("UTF-8", "GBK").convertAll(gbk); }

RunOptions task(std::vector<std::string> args) {
  RunOptions options;
  options.password = std::nullopt;
  options.args = std::move(args);
  return options;
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The roster file as a save writes the records of `text`.
std::string savedForm(const std::string& text) {
  StudentList list;
  RosterParser parser(list);
  EXPECT_TRUE(parser.feed(text) && parser.finish());
  return SavedForm::of(list);
}

const std::string kHeader = "\xEF\xBB\xBF" + utf8("姓名,学号,性别,宿舍号,出生日期\r\n");
const std::string kZhang = "张三\t12\t男\t3\t-5\n\n";
const std::string kLi = "李四\t7\t女\t2\t20000101\n\n";

TEST(Export, WritesCsvToStandardOutput) {
  WorkDir dir;
  dir.writeRoster(kZhang + "A,\"b\t1\tM\t1\t1\n\n");
  RunResult result = runProgram(dir, "", task({"--export"}));
  EXPECT_EQ(result.out, kHeader + utf8("张三,12,男,3,-5\r\n") + "\"A,\"\"b\",1,M,1,1\r\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(runProgram(dir, "", task({"--export", "-"})).out, result.out);
}

TEST(Export, ReplacesAFileAtomicallyKeepingItsMode) {
  WorkDir dir;
  dir.writeRoster(kZhang);
  const std::string csv = dir.path() + "/班级.csv";
  writeBytes(csv, "old");
  ::chmod(csv.c_str(), 0640);
  RunResult result = runProgram(dir, "", task({"--export", "班级.csv"}));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(readFile(csv), kHeader + utf8("张三,12,男,3,-5\r\n"));
  struct stat info;
  ASSERT_EQ(::stat(csv.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  int entries = 0;
  for ([[maybe_unused]] auto& entry : fs::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 2) << "no temporary file is left";
}

TEST(Export, CountsWhatHasNoUnicodeForm) {
  WorkDir dir;
  dir.writeRoster("a\xFF\t1\t\xD7\xFA\t1\t1\n\n");
  RunResult result = runProgram(dir, "", task({"--export"}));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, kHeader + "a\xEF\xBF\xBD,1,\xEF\xBF\xBD,1,1\r\n");
  EXPECT_EQ(result.err, "qingwu: 名册中有2处字节没有对应的 Unicode 字符，已写作 U+FFFD\n");
}

TEST(Export, DamagedOrMissingRosterIsReportedAsAtALoad) {
  WorkDir dir;
  dir.writeRoster(kZhang + "李四 x7 女 2 1\n");
  RunResult damaged = runProgram(dir, "", task({"--export", "out.csv"}));
  EXPECT_EQ(damaged.err, "文件格式错误，第3行\n");
  EXPECT_EQ(damaged.status, 1);
  EXPECT_FALSE(fs::exists(dir.path() + "/out.csv"));
  fs::remove(dir.rosterPath());
  // No roster yet: said by name, and nothing is made.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--export"}, std::vector<std::string>{"--export", "out.csv"}}) {
    RunResult missing = runProgram(dir, "", task(args));
    EXPECT_EQ(missing.err, "没有名册 Student.txt，没有导出\n");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_FALSE(dir.roster()) << "an export creates no roster";
    EXPECT_FALSE(fs::exists(dir.path() + "/out.csv"));
    EXPECT_FALSE(fs::exists(dir.path() + "/.Student.txt.lock"));
  }
}

// A dry run in a class directory without a roster yet reports what it would
// import into an empty roster, and makes nothing.
TEST(ImportWithoutARoster, DryRunReportsAgainstAnEmptyOne) {
  WorkDir dir;
  writeBytes(dir.path() + "/in.csv", utf8("张三,12,男,3,20000101\n李四,7,女,2,20000101\n"));
  RunResult result = runProgram(dir, "", task({"--import", "in.csv", "--dry-run"}));
  EXPECT_EQ(result.out, "可以导入2条记录（没有写入）\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(dir.roster());
  EXPECT_FALSE(fs::exists(dir.path() + "/.Student.txt.lock"));
}

bool pythonInstalled() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }

// An independent reader: Python's csv module gives back every cell as the
// record's field in UTF-8.
TEST(Export, PythonsCsvReaderReadsTheFieldsBack) {
  if (!pythonInstalled()) GTEST_SKIP() << "python3 is not installed";
  WorkDir dir;
  const std::string roster = kZhang + "\"引号\",逗号\t-1\t女\t2147483647\t-2147483648\n\n" +
                             "欧阳明日\t0\tM\t0\t0\n\n";
  dir.writeRoster(roster);
  ASSERT_EQ(runProgram(dir, "", task({"--export", "out.csv"})).status, 0);
  const std::string script =
      "import csv,sys\n"
      "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
      "  for row in csv.reader(f): print('\\t'.join(c.encode().hex() for c in row))\n";
  writeBytes(dir.path() + "/read.py", script);
  FILE* python = ::popen(("python3 " + dir.path() + "/read.py " + dir.path() + "/out.csv").c_str(), "r");
  ASSERT_NE(python, nullptr);
  std::string read;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, python) != nullptr) read += buffer;
  ASSERT_EQ(::pclose(python), 0);

  auto hex = [](const std::string& text) {
    std::string out;
    char byte[3];
    for (unsigned char c : text) {
      std::snprintf(byte, sizeof byte, "%02x", c);
      out += byte;
    }
    return out;
  };
  std::string expected;
  for (const std::string& gbkRow :
       {std::string("姓名\t学号\t性别\t宿舍号\t出生日期"), std::string("张三\t12\t男\t3\t-5"),
        std::string("\"引号\",逗号\t-1\t女\t2147483647\t-2147483648"),
        std::string("欧阳明日\t0\tM\t0\t0")}) {
    std::string line;
    size_t start = 0;
    for (size_t tab; (tab = gbkRow.find('\t', start)) != std::string::npos; start = tab + 1) {
      line += hex(utf8(gbkRow.substr(start, tab - start))) + "\t";
    }
    expected += line + hex(utf8(gbkRow.substr(start))) + "\n";
  }
  EXPECT_EQ(read, expected);
}

// Export from one directory, import with --replace into another: the
// roster comes out byte for byte as it went in.
void expectRoundTrip(const std::string& roster) {
  WorkDir from;
  WorkDir to;
  from.writeRoster(roster);
  to.writeRoster(kLi);
  ASSERT_EQ(runProgram(from, "", task({"--export", to.path() + "/roster.csv"})).status, 0);
  RunResult imported = runProgram(to, "", task({"--import", "roster.csv", "--replace"}));
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_TRUE(to.roster() == roster) << "the roster comes back byte for byte";
}

// The seeds that are rosters (some are damaged on purpose, for the reader).
TEST(RoundTrip, FuzzCorpusRosters) {
  for (auto& entry : fs::directory_iterator(QINGWU_SOURCE_DIR "/fuzz/corpus/roster")) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::string text = readFile(entry.path()).substr(1);  // the first byte is the piece size
    StudentList list;
    RosterParser parser(list);
    if (!parser.feed(text) || !parser.finish()) continue;
    expectRoundTrip(SavedForm::of(list));
  }
}

// Names a spreadsheet program would take for a formula are written with a
// leading ' (a text mark it drops), and come back as they were.
TEST(RoundTrip, NamesThatLookLikeFormulasStayTexts) {
  const std::string roster =
      "=2+3\t1\t男\t1\t1\n\n+1\t2\t男\t1\t1\n\n-x\t3\t@y\t1\t1\n\n"
      "'quoted\t4\t女\t1\t1\n\n=HYPERLINK(\"http://example.invalid/?\"&B3,\"x\")\t5\t女\t1\t1\n\n";
  WorkDir dir;
  dir.writeRoster(roster);
  const RunResult exported = runProgram(dir, "", task({"--export"}));
  ASSERT_EQ(exported.status, 0);
  for (const char* cell : {"\r\n'=2+3,", "\r\n'+1,", "\r\n'-x,3,'@y,", "\r\n''quoted,",
                           "\r\n\"'=HYPERLINK(\"\"http"}) {
    EXPECT_NE(exported.out.find(cell), std::string::npos) << cell << "\n" << exported.out;
  }
  expectRoundTrip(roster);
}

TEST(RoundTrip, HundredThousandRecords) { expectRoundTrip(makeLargeRoster(100000).saved); }

class Import : public testing::Test {
 protected:
  RunResult import(const std::string& file, std::vector<std::string> extra = {}) {
    writeBytes(dir.path() + "/in.csv", file);
    std::vector<std::string> args = {"--import", "in.csv"};
    args.insert(args.end(), extra.begin(), extra.end());
    return runProgram(dir, "", task(args));
  }
  WorkDir dir;
};

TEST_F(Import, AppendsAndKeepsTheOldRosterAsTheUndoFile) {
  dir.writeRoster(kZhang);
  RunResult result = import("\xEF\xBB\xBF" + utf8("姓名,学号,性别,宿舍号,出生日期\r\n\"李四\",7,女,2,20000101\r\n"));
  EXPECT_EQ(result.out, "已导入1条记录\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.roster(), kZhang + kLi);
  EXPECT_EQ(readFile(dir.rosterPath() + "~"), kZhang);
}

TEST_F(Import, ReplaceTakesTheOldRecordsPlace) {
  dir.writeRoster(kZhang);
  EXPECT_EQ(import(utf8("李四,7,女,2,20000101\r\n"), {"--replace"}).out, "已导入1条记录\n");
  EXPECT_EQ(dir.roster(), kLi);
}

TEST_F(Import, GbkTabSeparatedFileWithEmptyRowsAndNoHeader) {
  RunResult result = import("\n张三\t12\t男\t3\t-5\n\n\n李四\t7\t女\t2\t20000101\n");
  EXPECT_EQ(result.out, "已导入2条记录\n");
  EXPECT_EQ(dir.roster(), kZhang + kLi) << "a missing roster is created";
}

// The file is read in pieces of 64 KiB: a UTF-8 character across the first
// boundary must be read whole, and the file still counts as UTF-8.
TEST_F(Import, Utf8CharacterAcrossTheSixtyFourKilobyteBoundary) {
  constexpr size_t kBoundary = 65536;
  const std::string tail = ",1,x,1,1\r\n";
  std::string file;
  std::string roster;
  for (int number = 3; file.size() + 1000 + tail.size() + 1000 < kBoundary; ++number) {
    const std::string name(1000, 'n');
    file += name + "," + std::to_string(number) + tail.substr(2);
    roster += name + "\t" + std::to_string(number) + "\tx\t1\t1\n\n";
  }
  // 王 in UTF-8 from one byte before the boundary to one after it.
  const std::string pad(kBoundary - 1 - file.size(), 'p');
  file += pad + "\xE7\x8E\x8B" + tail + "\xE6\x9D\x8E,2,y,2,2\r\n";
  ASSERT_EQ(file.substr(kBoundary - 1, 3), "\xE7\x8E\x8B");
  roster += pad + "王\t1\tx\t1\t1\n\n" + "李\t2\ty\t2\t2\n\n";
  RunResult result = import(file);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.roster(), roster);
}

// The file is read a MiB at a time: a name past the first MiB, after
// ASCII rows that say nothing of the character set, still decides it for
// the whole file as a name at its start would (GBK that is no UTF-8, GBK
// that happens to be UTF-8 too, UTF-8).
TEST_F(Import, ANamePastTheFirstMebibyteDecidesTheCharacterSet) {
  std::string file;
  std::string roster;
  for (int number = 1; file.size() < (size_t{3} << 19); ++number) {
    file += "n" + std::to_string(number) + "," + std::to_string(number) + ",m,1,1\r\n";
    roster += "n" + std::to_string(number) + "\t" + std::to_string(number) + "\tm\t1\t1\n\n";
  }
  const std::string xieXiao = "\xD0\xBB\xD0\xA4";  // 谢肖 in GBK, лФ in UTF-8
  for (const auto& [name, inGbk] : {std::pair<std::string, std::string>{"张三", "张三"},
                                    {xieXiao, xieXiao},
                                    {"\xE7\x8E\x8B", "王"}}) {
    RunResult result = import(file + name + ",0,m,1,1\r\n", {"--replace"});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(dir.roster(), roster + inGbk + "\t0\tm\t1\t1\n\n") << inGbk;
  }
}

struct stat statOf(const std::string& path) {
  struct stat info = {};
  ::stat(path.c_str(), &info);
  return info;
}

// The roster as it was: the same bytes and the same modification time.
void expectUntouched(const WorkDir& dir, const std::string& bytes, const struct stat& before) {
  EXPECT_EQ(dir.roster(), bytes);
  const struct stat after = statOf(dir.rosterPath());
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

struct RefusedImport {
  const char* what;
  std::string file;
  std::vector<std::string> extra;
  std::string err;
};

// Mistakes that would silently change the roster are refused before
// anything is written.
TEST_F(Import, MistakesAreRefusedAndTheRosterIsUntouched) {
  const RefusedImport cases[] = {
      {"the same list again", utf8("张三,12,男,3,-5\r\n李四,7,女,2,20000101\r\n"), {},
       "第1行：姓名和学号已在名册中\n"},
      {"a header and no record, in place of the roster", kHeader, {"--replace"},
       "文件中没有记录，名册没有改动\n"},
      {"nothing at all, in place of the roster", "", {"--replace"}, "文件中没有记录，名册没有改动\n"},
      {"a control byte in a name", utf8("王\x01五,1,男,1,1\r\n"), {}, "第1行：姓名「王\x01五」含有控制字符\n"},
      {"a NUL byte in a sex", std::string("w,1,\0x,1,1\r\n", 12), {},
       std::string("第1行：性别「\0x」含有控制字符\n", 30)},
  };
  for (const RefusedImport& c : cases) {
    dir.writeRoster(kZhang);
    const struct stat before = statOf(dir.rosterPath());
    const RunResult result = import(c.file, c.extra);
    EXPECT_EQ(result.err, c.err) << c.what;
    EXPECT_EQ(result.out, "") << c.what;
    EXPECT_EQ(result.status, 1) << c.what;
    expectUntouched(dir, kZhang, before);
  }
}

TEST_F(Import, TwoRowsWithOneNumberAreImportedAndSaid) {
  RunResult result = import(utf8("张三,12,男,3,-5\r\n李四,12,女,2,20000101\r\n王五,12,男,1,1\r\n"));
  EXPECT_EQ(result.out, "已导入3条记录\n");
  EXPECT_EQ(result.err, "注意：第2行的学号与第1行相同\n注意：第3行的学号与第1行相同\n");
  EXPECT_EQ(result.status, 0);
}

// A dry run reads and checks everything, says the same, and writes nothing:
// no lock file, no undo file, the roster's bytes and time as they were.
TEST_F(Import, DryRunChecksAndWritesNothing) {
  dir.writeRoster(kZhang);
  const struct stat before = statOf(dir.rosterPath());
  RunResult result = import(utf8("李四,7,女,2,20000101\r\n"), {"--dry-run"});
  EXPECT_EQ(result.out, "可以导入1条记录（没有写入）\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  expectUntouched(dir, kZhang, before);
  EXPECT_FALSE(fs::exists(dir.rosterPath() + "~"));
  EXPECT_FALSE(fs::exists(dir.path() + "/.Student.txt.lock"));
  RunResult refused = import(utf8("张三,12,男,3,-5\r\n钱七,x,女,1,1\r\n"), {"--dry-run"});
  EXPECT_EQ(refused.err, "第1行：姓名和学号已在名册中\n第2行：学号「x」不是整数\n");
  EXPECT_EQ(refused.status, 1);
  RunResult twice = import(utf8("张三,12,男,3,-5\r\n"), {"--dry-run"});
  EXPECT_EQ(twice.err, "文件中的1条记录都已在名册中，名册没有改动\n");
  EXPECT_EQ(twice.status, 1);
  expectUntouched(dir, kZhang, before);
}

TEST(Export, ToAFileSaysHowManyRecords) {
  WorkDir dir;
  dir.writeRoster(kZhang + kLi);
  RunResult toFile = runProgram(dir, "", task({"--export", "out.csv"}));
  EXPECT_EQ(toFile.err, "已导出2条记录\n");
  EXPECT_EQ(toFile.status, 0);
  RunResult toOutput = runProgram(dir, "", task({"--export"}));
  EXPECT_EQ(toOutput.err, "") << "nothing but the CSV on standard output";
}

// A file to write is what --export stands before, whatever its first
// character; the program's own options stay options.
TEST(Export, AFileWhoseNameStartsWithADash) {
  WorkDir dir;
  dir.writeRoster(kZhang);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--export", "-x.csv"}, {"--export=-y.csv"}, {"--export", "-z.xlsx"}}) {
    const RunResult result = runProgram(dir, "", task(args));
    EXPECT_EQ(result.err, "已导出1条记录\n") << args.back();
    EXPECT_EQ(result.status, 0) << args.back();
  }
  EXPECT_TRUE(fs::exists(dir.path() + "/-x.csv"));
  EXPECT_TRUE(fs::exists(dir.path() + "/-y.csv"));
  EXPECT_TRUE(fs::exists(dir.path() + "/-z.xlsx"));
  const RunResult both = runProgram(dir, "", task({"--export=a.csv", "b.csv"}));
  EXPECT_EQ(both.err, "qingwu: 未知选项 b.csv\n请用 qingwu --help 查看用法\n");
  EXPECT_EQ(both.status, 2);
}

// libxlsxwriter says its failures in English and names the path it was
// given (the temporary file's, under /proc): the teacher sees the
// program's own words alone.
TEST(Export, AWorkbookThatCannotBeWrittenIsSaidInTheProgramsWords) {
  WorkDir dir;
  dir.writeRoster(kZhang);
  RunOptions options = task({"--export", "r.xlsx"});
  options.fileSizeLimit = 100;
  const RunResult result = runProgram(dir, "", options);
  EXPECT_EQ(result.err, "文件写入失败\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(fs::exists(dir.path() + "/r.xlsx"));
}

// A search path that names the current directory ("." or an empty entry)
// while libraries of the names the export loads late lie in the class
// directory: the export loads the real ones, by their paths, and none of
// the planted ones runs. (Those the program needs from its start, which
// this test program links as well, are the loader's before main().)
TEST(Export, LibrariesPlantedInTheDirectoryAreNotLoaded) {
  WorkDir dir;
  dir.writeRoster(kZhang);
  const std::string paths = QINGWU_XLSXWRITER_PATHS;
  int planted = 0;
  for (size_t at = 0; at < paths.size();) {
    const size_t end = std::min(paths.find(':', at), paths.size());
    const std::string name = fs::path(paths.substr(at, end - at)).filename();
    if (::dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD) == nullptr) {
      fs::copy_file(QINGWU_PLANTED_LIBRARY, dir.path() + "/" + name);
      ++planted;
    }
    at = end + 1;
  }
  ASSERT_GE(planted, 1) << "libxlsxwriter at least is loaded late";
  for (const char* searchPath : {".", ":/usr/lib"}) {
    SCOPED_TRACE(searchPath);
    RunOptions options = task({"--export", "r.xlsx"});
    options.environment = {{"LD_LIBRARY_PATH", searchPath}};
    const RunResult result = runProgram(dir, "", options);
    EXPECT_EQ(result.err, "已导出1条记录\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(fs::exists(dir.path() + "/planted-library-ran"));
    EXPECT_EQ(readFile(dir.path() + "/r.xlsx").substr(0, 2), "PK");
    fs::remove(dir.path() + "/r.xlsx");
  }
}

TEST(Export, OnlyXlsxAmongWorkbooks) {
  WorkDir dir;
  dir.writeRoster(kZhang);
  for (const char* target : {"r.ods", "r.XLS"}) {
    RunResult result = runProgram(dir, "", task({"--export", target}));
    EXPECT_EQ(result.err, "只能导出为 .xlsx 或 CSV\n") << target;
    EXPECT_EQ(result.status, 2) << target;
    EXPECT_FALSE(fs::exists(dir.path() + "/" + target)) << target;
  }
}

// A sheet has 1,048,576 rows: a roster that needs one more is refused
// before anything is written, rather than exported short of its last
// record.
TEST(Export, AWorkbookIsNotWrittenShortOfARecord) {
  WorkDir dir;
  constexpr int kOneMoreThanASheetHolds = 1048576;
  std::string roster;
  roster.reserve(size_t{kOneMoreThanASheetHolds} * 24);
  for (int i = 0; i < kOneMoreThanASheetHolds; ++i) {
    roster += "学生\t" + std::to_string(i) + "\t男\t1\t20050917\n\n";
  }
  dir.writeRoster(roster);
  RunResult result = runProgram(dir, "", task({"--export", "big.xlsx"}));
  EXPECT_EQ(result.err, "名册有1048576条记录，一张 .xlsx 工作表最多放1048575条，请导出为 CSV\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(fs::exists(dir.path() + "/big.xlsx"));
  EXPECT_EQ(dir.roster(), roster);
  RunResult csv = runProgram(dir, "", task({"--export", "big.csv"}));
  EXPECT_EQ(csv.err, "已导出1048576条记录\n") << "CSV has no such limit";
}

// Endless input stops at the first cell too long for a record: /dev/zero
// ends at once as no spreadsheet, a giant name as its row's fault.
// Far more than the import needs, far less than endless input would take;
// AddressSanitizer reserves more address space than any such limit.
void limitTheMemory(RunOptions* options) {
#ifndef __SANITIZE_ADDRESS__
  options->memoryLimit = 256L << 20;
#else
  (void)options;
#endif
}

TEST(EndlessImport, StopsAtTheFirstOverlongCell) {
  WorkDir dir;
  dir.writeRoster(kZhang);
  RunOptions options = task({"--import", "/dev/zero"});
  limitTheMemory(&options);
  const RunResult zeros = runProgram(dir, "", options);
  EXPECT_EQ(zeros.err, "不是能读的表格文件（CSV、制表符分隔的文本、.xlsx、.ods 或 .xls）\n");
  EXPECT_EQ(zeros.status, 1);
  RunOptions fromInput = task({"--import", "-"});
  limitTheMemory(&fromInput);
  const RunResult giant = runProgram(dir, "李四,7,女,2,20000101\n" + std::string(1 << 22, 'x'), fromInput);
  EXPECT_EQ(giant.err, "第2行：姓名「" + std::string(40, 'x') + "…」超过 4096 字节\n");
  EXPECT_EQ(giant.status, 1);
  EXPECT_EQ(dir.roster(), kZhang);
}

TEST(ImportOptions, ValuesThatAreMissingOrOptionsOutOfPlace) {
  WorkDir dir;
  const std::string hint = "请用 qingwu --help 查看用法\n";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--import"}, "qingwu: 选项 --import 需要一个值\n" + hint},
      {{"--kiosk", "--idle"}, "qingwu: 选项 --idle 需要一个值\n" + hint},
      {{"--dry-run"}, "qingwu: 未知选项 --dry-run\n" + hint},
      {{"--export", "--dry-run"}, "qingwu: 未知选项 --dry-run\n" + hint},
  };
  for (const auto& [args, err] : cases) {
    RunResult result = runProgram(dir, "", task(args));
    EXPECT_EQ(result.err, err) << args.front();
    EXPECT_EQ(result.status, 2) << args.front();
  }
}

// A list as an office makes it: a title row above the header, the header's
// usual names, an extra column, blank rows, dates typed as people type them.
const std::string kOfficeRows =
    "高一(3)班名单\n"
    "\n"
    "班级,学生姓名,学籍号,性别,寝室,出生年月\n"
    "高一(3),张三,12,男,3,2005-9-17\n"
    "\n"
    "高一(3),李四,7,女,2,2005/9/7\n"
    "高一(3),王五,8,男,1,2004.12.31\n"
    "高一(3),赵六,9,女,1,2005年2月28日\n";
const std::string kOfficeRoster =
    "张三\t12\t男\t3\t20050917\n\n李四\t7\t女\t2\t20050907\n\n"
    "王五\t8\t男\t1\t20041231\n\n赵六\t9\t女\t1\t20050228\n\n";

TEST_F(Import, OfficeListWithATitleRowAndTheUsualNames) {
  RunResult result = import(utf8(kOfficeRows));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "已导入4条记录\n");
  EXPECT_EQ(dir.roster(), kOfficeRoster);
}

// The same list saved as a spreadsheet's "Unicode text": UTF-16 with a
// byte-order mark, tab-separated.
TEST_F(Import, UnicodeTextIsRead) {
  std::string tabs = kOfficeRows;
  std::replace(tabs.begin(), tabs.end(), ',', '\t');
  const std::string utf16 = CharsetConverter("UTF-16LE", "GBK").convertAll(tabs);
  RunResult result = import("\xFF\xFE" + utf16);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(dir.roster(), kOfficeRoster);
}

TEST_F(Import, EnglishHeaderNamesWithBlanksAndCase) {
  import(utf8("Name , Student Number,GENDER,Room,Date of Birth\r\n张三,12,男,3,-5\r\n"));
  EXPECT_EQ(dir.roster(), kZhang);
}

TEST_F(Import, DatesThatAreNoRealDatesAreRefused) {
  for (const char* date : {"2005-2-29", "2005/13/1", "2005.0.9", "2005年9月31日", "2005-9"}) {
    RunResult result = import(utf8("姓名,学号,性别,宿舍号,出生日期\n张三,12,男,3," + std::string(date) + "\n"));
    EXPECT_EQ(result.err, "第2行：出生日期「" + std::string(date) + "」不是日期\n") << date;
    EXPECT_FALSE(dir.roster()) << date;
  }
  import(utf8("姓名,学号,性别,宿舍号,出生日期\n张三,12,男,3,2004-2-29\n"));
  EXPECT_EQ(dir.roster(), "张三\t12\t男\t3\t20040229\n\n") << "a leap day";
}

// 谢肖 in GBK is also valid UTF-8 (лФ): the reading in Chinese wins, and
// --encoding says it outright either way.
TEST_F(Import, GbkThatIsAlsoValidUtf8IsReadAsGbk) {
  const std::string xieXiao = "\xD0\xBB\xD0\xA4";  // 谢肖 in GBK
  RunResult guessed = import(xieXiao + ",1,m,1,1\n");
  EXPECT_EQ(guessed.status, 0) << guessed.err;
  EXPECT_EQ(dir.roster(), xieXiao + "\t1\tm\t1\t1\n\n");
  fs::remove(dir.rosterPath());
  RunResult forced = import(xieXiao + ",1,m,1,1\n", {"--encoding", "utf-8", "--replace"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_NE(dir.roster(), xieXiao + "\t1\tm\t1\t1\n\n") << "read as UTF-8: лФ";
  RunResult told = import(xieXiao + ",1,m,1,1\n", {"--encoding", "GBK", "--replace"});
  EXPECT_EQ(told.status, 0) << told.err;
  EXPECT_EQ(dir.roster(), xieXiao + "\t1\tm\t1\t1\n\n");
}

TEST_F(Import, HeaderInAnotherOrderWithAnExtraColumn) {
  import(utf8("学号,备注,姓名,出生日期,性别,宿舍号\r\n12,班长,张三,-5,男,3\r\n"));
  EXPECT_EQ(dir.roster(), kZhang);
}

// Quoted cells may hold commas, but a line end inside a name is refused:
// the roster keeps no part of it, and nothing is written.
TEST_F(Import, BadRowsAreReportedAndNothingIsWritten) {
  dir.writeRoster(kZhang);
  RunResult result = import("\xEF\xBB\xBF" + utf8("\"王,五\",1,男,1,1\r\n\"赵\r\n六\",2,男,1,1\r\n钱七,x,女,1,1\r\n"));
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "第2行：姓名「赵\\n六」含有换行\n第3行：学号「x」不是整数\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(dir.roster(), kZhang);
  EXPECT_FALSE(fs::exists(dir.rosterPath() + "~"));
}

// Blanks GBK has no form for, in UTF-8.
const std::string kNoBreakSpace = "\xC2\xA0";
const std::string kThinSpace = "\xE2\x80\x89";

// A header lined up with ideographic spaces, as offices type two-character
// names to the width of three: every field is still found.
TEST_F(Import, HeaderSpacedWithIdeographicSpacesIsRecognised) {
  for (const std::string& file :
       {utf8("出生日期,学　号,姓　名,性　别,宿舍号\r\n-5,12,张三,男,3\r\n"),
        std::string("出生日期,学　号,姓　名,性　别,宿舍号\r\n-5,12,张三,男,3\r\n")}) {
    fs::remove(dir.rosterPath());
    RunResult result = import(file);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "已导入1条记录\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(dir.roster(), kZhang);
  }
}

// Lists line names up with ideographic spaces and pad cells with them; web
// pages leave no-break spaces; input methods type full-width digits. All of
// them come in as the teacher meant them, and the student then finds
// their record by the name without the blank.
TEST_F(Import, BlanksAndDigitsAsListsTypeThem) {
  const std::string file =
      utf8("姓名,学号,性别,宿舍号,出生日期\r\n李　四,７,女　,２,２０００年１月１日\r\n") +
      kNoBreakSpace + utf8("张三　,12") + kNoBreakSpace + utf8(",男,") + kThinSpace +
      utf8("3,-5\r\n");
  RunResult result = import(file);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "已导入2条记录\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.roster(), kLi + kZhang);
  RunOptions lookup;
  lookup.password = std::nullopt;
  RunResult student = runProgram(dir, "2\n7\n李四\n\n0\n", lookup);
  EXPECT_EQ(student.out.find("查无此人"), std::string::npos) << student.out;
  EXPECT_NE(student.out.find("李四"), std::string::npos);
}

// Each bad row says which cell is wrong, shows it as it was, and says what
// is wrong with it; the roster is not touched.
TEST_F(Import, ReasonsShowTheCellAndWhatIsWrongWithIt) {
  dir.writeRoster(kZhang);
  const struct stat before = statOf(dir.rosterPath());
  const std::string file =
      utf8("姓名,学号,性别,宿舍号,出生日期\r\n"
           "甲,20240301005,男,1,20050101\r\n"
           "乙,-2147483649,男,1,20050101\r\n"
           "丙,12,男,3号楼304,20050101\r\n"
           "丁,13,男,1,2008年13月2日\r\n"
           "戊,14,男,1,2008/2/30\r\n"
           "\"己\n庚\",15,男,1,20050101\r\n"
           "辛,16,\"男\r\n女\",1,20050101\r\n"
           "壬,17,,1,20050101\r\n"
           "癸,1.5,男,1,20050101\r\n") +
      "\xF0\x9F\x98\x80" + utf8("子,18,男,1,20050101\r\n");
  RunResult result = import(file);
  EXPECT_EQ(result.err,
            "第2行：学号「20240301005」超出范围（最大 2147483647）\n"
            "第3行：学号「-2147483649」超出范围（最小 -2147483648）\n"
            "第4行：宿舍号「3号楼304」不是整数\n"
            "第5行：出生日期「2008年13月2日」不是日期\n"
            "第6行：出生日期「2008/2/30」不是日期\n"
            "第7行：姓名「己\\n庚」含有换行\n"
            "第8行：性别「男\\n女」含有换行\n"
            "第9行：性别为空\n"
            "第10行：学号「1.5」不是整数\n"
            "第11行：姓名「?子」含有 GBK 中没有的字符\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.status, 1);
  expectUntouched(dir, kZhang, before);
}

// Everything that stands in the way is said in one pass: the file's own
// bad rows and the rows already in the roster, in the order of the rows,
// the first twenty of them listed.
TEST_F(Import, BadRowsAndRowsAlreadyThereAreSaidInOnePass) {
  dir.writeRoster(kZhang + kLi);
  const struct stat before = statOf(dir.rosterPath());
  std::string file = utf8("姓名,学号,性别,宿舍号,出生日期\r\n李四,7,女,2,20000101\r\n"
                          "王五,x,男,1,1\r\n张三,12,男,3,-5\r\n");
  for (int i = 0; i < 20; ++i) file += utf8("赵六,,男,1,1\r\n");
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{}, std::vector<std::string>{"--dry-run"}}) {
    RunResult result = import(file, extra);
    std::string expected = "第2行：姓名和学号已在名册中\n第3行：学号「x」不是整数\n"
                           "第4行：姓名和学号已在名册中\n";
    for (int row = 5; row <= 21; ++row) expected += "第" + std::to_string(row) + "行：学号为空\n";
    EXPECT_EQ(result.err, expected + "另有3行有误\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, 1);
    expectUntouched(dir, kZhang + kLi, before);
  }
  EXPECT_FALSE(fs::exists(dir.rosterPath() + "~"));
}

// The same class list imported a second time: one line, not a line for
// each of its forty rows.
TEST_F(Import, AWholeFileAlreadyInTheRosterIsOneLine) {
  std::string file = utf8("姓名,学号,性别,宿舍号,出生日期\r\n");
  for (int i = 1; i <= 40; ++i) file += utf8("学生") + std::to_string(i) + "," + std::to_string(i) + utf8(",男,1,20050101\r\n");
  RunResult first = import(file);
  ASSERT_EQ(first.out, "已导入40条记录\n");
  const std::string roster = *dir.roster();
  const struct stat before = statOf(dir.rosterPath());
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{}, std::vector<std::string>{"--dry-run"}}) {
    RunResult again = import(file, extra);
    EXPECT_EQ(again.err, "文件中的40条记录都已在名册中，名册没有改动\n");
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(again.status, 1);
    expectUntouched(dir, roster, before);
  }
  RunResult replaced = import(file, {"--replace"});
  EXPECT_EQ(replaced.out, "已导入40条记录\n") << "in the place of the roster it is no repeat";
  EXPECT_EQ(dir.roster(), roster);
}

const std::string kAnotherCharset = "文件可能不是 UTF-8 或 GBK 编码的（像是以 Windows-1252 等西文编码另存的，这样存的中文都成了问号）：请另存为 UTF-8 或 GBK 的 CSV，或用 --encoding 指明它的编码（utf-8、gbk 或 utf-16）\n";

// LibreOffice's CSV in a Western locale is Windows-1252: the Chinese is
// question marks, accented letters lone bytes. Without a header found, the
// file is refused with a word about its character set, whether or not its
// rows would have read (a headerless list of ?? names would).
TEST_F(Import, AFileSavedInAnotherCharsetIsSaidToBeOne) {
  dir.writeRoster(kZhang);
  const struct stat before = statOf(dir.rosterPath());
  const std::string files[] = {
      "??,??,??,???,????\r\n??,12,?,3,20050917\r\n???,7,?,2,20000101\r\n",
      "??,12,?,3,20050917\r\n???,7,?,2,20000101\r\n",
      "Jos\xE9,12,M,3,20050917\r\nM\xFCller,7,F,2,20000101\r\n",
  };
  for (const std::string& file : files) {
    RunResult result = import(file);
    EXPECT_EQ(result.err, kAnotherCharset) << file;
    EXPECT_EQ(result.out, "") << file;
    EXPECT_EQ(result.status, 1) << file;
    expectUntouched(dir, kZhang, before);
  }
  // A header that is found says the rest of a row's question marks itself.
  RunResult found = import("name,number,sex,dorm,birth\r\n??,12,?,3,x\r\n");
  EXPECT_EQ(found.err, "第2行：出生日期「x」不是日期\n");
}

TEST_F(Import, AtMostTwentyBadRowsAreListed) {
  std::string file;
  for (int i = 0; i < 23; ++i) file += "甲,,男,1,1\r\n";
  RunResult result = import(file);
  std::string expected;
  for (int i = 1; i <= 20; ++i) expected += "第" + std::to_string(i) + "行：学号为空\n";
  EXPECT_EQ(result.err, expected + "另有3行有误\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(dir.roster());
}

TEST_F(Import, UnreadableFileChangesNothing) {
  dir.writeRoster(kZhang);
  RunResult result = runProgram(dir, "", task({"--import", "missing.csv"}));
  EXPECT_EQ(result.err, "qingwu: 打不开 missing.csv\n") << "the file is named";
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(dir.roster(), kZhang);
}

TEST_F(Import, StandardInputAsTheFile) {
  RunResult result = runProgram(dir, utf8("张三,12,男,3,-5\n"), task({"--import", "-"}));
  EXPECT_EQ(result.out, "已导入1条记录\n");
  EXPECT_EQ(dir.roster(), kZhang);
}

TEST_F(Import, ReplaceWithoutImportIsNoOption) {
  RunResult result = runProgram(dir, "", task({"--export", "--replace"}));
  EXPECT_EQ(result.err, "qingwu: 未知选项 --replace\n请用 qingwu --help 查看用法\n");
  EXPECT_EQ(result.status, 2);
}

// A teacher is in menu 2 when the import comes: it waits, and then appends
// to what the teacher saved.
TEST_F(Import, WaitsForATeacherSessionAndAppendsToWhatItSaved) {
  dir.writeRoster(kZhang);
  writeBytes(dir.path() + "/in.csv", utf8("李四,7,女,2,20000101\r\n"));
  StepRun teacher(dir);
  teacher.type("1\n123456\n2\n");
  ASSERT_TRUE(teacher.waitFor("请输入姓名："));
  StepRun importing(dir, task({"--import", "in.csv"}));
  ASSERT_TRUE(importing.waitFor(waitLineFor(dir.path())));
  teacher.type("新 9 女 109 20000909\n\n9\n\n1\n");
  ASSERT_TRUE(teacher.waitFor(menuScreen()));
  ASSERT_TRUE(importing.waitFor("已导入1条记录\n"));
  EXPECT_EQ(importing.finish(), 0);
  EXPECT_EQ(dir.roster(), kZhang + "新\t9\t女\t109\t20000909\n\n" + kLi);
  teacher.type("0\n0\n");
  EXPECT_EQ(teacher.finish(), 0);
}

}  // namespace
}  // namespace qingwu::test
