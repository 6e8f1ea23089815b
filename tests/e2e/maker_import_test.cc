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
#include <fstream>
#include <string>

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

// LibreOffice's flat XML of the list, in the 1904 date system.
const std::string kFlatOds = kFlatOdsPrologue + u8R"xml(<table:table table:name="选项" table:style-name="ta2">
 <table:table-row><table:table-cell office:value-type="string"><text:p>男</text:p></table:table-cell></table:table-row>
 <table:table-row><table:table-cell office:value-type="string"><text:p>女</text:p></table:table-cell></table:table-row>
</table:table>
<table:table table:name="名单" table:style-name="ta1">
 <table:table-row><table:table-cell office:value-type="string"><text:p>高一（3）班名单</text:p></table:table-cell></table:table-row>
 <table:table-row>
  <table:table-cell office:value-type="string"><text:p>学籍号</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>姓名</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>学号</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>性别</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>宿舍号</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>出生日期</text:p></table:table-cell>
 </table:table-row>
 <table:table-row>
  <table:table-cell office:value-type="string"><text:p>G001</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>李　四</text:p></table:table-cell>
  <table:table-cell table:style-name="ce1" office:value-type="float" office:value="2023001"><text:p>2023001</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>男</text:p></table:table-cell>
  <table:table-cell office:value-type="float" office:value="3"><text:p>3</text:p></table:table-cell>
  <table:table-cell table:style-name="ce2" office:value-type="date" office:date-value="2005-09-16"><text:p>2005年9月16日</text:p></table:table-cell>
 </table:table-row>
 <table:table-row>
  <table:table-cell office:value-type="string"><text:p>G002</text:p></table:table-cell>
  <table:table-cell table:formula="of:=&quot;王&quot;&amp;&quot;五&quot;"/>
  <table:table-cell office:value-type="float" office:value="2023002"><text:p>2023002</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>女</text:p></table:table-cell>
  <table:table-cell office:value-type="float" office:value="4"><text:p>4</text:p></table:table-cell>
  <table:table-cell table:style-name="ce3" table:formula="of:=DATE(2005;9;17)" office:value-type="date" office:date-value="2005-09-17"><text:p>2005-09-17</text:p></table:table-cell>
 </table:table-row>
 <table:table-row table:visibility="collapse">
  <table:table-cell office:value-type="string"><text:p>G003</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>赵六</text:p></table:table-cell>
  <table:table-cell office:value-type="float" office:value="2023003"><text:p>2023003</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>男</text:p></table:table-cell>
  <table:table-cell office:value-type="float" office:value="5"><text:p>5</text:p></table:table-cell>
  <table:table-cell table:style-name="ce3" office:value-type="date" office:date-value="2005-01-02"><text:p>2005-01-02</text:p></table:table-cell>
 </table:table-row>
 <table:table-row>
  <table:table-cell office:value-type="string"><text:p>G004</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>张三</text:p></table:table-cell>
  <table:table-cell office:value-type="float" office:value="2023004"><text:p>2023004</text:p></table:table-cell>
  <table:table-cell office:value-type="string"><text:p>男</text:p></table:table-cell>
  <table:table-cell office:value-type="float" office:value="6"><text:p>6</text:p></table:table-cell>
  <table:table-cell table:style-name="ce3" office:value-type="date" office:date-value="2005-03-04"><text:p>2005-03-04</text:p></table:table-cell>
 </table:table-row>
 <table:table-row><table:table-cell office:value-type="string"><text:p>制表人：王老师</text:p></table:table-cell></table:table-row>
</table:table>
</office:spreadsheet></office:body></office:document>
)xml";

