// Workbooks made by the programs offices use, read back cell by cell: each
// maker writes the same class list (a notes sheet, a hidden sheet of choices, a title
// row, a colour number format, a formula's text and a formula's date, a
// hidden row and a hidden column, an ideographic space, a line break inside
// a name, a footer, the 1904 date system where the maker has it), and every
// cell, name and hidden mark comes back as the file keeps it. (Literals are
// u8: the sources are compiled to GBK, the readers speak UTF-8.)

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/class_list.h"
#include "e2e/office_makers.h"
#include "e2e/program_run.h"
#include "spreadsheet/workbooks/workbook_formats.h"

namespace qingwu::test {
namespace {

// A table as lines: "sheet NAME[ hidden]", "hidden columns: ...", then each
// row "N[ hidden]: " with its cells as kind letter and text, "|" between.
std::string dumpOf(const std::vector<CellTable>& tables) {
  std::string dump;
  for (const CellTable& table : tables) {
    dump += "sheet " + table.sheetName + (table.sheetHidden ? " hidden" : "") + "\n";
    std::string columns;
    for (size_t column = 0; column < table.hiddenColumns().size() && column < 64; ++column) {
      if (table.columnHidden(column)) columns += " " + std::to_string(column);
    }
    if (!columns.empty()) dump += "hidden columns:" + columns + "\n";
    for (size_t row = 0; row < table.rowCount(); ++row) {
      dump += std::to_string(table.rowNumber(row)) + (table.rowHidden(row) ? " hidden" : "") + ":";
      for (size_t column = 0; column < table.cellCount(row); ++column) {
        const CellTable::Cell cell = table.cell(row, column);
        static const char kLetters[] = {'_', 'U', 'T', 'N', 'D', 'B', 'E'};
        dump += column == 0 ? " " : "|";
        if (cell.kind != CellKind::kEmpty) dump += kLetters[static_cast<int>(cell.kind)];
        dump.append(cell.text);
      }
      dump += "\n";
    }
  }
  return dump;
}

std::string dumpOfFile(const std::string& path) {
  std::vector<CellTable> tables;
  if (!readWorkbookTables(readFile(path), &tables)) return "unreadable";
  return dumpOf(tables);
}

// The class list as every maker keeps it.
const std::string kList = u8R"(sheet 说明
1: T本表由教务处导出
sheet 选项 hidden
1: T男
2: T女
sheet 名单
hidden columns: 5
1: T高一（3）班名单
2: T姓名|T学号|T性别|T宿舍号|T出生日期|T备注
3: T李　四|N2023001|T男|N3|D20050916|Tx
4: T王五|N2023002|T女|N4|D20050917
5 hidden: T赵六|N2023003|T男|N5|D20050102
6: T张
三|N2023004|T男|N6|D20050304
7: T制表人：王老师
)";

// The makers' class list (class_list.h) as the dump above shows it: a
// first sheet of notes, a hidden column 备注, and a line break in a name.
const ClassList kWithALineBreak = {true, false, true, u8"张\n三"};

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class WorkbookMakers : public testing::Test {
 protected:
  // The flat file, and LibreOffice's .ods of it (the source of Gnumeric's files).
  std::string flatOds() { return flatOdsOfList(dir.path(), kWithALineBreak); }

  void expectList(const Made& made, const std::string& expected = kList) {
    if (!made && made.failed) FAIL() << made.reason;
    if (!made) GTEST_SKIP() << made.reason;
    EXPECT_EQ(dumpOfFile(made.path), expected) << made.path;
    expectImportRefused(made, expected);
  }

  // The whole import of the list: the sheet 名单 is read (the notes sheet
  // has no header, the sheet of choices is hidden or has none), hidden rows
  // and columns are left out and named, the footer too, and the name with
  // a line break refuses the file with that reason: status 1, the roster
  // as it was. No maker's list comes in with status 0 as another roster.
  void expectImportRefused(const Made& made, const std::string& expected) {
    WorkDir other;
    const std::string name = "list" + std::filesystem::path(made.path).extension().string();
    std::filesystem::copy_file(made.path, other.path() + "/" + name);
    other.writeRoster("");
    RunOptions options;
    options.password = std::nullopt;
    options.args = {"--import", name};
    const RunResult imported = runProgram(other, "", options);
    std::string err = "读取工作表「名单」\n";
    if (expected.find("\n5 hidden:") != std::string::npos) err += "第5行是隐藏的，没有导入\n";
    if (expected.find("hidden columns: 5\n") != std::string::npos) err += "第F列是隐藏的，没有导入\n";
    err += "第7行起是表尾，没有导入\n第6行：姓名「张\\n三」含有换行\n";
    EXPECT_EQ(imported.err, err) << made.path;
    EXPECT_EQ(imported.status, 1) << made.path;
    EXPECT_EQ(imported.out, "") << made.path;
    EXPECT_TRUE(other.roster() == "") << made.path;
  }

  WorkDir dir;
};

TEST_F(WorkbookMakers, LibreOfficeXlsx) { expectList(libreOfficeConverted(dir.path(), flatOds(), "xlsx", "xlsx")); }
TEST_F(WorkbookMakers, LibreOfficeOds) { expectList(libreOfficeConverted(dir.path(), flatOds(), "ods", "ods")); }
TEST_F(WorkbookMakers, LibreOfficeXls) { expectList(libreOfficeConverted(dir.path(), flatOds(), "xls", "xls")); }

}  // namespace
}  // namespace qingwu::test

