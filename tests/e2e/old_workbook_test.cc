// Excel 95 workbooks (BIFF7, the strings in the writer's Windows codepage)
// through the whole import, and workbook imports whatever TMPDIR holds.
// The workbooks are made in the tests (office_makers.h): LibreOffice's .ods
// of a flat list, which Gnumeric writes as Excel 95 and LibreOffice as
// Excel 97 and .xlsx.

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/office_makers.h"
#include "e2e/program_run.h"

namespace qingwu::test {
namespace {

namespace fs = std::filesystem;

// A class list on a sheet named `sheet`: a date cell, a number that only
// looks like a date, a name of four characters.
std::string flatList(const std::string& sheet) {
  return kFlatOdsPrologue + "<table:table table:name=\"" + sheet + "\" table:style-name=\"ta1\">\n" +
         u8R"xml( <table:table-row>
  <table:table-cell office:value-type="string"><text:p>姓名</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>学号</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>性别</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>宿舍号</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>出生日期</text:p></table:table-cell>
 </table:table-row>
 <table:table-row>
  <table:table-cell office:value-type="string"><text:p>欧阳明日</text:p></table:table-cell>
  <table:table-cell office:value-type="float" office:value="2023001"><text:p>2023001</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>女</text:p></table:table-cell>
  <table:table-cell office:value-type="float" office:value="12"><text:p>12</text:p></table:table-cell>
  <table:table-cell table:style-name="ce3" office:value-type="date" office:date-value="2004-12-31"><text:p>2004-12-31</text:p></table:table-cell>
 </table:table-row>
 <table:table-row>
  <table:table-cell office:value-type="string"><text:p>张三</text:p></table:table-cell>
  <table:table-cell office:value-type="float" office:value="12"><text:p>12</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>男</text:p></table:table-cell>
  <table:table-cell office:value-type="float" office:value="3"><text:p>3</text:p></table:table-cell>
  <table:table-cell office:value-type="float" office:value="20050917"><text:p>20050917</text:p></table:table-cell>
 </table:table-row>
 <table:table-row>
  <table:table-cell office:value-type="string"><text:p>李四</text:p></table:table-cell>
  <table:table-cell office:value-type="float" office:value="-7"><text:p>-7</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>女</text:p></table:table-cell>
  <table:table-cell office:value-type="float" office:value="2"><text:p>2</text:p></table:table-cell>
  <table:table-cell table:style-name="ce2" office:value-type="date" office:date-value="2000-01-01"><text:p>2000年1月1日</text:p></table:table-cell>
 </table:table-row>
</table:table>
</office:spreadsheet></office:body>
</office:document>
)xml";
}

const std::string kThreeRecords =
    "欧阳明日\t2023001\t女\t12\t20041231\n\n张三\t12\t男\t3\t20050917\n\n李四\t-7\t女\t2\t20000101\n\n";

#define REQUIRE_MADE(made)                                 \
  do {                                                     \
    if (!(made) && (made).failed) FAIL() << (made).reason; \
    if (!(made)) GTEST_SKIP() << (made).reason;            \
  } while (0)

// LibreOffice's .ods of the list with the sheet `sheet`, in `dir`.
Made odsOfList(const std::string& dir, const std::string& sheet) {
  std::ofstream(dir + "/list.fods", std::ios::binary) << flatList(sheet);
  return libreOfficeConverted(dir, "list.fods", "ods", "ods");
}

// Imports `made` with --replace into an empty roster of a directory of
// its own, with `environment` added to the program's. As `user` when one
// is given (the directory is then theirs).
RunResult importedInto(WorkDir& other, const Made& made, const std::string& name,
                       std::vector<std::pair<std::string, std::string>> environment = {},
                       std::optional<uid_t> user = std::nullopt) {
  fs::copy_file(made.path, other.path() + "/" + name, fs::copy_options::overwrite_existing);
  other.writeRoster("");
  RunOptions options;
  options.password = std::nullopt;
  options.args = {"--import", name, "--replace"};
  options.environment = std::move(environment);
  if (user) {
    other.giveTo(*user);
    options.user = user;
  }
  return runProgram(other, "", options);
}

class OldWorkbook : public testing::Test {
 protected:
  WorkDir dir;
};

TEST_F(OldWorkbook, AnExcel95ListInGbkComesInByteForByte) {
  const Made ods = odsOfList(dir.path(), u8"名单");
  REQUIRE_MADE(ods);
  const Made xls = gnumericExcel95(dir.path(), ods.path, "list95.xls");
  REQUIRE_MADE(xls);
  WorkDir other;
  const RunResult imported = importedInto(other, xls, "list95.xls");
  EXPECT_EQ(imported.err, "读取工作表「名单」\n");
  EXPECT_EQ(imported.out, "已导入3条记录\n");
  EXPECT_EQ(imported.status, 0);
  EXPECT_TRUE(other.roster() == kThreeRecords) << other.roster().value_or("(none)");
}

// Whatever TMPDIR holds (nothing, an empty name, a directory that is not
// there, a file, a directory where nothing can be made), a workbook import
// reads the file as it would otherwise and says nothing of it. Run as
// nobody where the tests run as root, who could write even to /.
TEST_F(OldWorkbook, AWorkbookImportMindsNoTmpdir) {
  const Made ods = odsOfList(dir.path(), "list");
  REQUIRE_MADE(ods);
  std::vector<std::pair<Made, std::string>> workbooks = {{ods, "list.ods"}};
  const Made excel95 = gnumericExcel95(dir.path(), ods.path, "list95.xls");
  REQUIRE_MADE(excel95);
  workbooks.push_back({excel95, "list95.xls"});
  for (const char* kind : {"xls", "xlsx"}) {
    const Made converted = libreOfficeConverted(dir.path(), "list.fods", kind, kind);
    REQUIRE_MADE(converted);
    workbooks.push_back({converted, std::string("list.") + kind});
  }
  std::ofstream(dir.path() + "/a-file") << "not a directory\n";
  const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> forms = {
      {"TMPDIR not set", {}},
      {"TMPDIR empty", {{"TMPDIR", ""}}},
      {"TMPDIR missing", {{"TMPDIR", dir.path() + "/not-there"}}},
      {"TMPDIR a file", {{"TMPDIR", dir.path() + "/a-file"}}},
      {"TMPDIR where nothing can be made", {{"TMPDIR", "/proc"}}},
  };
  for (const auto& [form, environment] : forms) {
    for (const auto& [made, name] : workbooks) {
      SCOPED_TRACE(form + ", " + name);
      WorkDir other;
      const RunResult imported = importedInto(other, made, name, environment,
                                              ::geteuid() == 0 ? std::optional<uid_t>(kNobody) : std::nullopt);
      EXPECT_EQ(imported.err, "读取工作表「list」\n");
      EXPECT_EQ(imported.out, "已导入3条记录\n");
      EXPECT_EQ(imported.status, 0);
      EXPECT_TRUE(other.roster() == kThreeRecords) << other.roster().value_or("(none)");
    }
  }
}

}  // namespace
}  // namespace qingwu::test