// The script saves under a fixed name, which the Openpyxl test has to repeat. Rows and cells count
// from 1 here, so row_dimensions[5] is 赵六 and C3 and F3 belong to 李四. The name and the date that
// other lists take from formulas are plain values in this one.
const char kOpenpyxl[] = u8R"py(
import datetime, openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904
book = openpyxl.Workbook()
book.epoch = CALENDAR_MAC_1904
book.active.title = '选项'
book.active.sheet_state = 'hidden'
book.active.append(['男'])
book.active.append(['女'])
sheet = book.create_sheet('名单')
book.active = 1
sheet.append(['高一（3）班名单'])
sheet.append(['学籍号', '姓名', '学号', '性别', '宿舍号', '出生日期'])
sheet.append(['G001', '李　四', 2023001, '男', 3, datetime.date(2005, 9, 16)])
sheet.append(['G002', '王五', 2023002, '女', 4, datetime.date(2005, 9, 17)])
sheet.append(['G003', '赵六', 2023003, '男', 5, datetime.date(2005, 1, 2)])
sheet.append(['G004', '张三', 2023004, '男', 6, datetime.date(2005, 3, 4)])
sheet.append(['制表人：王老师'])
sheet['C3'].number_format = '0;[Red]-0'
sheet['F3'].number_format = 'yyyy"年"m"月"d"日"'
sheet.row_dimensions[5].hidden = True
book.save('openpyxl.xlsx')
)py";

// Rows count from 0 here, so set_row(4) hides row 5 of the sheet. With constant_memory a row is
// flushed once a later one is begun, so the cells must be written from top to bottom. The library
// does not calculate formulas: the results 王五 and 37150 are stored as given. 37150 is 2005-09-17
// in days from 1904-01-01, which is 38612 in the 1900 system less 1462. The list is activated
// before the first sheet is hidden, because a workbook opens on its first sheet otherwise.
const char kXlsxwriter[] = u8R"py(
import datetime, xlsxwriter
book = xlsxwriter.Workbook('xlsxwriter.xlsx', {'constant_memory': True, 'date_1904': True})
choices = book.add_worksheet('选项')
choices.write_column(0, 0, ['男', '女'])
sheet = book.add_worksheet('名单')
sheet.activate()
choices.hide()
red = book.add_format({'num_format': '0;[Red]-0'})
chinese = book.add_format({'num_format': 'yyyy"年"m"月"d"日"'})
day = book.add_format({'num_format': 'yyyy-mm-dd'})
sheet.write(0, 0, '高一（3）班名单')
sheet.write_row(1, 0, ['学籍号', '姓名', '学号', '性别', '宿舍号', '出生日期'])
sheet.write_row(2, 0, ['G001', '李　四'])
sheet.write(2, 2, 2023001, red)
sheet.write_row(2, 3, ['男', 3])
sheet.write_datetime(2, 5, datetime.datetime(2005, 9, 16), chinese)
sheet.write(3, 0, 'G002')
sheet.write_formula(3, 1, '="王"&"五"', None, '王五')
sheet.write_row(3, 2, [2023002, '女', 4])
sheet.write_formula(3, 5, '=DATE(2005,9,17)', day, 37150)  # in the 1904 system
sheet.set_row(4, None, None, {'hidden': True})
sheet.write_row(4, 0, ['G003', '赵六', 2023003, '男', 5])
sheet.write_datetime(4, 5, datetime.datetime(2005, 1, 2), day)
sheet.write_row(5, 0, ['G004', '张三', 2023004, '男', 6])
sheet.write_datetime(5, 5, datetime.datetime(2005, 3, 4), day)
sheet.write(6, 0, '制表人：王老师')
book.close()
)py";

// KIND, MADE and DATE1904 come from the lines that sheetJs() puts in front. day() turns a date
// into a serial number: 2005-09-16 is 37149 from 1904-01-01 and 38611 from 1899-12-30. The
// workbook's date1904 property is set from the same switch; if the two disagreed, the numeric
// dates would be read 1462 days off. The rows array counts from 0, so index 4 is row 5.
const std::string kSheetJs = u8R"js(
const XLSX = require('xlsx');
const date1904 = process.env.DATE1904 === '1';
const day = (y, m, d) => (Date.UTC(y, m - 1, d) - (date1904 ? Date.UTC(1904, 0, 1) : Date.UTC(1899, 11, 30))) / 86400000;
// SheetJS writes no date format into an .ods: its dates there are date cells.
const date = (y, m, d, z) => process.env.KIND === 'ods' ? {t: 'd', v: new Date(Date.UTC(y, m - 1, d))}
                                                        : {t: 'n', v: day(y, m, d), z: z || 'yyyy-mm-dd'};