namespace qingwu::test {
namespace {

// Gnumeric reads LibreOffice's .ods of the list and writes its own files.
class GnumericMakers : public WorkbookMakers {
 protected:
  Made gnumeric(const std::string& ending) {
    const Made ods = libreOfficeConverted(dir.path(), flatOds(), "ods", "ods");
    if (!ods) return ods;
    return gnumericConverted(dir.path(), ods.path, "gnumeric." + ending);
  }
};

TEST_F(GnumericMakers, Xlsx) {
  // Gnumeric's .xlsx says nothing of a hidden sheet: the file shows it.
  std::string list = kList;
  list.replace(list.find(u8"选项 hidden"), std::string(u8"选项 hidden").size(), u8"选项");
  expectList(gnumeric("xlsx"), list);
}
TEST_F(GnumericMakers, Ods) { expectList(gnumeric("ods")); }
TEST_F(GnumericMakers, Xls) { expectList(gnumeric("xls")); }

// openpyxl keeps no formula's result: the list holds the values themselves.
// Its part names are absolute (/xl/worksheets/sheet1.xml).
TEST_F(WorkbookMakers, Openpyxl) { expectList(openpyxlList(dir.path(), kWithALineBreak, "openpyxl.xlsx")); }

TEST_F(WorkbookMakers, Xlsxwriter) {
  expectList(xlsxwriterList(dir.path(), kWithALineBreak, "xlsxwriter.xlsx"));
}

}  // namespace
}  // namespace qingwu::test

