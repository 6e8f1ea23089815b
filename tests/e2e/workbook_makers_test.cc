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

#include "e2e/office_makers.h"
#include "e2e/program_run.h"
#include "spreadsheet/workbook_cells.h"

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

// The same list as LibreOffice's own flat XML, in the 1904 date system.
const std::string kFlatOds = kFlatOdsPrologue + u8R"xml(<table:table table:name="说明" table:style-name="ta1">
 <table:table-row><table:table-cell office:value-type="string"><text:p>本表由教务处导出</text:p></table:table-cell></table:table-row>
</table:table>
<table:table table:name="选项" table:style-name="ta2">
 <table:table-row><table:table-cell office:value-type="string"><text:p>男</text:p></table:table-cell></table:table-row>
 <table:table-row><table:table-cell office:value-type="string"><text:p>女</text:p></table:table-cell></table:table-row>
</table:table>
<table:table table:name="名单" table:style-name="ta1">
 <table:table-column table:number-columns-repeated="5"/>
 <table:table-column table:visibility="collapse"/>
 <table:table-row><table:table-cell office:value-type="string"><text:p>高一（3）班名单</text:p></table:table-cell></table:table-row>
 <table:table-row>
  <table:table-cell office:value-type="string"><text:p>姓名</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>学号</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>性别</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>宿舍号</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>出生日期</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>备注</text:p></table:table-cell>
 </table:table-row>
 <table:table-row>
  <table:table-cell office:value-type="string"><text:p>李<text:span>　四</text:span></text:p></table:table-cell>
  <table:table-cell table:style-name="ce1" office:value-type="float" office:value="2023001"><text:p>2023001</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>男</text:p></table:table-cell>
  <table:table-cell office:value-type="float" office:value="3"><text:p>3</text:p></table:table-cell>
  <table:table-cell table:style-name="ce2" office:value-type="date" office:date-value="2005-09-16"><text:p>2005年9月16日</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>x</text:p></table:table-cell>
 </table:table-row>
 <table:table-row>
  <table:table-cell table:formula="of:=&quot;王&quot;&amp;&quot;五&quot;"/>
  <table:table-cell office:value-type="float" office:value="2023002"><text:p>2023002</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>女</text:p></table:table-cell>
  <table:table-cell office:value-type="float" office:value="4"><text:p>4</text:p></table:table-cell>
  <table:table-cell table:style-name="ce3" table:formula="of:=DATE(2005;9;17)" office:value-type="date" office:date-value="2005-09-17"><text:p>2005-09-17</text:p></table:table-cell>
 </table:table-row>
 <table:table-row table:visibility="collapse">
  <table:table-cell office:value-type="string"><text:p>赵六</text:p></table:table-cell>
  <table:table-cell office:value-type="float" office:value="2023003"><text:p>2023003</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>男</text:p></table:table-cell>
  <table:table-cell office:value-type="float" office:value="5"><text:p>5</text:p></table:table-cell>
  <table:table-cell table:style-name="ce3" office:value-type="date" office:date-value="2005-01-02"><text:p>2005-01-02</text:p></table:table-cell>
 </table:table-row>
 <table:table-row>
  <table:table-cell office:value-type="string"><text:p>张</text:p><text:p>三</text:p></table:table-cell>
  <table:table-cell office:value-type="float" office:value="2023004"><text:p>2023004</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>男</text:p></table:table-cell>
  <table:table-cell office:value-type="float" office:value="6"><text:p>6</text:p></table:table-cell>
  <table:table-cell table:style-name="ce3" office:value-type="date" office:date-value="2005-03-04"><text:p>2005-03-04</text:p></table:table-cell>
 </table:table-row>
 <table:table-row><table:table-cell office:value-type="string"><text:p>制表人：王老师</text:p></table:table-cell></table:table-row>
