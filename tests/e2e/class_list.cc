/*
 * Writes one and the same class list through five writers: flat OpenDocument XML put together here
 * by hand, and scripts for openpyxl, xlsxwriter, SheetJS and ExcelJS. For the scripts, settings()
 * turns a ClassList into opening assignments, the maker's function adds the name of the file and
 * any switches of its own, and the fixed script text follows; pythonMade or nodeMade gets the
 * whole. The flat XML reads the ClassList directly and goes straight to disk. The records are
 * spelled out anew in each writer, so a change to one has to be made in all five.
 */
#include "e2e/class_list.h"

#include <fstream>
#include <sstream>

namespace qingwu::test {
namespace {

// `text` as a string literal of Python and of JavaScript alike.
std::string quoted(const std::string& text) {
  // Works byte by byte, which is sound for UTF-8: the bytes of a Chinese character are all 0x80 or
  // above and so never equal a backslash, a quote or a line feed.
  std::string literal = "'";
  for (char c : text) {
    // The backslash is escaped as well as the quote; left alone, one at the end of a name would
    // swallow the closing quote.
    if (c == '\\' || c == '\'') {
      literal += '\\';
      literal += c;
    } else if (c == '\n') {
      // A raw line feed may not stand in a single-quoted literal of either language, so it becomes
      // a backslash and an n: 张, line feed, 三 goes out on one line, and the script's interpreter
      // restores the break.
      literal += "\\n";
    } else {
      literal += c;
    }
  }
  return literal + "'";
}

// The list's form as the scripts' first lines, in Python or JavaScript.
std::string settings(const ClassList& list, bool python) {
  const char* yes = python ? "True" : "true";
  const char* no = python ? "False" : "false";
  // Python assigns without a keyword; in JavaScript each line is a const declaration of its own.
  const char* let = python ? "" : "const ";
  std::ostringstream lines;
  // These four names are what the scripts read as globals, so they must be spelled as there and
  // come before the script's text. The lines have no semicolon: JavaScript ends each statement at
  // the line break because the next line starts with const.
  lines << let << "NOTES = " << (list.notesSheet ? yes : no) << "\n"
        << let << "REGISTRY = " << (list.registryColumn ? yes : no) << "\n"
        << let << "REMARKS = " << (list.remarksColumn ? yes : no) << "\n"
        << let << "LAST = " << quoted(list.lastName) << "\n";
  return lines.str();
}

// Rows and columns count from 1 here, so row 3 is the first record and row 5 the hidden G003. C
// shifts the columns: the birth date is column 5, or 6 with the registry, and the hidden remarks
// column is 'FG'[C], F or G. Without notes the hidden sheet of choices is the book's first, so the
// active sheet is moved to index 1, the list.
const char kOpenpyxl[] = u8R"py(
import datetime, openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904
C = 1 if REGISTRY else 0  # the columns before the name
def record(registry, *fields, remark=None):
    return ([registry] if REGISTRY else []) + list(fields) + ([remark] if REMARKS and remark else [])
book = openpyxl.Workbook()
book.epoch = CALENDAR_MAC_1904
if NOTES:
    book.active.title = '说明'
    book.active.append(['本表由教务处导出'])
    choices = book.create_sheet('选项')
else:
    choices = book.active
    choices.title = '选项'
choices.sheet_state = 'hidden'
choices.append(['男'])
choices.append(['女'])
sheet = book.create_sheet('名单')
if not NOTES:
    book.active = 1
sheet.append(['高一（3）班名单'])
sheet.append(record('学籍号', '姓名', '学号', '性别', '宿舍号', '出生日期', remark='备注'))
sheet.append(record('G001', '李　四', 2023001, '男', 3, datetime.date(2005, 9, 16), remark='x'))
sheet.append(record('G002', '王五', 2023002, '女', 4, datetime.date(2005, 9, 17)))
sheet.append(record('G003', '赵六', 2023003, '男', 5, datetime.date(2005, 1, 2)))
sheet.append(record('G004', LAST, 2023004, '男', 6, datetime.date(2005, 3, 4)))
sheet.append(['制表人：王老师'])
sheet.cell(3, 2 + C).number_format = '0;[Red]-0'
sheet.cell(3, 5 + C).number_format = 'yyyy"年"m"月"d"日"'
sheet.row_dimensions[5].hidden = True
if REMARKS:
    sheet.column_dimensions['FG'[C]].hidden = True
book.save(MADE)
)py";

// Counts from 0, so row 4 is the hidden G003 and the remarks column is 5 + C. In constant memory a
// row is written out as soon as a later one begins: cells must come row by row, and set_column
// before the first of them. The list is activated before the choices are hidden, since without
// notes the choices come first and would be the active sheet. The formulas carry results given by
// hand: 2005-09-17 is day 38612 of the 1900 system, less 1462 is 37150 in the 1904 one.
const char kXlsxwriter[] = u8R"py(
import datetime, xlsxwriter
C = 1 if REGISTRY else 0  # the columns before the name
def record(registry, *fields, remark=None):
    return ([registry] if REGISTRY else []) + list(fields) + ([remark] if REMARKS and remark else [])
book = xlsxwriter.Workbook(MADE, {'constant_memory': True, 'date_1904': True})
if NOTES:
    book.add_worksheet('说明').write(0, 0, '本表由教务处导出')
choices = book.add_worksheet('选项')
choices.write_column(0, 0, ['男', '女'])
sheet = book.add_worksheet('名单')
sheet.activate()
choices.hide()
red = book.add_format({'num_format': '0;[Red]-0'})
chinese = book.add_format({'num_format': 'yyyy"年"m"月"d"日"'})
day = book.add_format({'num_format': 'yyyy-mm-dd'})
if REMARKS:
    sheet.set_column(5 + C, 5 + C, None, None, {'hidden': True})
sheet.write(0, 0, '高一（3）班名单')
sheet.write_row(1, 0, record('学籍号', '姓名', '学号', '性别', '宿舍号', '出生日期', remark='备注'))
sheet.write_row(2, 0, record('G001', '李　四'))
sheet.write_number(2, 1 + C, 2023001, red)
sheet.write_row(2, 2 + C, ['男', 3])
sheet.write_datetime(2, 4 + C, datetime.date(2005, 9, 16), chinese)
if REMARKS:
    sheet.write(2, 5 + C, 'x')
if REGISTRY:
    sheet.write(3, 0, 'G002')
sheet.write_formula(3, C, '="王"&"五"', None, '王五')
sheet.write_row(3, 1 + C, [2023002, '女', 4])
sheet.write_formula(3, 4 + C, '=DATE(2005,9,17)', day, 38612 - 1462)  # in the 1904 system
sheet.set_row(4, None, None, {'hidden': True})
sheet.write_row(4, 0, record('G003', '赵六', 2023003, '男', 5))
sheet.write_datetime(4, 4 + C, datetime.date(2005, 1, 2), day)
sheet.write_row(5, 0, record('G004', LAST, 2023004, '男', 6))
sheet.write_datetime(5, 4 + C, datetime.date(2005, 3, 4), day)
sheet.write(6, 0, '制表人：王老师')
book.close()
)py";