namespace qingwu::test {
namespace {

// The list in SheetJS, in the 1904 date system or the 1900 one: dates as
// day numbers with a date format, the formulas with their results.
class SheetJsMakers : public WorkbookMakers {
 protected:
  Made sheetJs(const std::string& kind, const std::string& made, bool date1904 = true) {
    return sheetJsList(dir.path(), kWithALineBreak, kind, made, date1904, false);
  }
};

TEST_F(SheetJsMakers, Xlsx) { expectList(sheetJs("xlsx", "sheetjs.xlsx")); }

// A small .xls: its workbook lies in the compound file's mini stream, whose
// root entry SheetJS names "R". SheetJS writes no hidden row into an .xls
// (LibreOffice shows the row too).
TEST_F(SheetJsMakers, Xls) {
  std::string list = kList;
  list.replace(list.find("5 hidden:"), 9, "5:");
  expectList(sheetJs("biff8", "sheetjs.xls"), list);
}

// mimetype is not the zip file's first part. SheetJS writes into an .ods
// no hidden sheet, row or column, no date format (the dates are day
// numbers, as LibreOffice shows them) and no date system (so the list is
// made in the 1900 one); the formula's date is a date by its function.
TEST_F(SheetJsMakers, Ods) {
  expectList(sheetJs("ods", "sheetjs.ods", false), u8R"(sheet 说明
1: T本表由教务处导出
sheet 选项
1: T男
2: T女
sheet 名单
1: T高一（3）班名单
2: T姓名|T学号|T性别|T宿舍号|T出生日期|T备注
3: T李　四|N2023001|T男|N3|N38611|Tx
4: T王五|N2023002|T女|N4|D20050917
5: T赵六|N2023003|T男|N5|N38354
6: T张
三|N2023004|T男|N6|N38415
7: T制表人：王老师
)");
}

// The list in ExcelJS, from a book in memory (shared strings) or streamed
// (every string a str cell of its own).
class ExcelJsMakers : public WorkbookMakers {
 protected:
  Made excelJs(bool streamed, const std::string& made) {
    return excelJsList(dir.path(), kWithALineBreak, streamed, made);
  }
};

TEST_F(ExcelJsMakers, Xlsx) { expectList(excelJs(false, "exceljs.xlsx")); }
TEST_F(ExcelJsMakers, StreamedXlsx) { expectList(excelJs(true, "exceljs-streamed.xlsx")); }

}  // namespace
}  // namespace qingwu::test

namespace qingwu::test {
namespace {

// Rich text, each run in a format of its own: xlsxwriter writes the runs,
// Gnumeric nests a span in a span for them in its .ods.
TEST_F(GnumericMakers, RichTextRunsJoined) {
  const Made rich = pythonMade(dir.path(), "xlsxwriter", u8R"py(
import xlsxwriter
book = xlsxwriter.Workbook('rich.xlsx')
sheet = book.add_worksheet('名单')
bold = book.add_format({'bold': True})
red = book.add_format({'font_color': 'red', 'italic': True})
sheet.write_rich_string(0, 0, bold, '李', red, '　', bold, '四')
sheet.write_rich_string(1, 0, '王', bold, '五', red, '六')
book.close()
)py", "rich.xlsx");
  if (!rich && rich.failed) FAIL() << rich.reason;
  if (!rich) GTEST_SKIP() << rich.reason;
  const std::string expected = u8"sheet 名单\n1: T李　四\n2: T王五六\n";
  EXPECT_EQ(dumpOfFile(rich.path), expected);
  for (const char* ending : {"ods", "xlsx", "xls"}) {
    const Made made = gnumericConverted(dir.path(), rich.path, std::string("rich-gnumeric.") + ending);
    if (!made) GTEST_SKIP() << made.reason;
    EXPECT_EQ(dumpOfFile(made.path), expected) << ending;
  }
}

// Many names: the shared strings of an .xls go on in CONTINUE records,
// a name cut in two among them; an .xlsx's run to a long part.
TEST_F(WorkbookMakers, ThreeThousandNamesLibreOffice) {
  std::string csv = u8"姓名,学号\n";
  std::string expected = u8"sheet many\n1: T姓名|T学号\n";
  for (int i = 0; i < 3000; ++i) {
    const std::string name = u8"学生" + std::to_string(i) + u8"号张三李四王五";
    csv += name + "," + std::to_string(20240000 + i) + "\n";
    expected += std::to_string(i + 2) + ": T" + name + "|N" + std::to_string(20240000 + i) + "\n";
  }
  writeFile(dir.path() + "/many.csv", csv);
  for (const char* kind : {"xls", "xlsx", "ods"}) {
    const Made made = libreOfficeConverted(dir.path(), "many.csv", kind, kind, "CSV:44,34,76");
    if (!made) GTEST_SKIP() << made.reason;
    const std::string dump = dumpOfFile(made.path);
    size_t same = 0;
    while (same < dump.size() && same < expected.size() && dump[same] == expected[same]) ++same;
    EXPECT_EQ(dump.size(), same) << kind << " differs at " << same << ": " << dump.substr(same > 40 ? same - 40 : 0, 120);
    EXPECT_EQ(expected.size(), same) << kind;
  }
}

}  // namespace
}  // namespace qingwu::test