</table:table>
</office:spreadsheet></office:body>
</office:document>
)xml";

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class WorkbookMakers : public testing::Test {
 protected:
  // The flat file, and LibreOffice's .ods of it (the source of Gnumeric's files).
  std::string flatOds() {
    writeFile(dir.path() + "/list.fods", kFlatOds);
    return "list.fods";
  }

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

const char kOpenpyxl[] = u8R"py(
import datetime, openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904
book = openpyxl.Workbook()
book.epoch = CALENDAR_MAC_1904
book.active.title = '说明'
book.active.append(['本表由教务处导出'])
choices = book.create_sheet('选项')
choices.sheet_state = 'hidden'
choices.append(['男'])
choices.append(['女'])
sheet = book.create_sheet('名单')
sheet.append(['高一（3）班名单'])
sheet.append(['姓名', '学号', '性别', '宿舍号', '出生日期', '备注'])
sheet.append(['李　四', 2023001, '男', 3, datetime.date(2005, 9, 16), 'x'])
sheet.append(['王五', 2023002, '女', 4, datetime.date(2005, 9, 17)])
sheet.append(['赵六', 2023003, '男', 5, datetime.date(2005, 1, 2)])
sheet.append(['张\n三', 2023004, '男', 6, datetime.date(2005, 3, 4)])
sheet.append(['制表人：王老师'])
sheet['B3'].number_format = '0;[Red]-0'
sheet['E3'].number_format = 'yyyy"年"m"月"d"日"'
sheet.row_dimensions[5].hidden = True
sheet.column_dimensions['F'].hidden = True
book.save('openpyxl.xlsx')
)py";

// openpyxl keeps no formula's result: the list holds the values themselves.
// Its part names are absolute (/xl/worksheets/sheet1.xml).
TEST_F(WorkbookMakers, Openpyxl) { expectList(pythonMade(dir.path(), "openpyxl", kOpenpyxl, "openpyxl.xlsx")); }

const char kXlsxwriter[] = u8R"py(
import datetime, xlsxwriter
# constant_memory: every string inline, as libxlsxwriter writes them too.
book = xlsxwriter.Workbook('xlsxwriter.xlsx', {'constant_memory': True, 'date_1904': True})
book.add_worksheet('说明').write(0, 0, '本表由教务处导出')
choices = book.add_worksheet('选项')
choices.write_column(0, 0, ['男', '女'])
choices.hide()
sheet = book.add_worksheet('名单')
sheet.activate()
red = book.add_format({'num_format': '0;[Red]-0'})
chinese = book.add_format({'num_format': 'yyyy"年"m"月"d"日"'})
day = book.add_format({'num_format': 'yyyy-mm-dd'})
sheet.set_column(5, 5, None, None, {'hidden': True})
sheet.write(0, 0, '高一（3）班名单')
sheet.write_row(1, 0, ['姓名', '学号', '性别', '宿舍号', '出生日期', '备注'])
sheet.write_row(2, 0, ['李　四'])
sheet.write_number(2, 1, 2023001, red)
sheet.write_row(2, 2, ['男', 3])
sheet.write_datetime(2, 4, datetime.date(2005, 9, 16), chinese)
sheet.write(2, 5, 'x')
sheet.write_formula(3, 0, '="王"&"五"', None, '王五')
sheet.write_row(3, 1, [2023002, '女', 4])
sheet.write_formula(3, 4, '=DATE(2005,9,17)', day, 38612 - 1462)
sheet.set_row(4, None, None, {'hidden': True})
sheet.write_row(4, 0, ['赵六', 2023003, '男', 5])
sheet.write_datetime(4, 4, datetime.date(2005, 1, 2), day)
sheet.write_row(5, 0, ['张\n三', 2023004, '男', 6])
sheet.write_datetime(5, 4, datetime.date(2005, 3, 4), day)
sheet.write(6, 0, '制表人：王老师')
book.close()
)py";

TEST_F(WorkbookMakers, Xlsxwriter) {
  expectList(pythonMade(dir.path(), "xlsxwriter", kXlsxwriter, "xlsxwriter.xlsx"));
}

}  // namespace
}  // namespace qingwu::test