// DATE1904 both picks the day that day() counts from and sets the book's flag; the two must agree,
// or every date moves by 1462 days. 2005-09-16 is 37149 with it and 38611 without. Rows and
// columns count from 0, so '!rows'[4] is G003. The Sheets array runs parallel to the appended
// sheets, hence its extra entry when there are notes.
const char kSheetJs[] = u8R"js(
const XLSX = require('xlsx');
const C = REGISTRY ? 1 : 0;  // the columns before the name
const record = (registry, fields, remark) =>
  [...(REGISTRY ? [registry] : []), ...fields, ...(REMARKS && remark !== undefined ? [remark] : [])];
const day = (y, m, d) => (Date.UTC(y, m - 1, d) - (DATE1904 ? Date.UTC(1904, 0, 1) : Date.UTC(1899, 11, 30))) / 86400000;
const date = (y, m, d, z) => ODS_DATE_CELLS && KIND === 'ods' ? {t: 'd', v: new Date(Date.UTC(y, m - 1, d))}
                                                               : {t: 'n', v: day(y, m, d), z: z || 'yyyy-mm-dd'};
const list = XLSX.utils.aoa_to_sheet([
  ['高一（3）班名单'],
  record('学籍号', ['姓名', '学号', '性别', '宿舍号', '出生日期'], '备注'),
  record('G001', ['李　四', {t: 'n', v: 2023001, z: '0;[Red]-0'}, '男', 3, date(2005, 9, 16, 'yyyy"年"m"月"d"日"')], 'x'),
  record('G002', [{t: 's', f: '"王"&"五"', v: '王五'}, 2023002, '女', 4,
                  {t: 'n', f: 'DATE(2005,9,17)', v: day(2005, 9, 17), z: 'yyyy-mm-dd'}]),
  record('G003', ['赵六', 2023003, '男', 5, date(2005, 1, 2)]),
  record('G004', [LAST, 2023004, '男', 6, date(2005, 3, 4)]),
  ['制表人：王老师'],
]);
list['!rows'] = [];
list['!rows'][4] = {hidden: true};
if (REMARKS) {
  list['!cols'] = [];
  list['!cols'][5 + C] = {hidden: true};
}
const book = XLSX.utils.book_new();
if (NOTES) XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet([['本表由教务处导出']]), '说明');
XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet([['男'], ['女']]), '选项');
XLSX.utils.book_append_sheet(book, list, '名单');
book.Workbook = {WBProps: {date1904: DATE1904}, Sheets: [...(NOTES ? [{Hidden: 0}] : []), {Hidden: 1}, {Hidden: 0}]};
XLSX.writeFile(book, MADE, {bookType: KIND});
)js";