const list = XLSX.utils.aoa_to_sheet([
  ['高一（3）班名单'],
  ['学籍号', '姓名', '学号', '性别', '宿舍号', '出生日期'],
  ['G001', '李　四', {t: 'n', v: 2023001, z: '0;[Red]-0'}, '男', 3, date(2005, 9, 16, 'yyyy"年"m"月"d"日"')],
  ['G002', {t: 's', f: '"王"&"五"', v: '王五'}, 2023002, '女', 4,
   {t: 'n', f: 'DATE(2005,9,17)', v: day(2005, 9, 17), z: 'yyyy-mm-dd'}],
  ['G003', '赵六', 2023003, '男', 5, date(2005, 1, 2)],
  ['G004', '张三', 2023004, '男', 6, date(2005, 3, 4)],
  ['制表人：王老师'],
]);
list['!rows'] = [];
list['!rows'][4] = {hidden: true};
const book = XLSX.utils.book_new();
XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet([['男'], ['女']]), '选项');
XLSX.utils.book_append_sheet(book, list, '名单');
book.Workbook = {WBProps: {date1904: date1904}, Sheets: [{Hidden: 1}, {Hidden: 0}]};
XLSX.writeFile(book, process.env.MADE, {bookType: process.env.KIND});
)js";

// One script for both ways of writing, chosen by STREAMED. The streamed workbook counts its dates
// from 1899-12-30 and the other from 1904-01-01, and date1904 is set for the latter alone, so
// day() must follow the same condition. A streamed row is written out at its commit, so number
// formats and the hidden mark have to be set before it. The index at counts from 0: 2 to 5 are the
// records, and 4 is the hidden row 5.
const std::string kExcelJs = u8R"js(
const ExcelJS = require('exceljs');
const streamed = process.env.STREAMED === '1';
const book = streamed ? new ExcelJS.stream.xlsx.WorkbookWriter({filename: process.env.MADE, useSharedStrings: false, useStyles: true})
                      : new ExcelJS.Workbook();
if (!streamed) book.properties.date1904 = true;
const day = (y, m, d) => (Date.UTC(y, m - 1, d) - (streamed ? Date.UTC(1899, 11, 30) : Date.UTC(1904, 0, 1))) / 86400000;
const choices = book.addWorksheet('选项', {state: 'hidden'});
choices.addRow(['男']).commit();
choices.addRow(['女']).commit();
const sheet = book.addWorksheet('名单');
const rows = [
  ['高一（3）班名单'],
  ['学籍号', '姓名', '学号', '性别', '宿舍号', '出生日期'],
  ['G001', '李　四', 2023001, '男', 3, day(2005, 9, 16)],
  ['G002', {formula: '"王"&"五"', result: '王五'}, 2023002, '女', 4, {formula: 'DATE(2005,9,17)', result: day(2005, 9, 17)}],
  ['G003', '赵六', 2023003, '男', 5, day(2005, 1, 2)],
  ['G004', '张三', 2023004, '男', 6, day(2005, 3, 4)],
  ['制表人：王老师'],
];
rows.forEach((values, at) => {
  const row = sheet.addRow(values);
  if (at >= 2 && at <= 5) row.getCell(6).numFmt = at === 2 ? 'yyyy"年"m"月"d"日"' : 'yyyy-mm-dd';
  if (at === 2) row.getCell(3).numFmt = '0;[Red]-0';
  if (at === 4) row.hidden = true;
  row.commit();
});
(streamed ? book.commit() : book.xlsx.writeFile(process.env.MADE)).then(() => {});
)js";

// Each test has its makers work in dir and hands the resulting workbook to expectImported(), which
// imports it in a second directory.
class MakerImport : public testing::Test {
 protected:
  // Returns the name relative to dir, the form in which the LibreOffice conversions are given
  // their source.
  std::string flatOds() {
    std::ofstream(dir.path() + "/list.fods", std::ios::binary) << kFlatOds;
    return "list.fods";
  }

  // Two steps: LibreOffice turns the flat XML into an .ods, and Gnumeric converts that. When the
  // first step gives no file its result is returned as it is, so the test skips or fails with
  // LibreOffice's reason and the path is not used.
  Made gnumeric(const std::string& ending) {
    const Made ods = libreOfficeConverted(dir.path(), flatOds(), "ods", "ods");
    if (!ods) return ods;
    return gnumericConverted(dir.path(), ods.path, "gnumeric." + ending);
  }