namespace qingwu::test {
namespace {

// The list in SheetJS, in the 1904 date system or the 1900 one: dates as
// day numbers with a date format, the formulas with their results.
const std::string kSheetJs = u8R"js(
const XLSX = require('xlsx');
const date1904 = process.env.DATE1904 === '1';
const day = (y, m, d) => (Date.UTC(y, m - 1, d) - (date1904 ? Date.UTC(1904, 0, 1) : Date.UTC(1899, 11, 30))) / 86400000;
const date = (y, m, d, z) => ({t: 'n', v: day(y, m, d), z: z || 'yyyy-mm-dd'});
const list = XLSX.utils.aoa_to_sheet([
  ['高一（3）班名单'],
  ['姓名', '学号', '性别', '宿舍号', '出生日期', '备注'],
  ['李　四', {t: 'n', v: 2023001, z: '0;[Red]-0'}, '男', 3, date(2005, 9, 16, 'yyyy"年"m"月"d"日"'), 'x'],
  [{t: 's', f: '"王"&"五"', v: '王五'}, 2023002, '女', 4,
   {t: 'n', f: 'DATE(2005,9,17)', v: day(2005, 9, 17), z: 'yyyy-mm-dd'}],
  ['赵六', 2023003, '男', 5, date(2005, 1, 2)],
  ['张\n三', 2023004, '男', 6, date(2005, 3, 4)],
  ['制表人：王老师'],
]);
list['!rows'] = [];
list['!rows'][4] = {hidden: true};
list['!cols'] = [];
list['!cols'][5] = {hidden: true};
const book = XLSX.utils.book_new();
XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet([['本表由教务处导出']]), '说明');
XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet([['男'], ['女']]), '选项');
XLSX.utils.book_append_sheet(book, list, '名单');
book.Workbook = {WBProps: {date1904: date1904}, Sheets: [{Hidden: 0}, {Hidden: 1}, {Hidden: 0}]};
XLSX.writeFile(book, process.env.MADE, {bookType: process.env.KIND});
)js";

class SheetJsMakers : public WorkbookMakers {
 protected:
  Made sheetJs(const std::string& kind, const std::string& made, bool date1904 = true) {
    return nodeMade(dir.path(),
                    "process.env.KIND = '" + kind + "'; process.env.MADE = '" + made +
                        "'; process.env.DATE1904 = '" + (date1904 ? "1" : "0") + "';\n" + kSheetJs,
                    made);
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
const std::string kExcelJs = u8R"js(
const ExcelJS = require('exceljs');
const streamed = process.env.STREAMED === '1';
const book = streamed ? new ExcelJS.stream.xlsx.WorkbookWriter({filename: process.env.MADE, useSharedStrings: false, useStyles: true})
                      : new ExcelJS.Workbook();
// The streaming writer has no date system of its own: 1900.
if (!streamed) book.properties.date1904 = true;
const day = (y, m, d) => (Date.UTC(y, m - 1, d) - (streamed ? Date.UTC(1899, 11, 30) : Date.UTC(1904, 0, 1))) / 86400000;
book.addWorksheet('说明').addRow(['本表由教务处导出']).commit();
const choices = book.addWorksheet('选项', {state: 'hidden'});
choices.addRow(['男']).commit();
choices.addRow(['女']).commit();
const sheet = book.addWorksheet('名单');
sheet.getColumn(6).hidden = true;
const rows = [
  ['高一（3）班名单'],
  ['姓名', '学号', '性别', '宿舍号', '出生日期', '备注'],
  ['李　四', 2023001, '男', 3, day(2005, 9, 16), 'x'],
  [{formula: '"王"&"五"', result: '王五'}, 2023002, '女', 4, {formula: 'DATE(2005,9,17)', result: day(2005, 9, 17)}],
  ['赵六', 2023003, '男', 5, day(2005, 1, 2)],
  ['张\n三', 2023004, '男', 6, day(2005, 3, 4)],
  ['制表人：王老师'],
];
rows.forEach((values, at) => {
  const row = sheet.addRow(values);
  if (at >= 2 && at <= 5) row.getCell(5).numFmt = at === 2 ? 'yyyy"年"m"月"d"日"' : 'yyyy-mm-dd';
  if (at === 2) row.getCell(2).numFmt = '0;[Red]-0';
  if (at === 4) row.hidden = true;
  row.commit();
});
(streamed ? book.commit() : book.xlsx.writeFile(process.env.MADE)).then(() => {});
)js";

class ExcelJsMakers : public WorkbookMakers {
 protected:
  Made excelJs(bool streamed, const std::string& made) {
    return nodeMade(dir.path(),
                    std::string("process.env.STREAMED = '") + (streamed ? "1" : "0") + "'; process.env.MADE = '" + made + "';\n" + kExcelJs,
                    made);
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