// One script serves both writers. The streaming one writes a row out at commit(), so number
// formats and the hidden flag are set before it, and the hidden column before any row. `at` counts
// from 0, so 2 to 5 are the four records and 4 is the hidden one, while getCell and getColumn
// count from 1. day() counts from 1900 when streamed and from 1904 otherwise, in step with
// date1904.
const char kExcelJs[] = u8R"js(
const ExcelJS = require('exceljs');
const C = REGISTRY ? 1 : 0;  // the columns before the name
const record = (registry, fields, remark) =>
  [...(REGISTRY ? [registry] : []), ...fields, ...(REMARKS && remark !== undefined ? [remark] : [])];
const book = STREAMED ? new ExcelJS.stream.xlsx.WorkbookWriter({filename: MADE, useSharedStrings: false, useStyles: true})
                      : new ExcelJS.Workbook();
// The streaming writer has no date system of its own: 1900.
if (!STREAMED) book.properties.date1904 = true;
const day = (y, m, d) => (Date.UTC(y, m - 1, d) - (STREAMED ? Date.UTC(1899, 11, 30) : Date.UTC(1904, 0, 1))) / 86400000;
if (NOTES) book.addWorksheet('说明').addRow(['本表由教务处导出']).commit();
const choices = book.addWorksheet('选项', {state: 'hidden'});
choices.addRow(['男']).commit();
choices.addRow(['女']).commit();
const sheet = book.addWorksheet('名单');
if (REMARKS) sheet.getColumn(6 + C).hidden = true;
const rows = [
  ['高一（3）班名单'],
  record('学籍号', ['姓名', '学号', '性别', '宿舍号', '出生日期'], '备注'),
  record('G001', ['李　四', 2023001, '男', 3, day(2005, 9, 16)], 'x'),
  record('G002', [{formula: '"王"&"五"', result: '王五'}, 2023002, '女', 4, {formula: 'DATE(2005,9,17)', result: day(2005, 9, 17)}]),
  record('G003', ['赵六', 2023003, '男', 5, day(2005, 1, 2)]),
  record('G004', [LAST, 2023004, '男', 6, day(2005, 3, 4)]),
  ['制表人：王老师'],
];
rows.forEach((values, at) => {
  const row = sheet.addRow(values);
  if (at >= 2 && at <= 5) row.getCell(5 + C).numFmt = at === 2 ? 'yyyy"年"m"月"d"日"' : 'yyyy-mm-dd';
  if (at === 2) row.getCell(2 + C).numFmt = '0;[Red]-0';
  if (at === 4) row.hidden = true;
  row.commit();
});
(STREAMED ? book.commit() : book.xlsx.writeFile(MADE)).then(() => {});
)js";

