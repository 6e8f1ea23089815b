// Workbooks through the whole import: which sheet is read, numbers that a
// workbook keeps as doubles, and a workbook export that comes back byte for
// byte. The workbooks are made in the tests (office_makers.h).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/office_makers.h"
#include "e2e/program_run.h"

namespace qingwu::test {
namespace {

namespace fs = std::filesystem;

RunOptions task(std::vector<std::string> args) {
  RunOptions options;
  options.password = std::nullopt;
  options.args = std::move(args);
  return options;
}

// Imports the workbook `made` into an empty roster of a directory of its own.
RunResult importedInto(WorkDir& other, const Made& made, const std::string& name) {
  fs::copy_file(made.path, other.path() + "/" + name);
  other.writeRoster("");
  return runProgram(other, "", task({"--import", name, "--replace"}));
}

#define REQUIRE_MADE(made)                          \
  do {                                              \
    if (!(made) && (made).failed) FAIL() << (made).reason; \
    if (!(made)) GTEST_SKIP() << (made).reason;     \
  } while (0)

// A list on the first sheet, and a wider, longer second sheet with records
// of its own: nothing of the second comes into the roster.
const char kTwoSheets[] = u8R"py(
import xlsxwriter
book = xlsxwriter.Workbook('two.xlsx')
names = book.add_worksheet('名单')
for row, cells in enumerate([['姓名', '学号', '性别', '宿舍号', '出生日期'],
                             ['张三', 12, '男', 3, 20050917],
                             ['李四', 7, '女', 2, 20000101]]):
    names.write_row(row, 0, cells)
other = book.add_worksheet('去年')
for row in range(8):
    other.write_row(row, 0, ['王五', 100 + row, '男', 9, 20010101, '多一栏', 'x'])
book.close()
)py";

const std::string kTwoRecords = "张三\t12\t男\t3\t20050917\n\n李四\t7\t女\t2\t20000101\n\n";

class WorkbookImport : public testing::Test {
 protected:
  WorkDir dir;
};

TEST_F(WorkbookImport, ASecondSheetNeverMixesIntoTheFirst) {
  const Made xlsx = pythonMade(dir.path(), "xlsxwriter", kTwoSheets, "two.xlsx");
  REQUIRE_MADE(xlsx);
  std::vector<std::pair<Made, std::string>> workbooks = {{xlsx, "two.xlsx"}};
  for (const char* kind : {"ods", "xls"}) {
    const Made converted = libreOfficeConverted(dir.path(), "two.xlsx", kind, kind);
    if (converted) workbooks.push_back({converted, std::string("two.") + kind});
  }
  for (const auto& [made, name] : workbooks) {
    WorkDir other;
    const RunResult imported = importedInto(other, made, name);
    EXPECT_EQ(imported.status, 0) << name << ": " << imported.err;
    EXPECT_EQ(imported.err, "读取工作表「名单」\n") << name;
    EXPECT_EQ(imported.out, "已导入2条记录\n") << name;
    EXPECT_TRUE(other.roster() == kTwoRecords) << name << ":\n" << other.roster().value_or("");
  }
}

// Ten-digit student numbers are stored in an .xls as doubles (no RK
// number holds them): they come in whole, and one beyond 32 bits is refused.
// A list with the numbers `numbers` (as Python writes them), as LibreOffice
// saves it as an .xls.
Made xlsWithNumbers(const std::string& dir, const std::string& name, const std::string& numbers) {
  const std::string script = u8R"py(
import xlsxwriter
book = xlsxwriter.Workbook('NAME.xlsx')
sheet = book.add_worksheet('名单')
sheet.write_row(0, 0, ['姓名', '学号', '性别', '宿舍号', '出生日期'])
for row, number in enumerate([NUMBERS]):
    sheet.write_row(row + 1, 0, ['张三', number, '男', 3, 20050917])
book.close()
)py";
  std::string filled = script;
  filled.replace(filled.find("NAME"), 4, name);
  filled.replace(filled.find("NUMBERS"), 7, numbers);
  const Made xlsx = pythonMade(dir, "xlsxwriter", filled, name + ".xlsx");
  if (!xlsx) return xlsx;
  return libreOfficeConverted(dir, name + ".xlsx", "xls", "xls");
}

