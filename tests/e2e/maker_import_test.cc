// A class list as each maker writes it, imported whole: a hidden sheet of
// choices first, a title row, 学籍号 before 学号, an ideographic space in a
// name, a formula's text and a formula's date, a colour number format, a
// hidden row, a footer, and the 1904 date system where the maker has it.
// Each comes in exactly: the three visible records, the hidden row and the
// footer left out and named. (The same makers' lists with a line break in a
// name are refused with the reason: workbook_makers_test.cc.) Literals
// the makers read are u8: the sources are compiled to GBK.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/class_list.h"
#include "e2e/office_makers.h"
#include "e2e/program_run.h"

namespace qingwu::test {
namespace {

namespace fs = std::filesystem;

const std::string kRoster =
    "李四\t2023001\t男\t3\t20050916\n\n王五\t2023002\t女\t4\t20050917\n\n"
    "张三\t2023004\t男\t6\t20050304\n\n";
// Row numbers are those of the sheet, counted from 1: title 1, header 2, records 3 to 6, footer 7.
// They have to agree with the row that each script below hides.
const std::string kNotices = "读取工作表「名单」\n第5行是隐藏的，没有导入\n第7行起是表尾，没有导入\n";

// The makers' class list (class_list.h) with 学籍号 before the fields
// and no line break in a name.
const ClassList kList = {false, true, false, u8"张三"};

class MakerImport : public testing::Test {
 protected:
  std::string flatOds() { return flatOdsOfList(dir.path(), kList); }

  // Two steps: LibreOffice turns the flat XML into an .ods, and Gnumeric converts that. When the
  // first step gives no file its result is returned as it is, so the test skips or fails with
  // LibreOffice's reason and the path is not used.
  Made gnumeric(const std::string& ending) {
    const Made ods = libreOfficeConverted(dir.path(), flatOds(), "ods", "ods");
    if (!ods) return ods;
    return gnumericConverted(dir.path(), ods.path, "gnumeric." + ending);
  }

  // SheetJS's dates in an .ods are date cells: it writes no date format there.
  Made sheetJs(const std::string& kind, const std::string& made, bool date1904 = true) {
    return sheetJsList(dir.path(), kList, kind, made, date1904, true);
  }

  // The list imports exactly: status 0, the records, the notices.
  void expectImported(const Made& made, const std::string& roster = kRoster,
                      const std::string& notices = kNotices) {
    // A maker that failed is a failure of the test; one that gave no file without failing skips
    // it. FAIL and GTEST_SKIP both return from this function, which is why it must stay void and
    // why the tests do nothing after calling it.
    if (!made && made.failed) FAIL() << made.reason;
    if (!made) GTEST_SKIP() << made.reason;
    WorkDir other;
    // Only the ending of the maker's file name is kept, so the import sees list.xlsx, list.ods or
    // list.xls whoever made it.
    const std::string name = "list" + fs::path(made.path).extension().string();
    fs::copy_file(made.path, other.path() + "/" + name);
    // Starting from an empty roster, the file afterwards holds the imported records alone and can
    // be compared whole.
    other.writeRoster("");
    RunOptions options;
    // An import from the command line has to work without a teacher password being set.
    options.password = std::nullopt;
    options.args = {"--import", name};
    const RunResult imported = runProgram(other, "", options);
    // The whole error stream is compared, so an extra warning fails the test just as a missing
    // notice does.
    EXPECT_EQ(imported.err, notices) << made.path;
    EXPECT_EQ(imported.status, 0) << made.path;
    // The comparison is wrapped in EXPECT_TRUE so that a failure prints the roster as text with
    // its line breaks; a missing roster prints as nothing.
    EXPECT_TRUE(other.roster() == roster) << made.path << ":\n" << other.roster().value_or("");
  }

  WorkDir dir;
};

TEST_F(MakerImport, LibreOfficeXlsx) { expectImported(libreOfficeConverted(dir.path(), flatOds(), "xlsx", "xlsx")); }
TEST_F(MakerImport, LibreOfficeOds) { expectImported(libreOfficeConverted(dir.path(), flatOds(), "ods", "ods")); }
TEST_F(MakerImport, LibreOfficeXls) { expectImported(libreOfficeConverted(dir.path(), flatOds(), "xls", "xls")); }
TEST_F(MakerImport, GnumericXlsx) { expectImported(gnumeric("xlsx")); }
TEST_F(MakerImport, GnumericOds) { expectImported(gnumeric("ods")); }
TEST_F(MakerImport, GnumericXls) { expectImported(gnumeric("xls")); }
TEST_F(MakerImport, Openpyxl) { expectImported(openpyxlList(dir.path(), kList, "openpyxl.xlsx")); }
TEST_F(MakerImport, Xlsxwriter) { expectImported(xlsxwriterList(dir.path(), kList, "xlsxwriter.xlsx")); }
TEST_F(MakerImport, SheetJsXlsx) { expectImported(sheetJs("xlsx", "sheetjs.xlsx")); }
// SheetJS writes no hidden row into an .xls or an .ods, nor a hidden sheet
// into an .ods (LibreOffice shows them too): the row's record comes in, the
// sheet of choices has no header and is passed over.
const std::string kAllFour =
    "李四\t2023001\t男\t3\t20050916\n\n王五\t2023002\t女\t4\t20050917\n\n"
    "赵六\t2023003\t男\t5\t20050102\n\n张三\t2023004\t男\t6\t20050304\n\n";
const std::string kNoHiddenRow = "读取工作表「名单」\n第7行起是表尾，没有导入\n";
TEST_F(MakerImport, SheetJsXls) { expectImported(sheetJs("biff8", "sheetjs.xls"), kAllFour, kNoHiddenRow); }
TEST_F(MakerImport, SheetJsOds) {
  expectImported(sheetJs("ods", "sheetjs.ods", false), kAllFour, kNoHiddenRow);
}
TEST_F(MakerImport, ExcelJsXlsx) { expectImported(excelJsList(dir.path(), kList, false, "exceljs.xlsx")); }
TEST_F(MakerImport, ExcelJsStreamedXlsx) {
  expectImported(excelJsList(dir.path(), kList, true, "exceljs-streamed.xlsx"));
}

}  // namespace
}  // namespace qingwu::test