// `text` goes in as markup, not escaped: callers use this to pass spans and paragraph breaks, and
// a plain & or < must come already written as an entity.
std::string cell(const std::string& text) {
  return "  <table:table-cell office:value-type=\"string\"><text:p>" + text + "</text:p></table:table-cell>\n";
}
// The value stands twice, as the attribute that holds the number and as the text shown; an empty
// `style` leaves the style attribute out.
std::string number(int value, const std::string& style = "") {
  const std::string n = std::to_string(value);
  return "  <table:table-cell" + (style.empty() ? "" : " table:style-name=\"" + style + "\"") +
         " office:value-type=\"float\" office:value=\"" + n + "\"><text:p>" + n + "</text:p></table:table-cell>\n";
}
// `iso` is the date itself and `shown` only its displayed text, so 2005-09-16 can show as
// 2005年9月16日. No day number is involved, and so no date system. `formula` lands inside a quoted
// attribute, so a quote in it has to be written as &quot;.
std::string date(const std::string& iso, const std::string& style, const std::string& shown,
                 const std::string& formula = "") {
  return "  <table:table-cell table:style-name=\"" + style + "\"" +
         (formula.empty() ? "" : " table:formula=\"" + formula + "\"") +
         " office:value-type=\"date\" office:date-value=\"" + iso + "\"><text:p>" + shown +
         "</text:p></table:table-cell>\n";
}

}  // namespace

std::string flatOdsOfList(const std::string& dir, const ClassList& list) {
  // Puts the optional cells around the five fields. A record without a remark gets no cell for it
  // at all, not an empty one, so its row ends at the birth date.
  auto record = [&list](const std::string& registry, const std::string& fields, const std::string& remark = "") {
    return (list.registryColumn ? cell(registry) : "") + fields +
           (list.remarksColumn && !remark.empty() ? cell(remark) : "");
  };
  // A line break in a cell is a paragraph of its own.
  std::string last = list.lastName;
  // `at` stays at the start of the inserted tags, which hold no line feed, so the search moves on
  // and ends. "张\n三" becomes 张</text:p><text:p>三, and cell() adds the outer pair of tags to make
  // two paragraphs.
  for (size_t at = 0; (at = last.find('\n', at)) != std::string::npos;) {
    last.replace(at, 1, "</text:p><text:p>");
  }
  std::string ods = kFlatOdsPrologue;
  if (list.notesSheet) {
    ods += u8R"xml(<table:table table:name="说明" table:style-name="ta1">
 <table:table-row><table:table-cell office:value-type="string"><text:p>本表由教务处导出</text:p></table:table-cell></table:table-row>
</table:table>
)xml";
  }
  // The choices carry the table style ta2, where the notes and the list carry ta1.
  ods += u8R"xml(<table:table table:name="选项" table:style-name="ta2">
 <table:table-row><table:table-cell office:value-type="string"><text:p>男</text:p></table:table-cell></table:table-row>
 <table:table-row><table:table-cell office:value-type="string"><text:p>女</text:p></table:table-cell></table:table-row>