TEST_F(WorkbookImport, AnXlsWithTenDigitNumbersStoredAsDoublesImportsThem) {
  const Made xls = xlsWithNumbers(dir.path(), "list", "2024030100, 2147483647, 1000000000");
  REQUIRE_MADE(xls);
  WorkDir other;
  const RunResult imported = importedInto(other, xls, "list.xls");
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out, "已导入3条记录\n");
  EXPECT_TRUE(other.roster() ==
              "张三\t2024030100\t男\t3\t20050917\n\n张三\t2147483647\t男\t3\t20050917\n\n"
              "张三\t1000000000\t男\t3\t20050917\n\n")
      << other.roster().value_or("");

  const Made big = xlsWithNumbers(dir.path(), "big", "3024030100");
  REQUIRE_MADE(big);
  WorkDir third;
  const RunResult refused = importedInto(third, big, "big.xls");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "读取工作表「名单」\n第2行：学号「3024030100」超出范围（最大 2147483647）\n");
  EXPECT_TRUE(third.roster() == "");
}

// Hidden rows and a hidden column are left out and named, the rows in one
// line; a hidden column that names a field is no column of the list.
const char kHidden[] = u8R"py(
import xlsxwriter
book = xlsxwriter.Workbook('hidden.xlsx')
sheet = book.add_worksheet('名单')
sheet.write_row(0, 0, ['姓名', '学号', '备注', '性别', '宿舍号', '出生日期', '学籍号'])
sheet.write_row(1, 0, ['张三', 12, '班长', '男', 3, 20050917, 'G1'])
sheet.write_row(2, 0, ['李四', 7, '', '女', 2, 20000101, 'G2'])
for row in (3, 4, 5):
    sheet.write_row(row, 0, ['王五', 100 + row, '', '男', 9, 20010101])
    sheet.set_row(row, None, None, {'hidden': True})
sheet.set_column(2, 2, None, None, {'hidden': True})
book.close()
)py";

TEST_F(WorkbookImport, HiddenRowsAndColumnsAreLeftOutAndNamed) {
  const Made xlsx = pythonMade(dir.path(), "xlsxwriter", kHidden, "hidden.xlsx");
  REQUIRE_MADE(xlsx);
  WorkDir other;
  const RunResult imported = importedInto(other, xlsx, "hidden.xlsx");
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.err, "读取工作表「名单」\n第4、5、6行是隐藏的，没有导入\n第C列是隐藏的，没有导入\n");
  EXPECT_TRUE(other.roster() == kTwoRecords) << other.roster().value_or("");
}

// An .xlsx export, imported back with --replace, is the same roster byte
// for byte: names that look like formulas or start with ', and birth dates
// from 1000-01-01 to 9999-12-31 (those before 1900-03-01, which the 1900
// date system cannot show, as text), and numbers that are no dates.
TEST(WorkbookRoundTrip, AnXlsxExportImportsBackByteForByte) {
  const std::string roster =
      "'张三\t1\t男\t1\t10000101\n\n=1+2\t2\t女\t2\t18991231\n\n+3\t3\t男\t3\t19000101\n\n"
      "-4\t4\t女\t4\t19000228\n\n@SUM(A1)\t5\t男\t5\t19000229\n\n'=x\t6\t女\t6\t19000301\n\n"
      "''\t7\t男\t7\t19041231\n\n李四\t-8\t'女\t-8\t20050917\n\n王五\t9\t男\t9\t99991231\n\n"
      "赵六\t10\t女\t10\t123\n\n钱七\t11\t男\t11\t-5\n\n孙八\t12\t女\t12\t0\n\n";
  WorkDir dir;
  dir.writeRoster(roster);
  const RunResult exported = runProgram(dir, "", task({"--export", "r.xlsx"}));
  ASSERT_EQ(exported.status, 0) << exported.err;
  WorkDir other;
  fs::copy_file(dir.path() + "/r.xlsx", other.path() + "/r.xlsx");
  other.writeRoster("");
  const RunResult imported = runProgram(other, "", task({"--import", "r.xlsx", "--replace"}));
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out, "已导入12条记录\n");
  EXPECT_TRUE(other.roster() == roster) << "byte for byte:\n" << other.roster().value_or("");
}

}  // namespace
}  // namespace qingwu::test