  // The settings are written into the script as assignments to process.env ahead of kSheetJs,
  // which reads them as it runs. kind is SheetJS's bookType, which is not always the file's
  // ending: an .xls is "biff8".
  Made sheetJs(const std::string& kind, const std::string& made, bool date1904 = true) {
    return nodeMade(dir.path(),
                    "process.env.KIND = '" + kind + "'; process.env.MADE = '" + made +
                        "'; process.env.DATE1904 = '" + (date1904 ? "1" : "0") + "';\n" + kSheetJs,
                    made);
  }

  Made excelJs(bool streamed, const std::string& made) {
    // The explicit std::string is needed: a literal and the result of the conditional are both
    // character pointers, and those cannot be added.
    return nodeMade(dir.path(),
                    std::string("process.env.STREAMED = '") + (streamed ? "1" : "0") +
                        "'; process.env.MADE = '" + made + "';\n" + kExcelJs,
                    made);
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

// The LibreOffice tests share one source, so a difference among their results comes from the
// format written and not from the data.
TEST_F(MakerImport, LibreOfficeXlsx) { expectImported(libreOfficeConverted(dir.path(), flatOds(), "xlsx", "xlsx")); }
TEST_F(MakerImport, LibreOfficeOds) { expectImported(libreOfficeConverted(dir.path(), flatOds(), "ods", "ods")); }
TEST_F(MakerImport, LibreOfficeXls) { expectImported(libreOfficeConverted(dir.path(), flatOds(), "xls", "xls")); }
TEST_F(MakerImport, GnumericXlsx) { expectImported(gnumeric("xlsx")); }
TEST_F(MakerImport, GnumericOds) { expectImported(gnumeric("ods")); }
TEST_F(MakerImport, GnumericXls) { expectImported(gnumeric("xls")); }
// The last argument must be the name that the script itself saves under; the same holds for
// xlsxwriter.
TEST_F(MakerImport, Openpyxl) { expectImported(pythonMade(dir.path(), "openpyxl", kOpenpyxl, "openpyxl.xlsx")); }
TEST_F(MakerImport, Xlsxwriter) { expectImported(pythonMade(dir.path(), "xlsxwriter", kXlsxwriter, "xlsxwriter.xlsx")); }
// The .xlsx keeps the hidden row and the hidden sheet, so the default roster and notices apply.
TEST_F(MakerImport, SheetJsXlsx) { expectImported(sheetJs("xlsx", "sheetjs.xlsx")); }
// SheetJS writes no hidden row into an .xls or an .ods, nor a hidden sheet
// into an .ods (LibreOffice shows them too): the row's record comes in, the
// sheet of choices has no header and is passed over.
const std::string kAllFour =
    "李四\t2023001\t男\t3\t20050916\n\n王五\t2023002\t女\t4\t20050917\n\n"
    "赵六\t2023003\t男\t5\t20050102\n\n张三\t2023004\t男\t6\t20050304\n\n";
// The footer is still at row 7, since 赵六 fills row 5 whether hidden or not; only the notice about
// the hidden row goes.
const std::string kNoHiddenRow = "读取工作表「名单」\n第7行起是表尾，没有导入\n";
TEST_F(MakerImport, SheetJsXls) { expectImported(sheetJs("biff8", "sheetjs.xls"), kAllFour, kNoHiddenRow); }
TEST_F(MakerImport, SheetJsOds) {
  // Without the 1904 system the formula's date, still a serial number, is 38612 counted from
  // 1899-12-30. The other dates are date cells, which depend on no starting day.
  expectImported(sheetJs("ods", "sheetjs.ods", false), kAllFour, kNoHiddenRow);
}
TEST_F(MakerImport, ExcelJsXlsx) { expectImported(excelJs(false, "exceljs.xlsx")); }
// Its serial numbers differ from those of the test above by 1462, 38611 against 37149 for 李四, yet
// the same roster must come out.
TEST_F(MakerImport, ExcelJsStreamedXlsx) { expectImported(excelJs(true, "exceljs-streamed.xlsx")); }

}  // namespace
}  // namespace qingwu::test