</table:table>
<table:table table:name="名单" table:style-name="ta1">
)xml";
  // Column declarations must precede the rows of a table. The repeated one covers the columns
  // before the remarks, 5 fields or 6 with the registry, so that the collapsed one falls on the
  // sixth or seventh.
  if (list.remarksColumn) {
    ods += " <table:table-column table:number-columns-repeated=\"" +
           std::to_string(list.registryColumn ? 6 : 5) + "\"/>\n <table:table-column table:visibility=\"collapse\"/>\n";
  }
  ods += u8" <table:table-row><table:table-cell office:value-type=\"string\"><text:p>高一（3）班名单</text:p>"
         u8"</table:table-cell></table:table-row>\n";
  ods += " <table:table-row>\n" +
         record(u8"学籍号", cell(u8"姓名") + cell(u8"学号") + cell(u8"性别") + cell(u8"宿舍号") + cell(u8"出生日期"),
                u8"备注") +
         " </table:table-row>\n";
  ods += " <table:table-row>\n" +
         record("G001",
                cell(u8"李<text:span>　四</text:span>") + number(2023001, "ce1") + cell(u8"男") + number(3) +
                    date("2005-09-16", "ce2", u8"2005年9月16日"),
                "x") +
         " </table:table-row>\n";
  // The name cell has a formula but neither a value nor a text, so 王五 stands nowhere in the file;
  // the date's formula, in contrast, comes with its result.
  ods += " <table:table-row>\n" +
         record("G002", u8"  <table:table-cell table:formula=\"of:=&quot;王&quot;&amp;&quot;五&quot;\"/>\n" +
                            number(2023002) + cell(u8"女") + number(4) +
                            date("2005-09-17", "ce3", "2005-09-17", "of:=DATE(2005;9;17)")) +
         " </table:table-row>\n";
  // The collapsed row keeps all its cells, so G003 is hidden but still there to be read.
  ods += " <table:table-row table:visibility=\"collapse\">\n" +
         record("G003", cell(u8"赵六") + number(2023003) + cell(u8"男") + number(5) +
                            date("2005-01-02", "ce3", "2005-01-02")) +
         " </table:table-row>\n";
  // Takes `last`, with its breaks already turned into paragraphs, and not list.lastName.
  ods += " <table:table-row>\n" +
         record("G004", cell(last) + number(2023004) + cell(u8"男") + number(6) +
                            date("2005-03-04", "ce3", "2005-03-04")) +
         " </table:table-row>\n";
  // Ends the table and then the elements around it, which the prologue has to have opened.
  ods += u8" <table:table-row><table:table-cell office:value-type=\"string\"><text:p>制表人：王老师</text:p>"
         u8"</table:table-cell></table:table-row>\n</table:table>\n</office:spreadsheet></office:body>\n"
         u8"</office:document>\n";
  // The unnamed stream is closed at the end of this statement, so the text is flushed before the
  // name is returned.
  std::ofstream(dir + "/list.fods", std::ios::binary) << ods;
  return "list.fods";
}

Made openpyxlList(const std::string& dir, const ClassList& list, const std::string& made) {
  // `made` goes in twice, as MADE for the script to save under and as the name given to
  // pythonMade; the two must be the same. MADE has to stand before the script, which uses it.
  return pythonMade(dir, "openpyxl", settings(list, true) + "MADE = " + quoted(made) + "\n" + kOpenpyxl, made);
}

Made xlsxwriterList(const std::string& dir, const ClassList& list, const std::string& made) {
  return pythonMade(dir, "xlsxwriter", settings(list, true) + "MADE = " + quoted(made) + "\n" + kXlsxwriter,
                    made);
}

Made sheetJsList(const std::string& dir, const ClassList& list, const std::string& kind,
                 const std::string& made, bool date1904, bool odsDateCells) {
  // `kind` is handed on as SheetJS's bookType. ODS_DATE_CELLS has an effect only when the kind is
  // ods; for others date() writes day numbers whatever it says.
  return nodeMade(dir,
                  settings(list, false) + "const KIND = " + quoted(kind) + ";\nconst MADE = " + quoted(made) +
                      ";\nconst DATE1904 = " + (date1904 ? "true" : "false") +
                      ";\nconst ODS_DATE_CELLS = " + (odsDateCells ? "true" : "false") + ";\n" + kSheetJs,
                  made);
}

Made excelJsList(const std::string& dir, const ClassList& list, bool streamed, const std::string& made) {
  // STREAMED picks the writer, the date system and the way of saving together, so this one switch
  // keeps them consistent.
  return nodeMade(dir,
                  settings(list, false) + "const STREAMED = " + (streamed ? "true" : "false") +
                      ";\nconst MADE = " + quoted(made) + ";\n" + kExcelJs,
                  made);
}

}  // namespace qingwu::test
