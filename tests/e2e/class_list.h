#pragma once
// The class list that the tests of the import have every office maker
// write (office_makers.h): a hidden sheet of choices (男, 女), then the
// sheet 名单 with a title row, a header, four records and a footer:
//
//   高一（3）班名单
//   [学籍号] 姓名 学号 性别 宿舍号 出生日期 [备注]
//   [G001] 李　四 2023001 男 3 2005-09-16 [x]   the number red when negative,
//                                               the date as 2005年9月16日
//   [G002] ="王"&"五" 2023002 女 4 =DATE(2005,9,17)
//   [G003] 赵六 2023003 男 5 2005-01-02          a hidden row
//   [G004] 张三 2023004 男 6 2005-03-04
//   制表人：王老师
//
// in the 1904 date system where the maker has it. The parts in brackets,
// a first sheet of notes and the fourth record's name are the list's
// forms (ClassList). Each function writes the list in `dir` and returns
// the made file's path, or why it made none (office_makers.h).

#include <string>

#include "e2e/office_makers.h"

namespace qingwu::test {

struct ClassList {
  bool notesSheet = false;      // a first sheet 说明 of one line, with no header
  bool registryColumn = false;  // 学籍号 (G001, ...) before the fields
  bool remarksColumn = false;   // a hidden column 备注 after them, x in the first record
  std::string lastName = u8"张三";  // the fourth record's; "张\n三" holds a line break
};

// LibreOffice's own flat XML of the list (.fods): `list.fods` in `dir`,
// the name returned.
std::string flatOdsOfList(const std::string& dir, const ClassList& list);

// openpyxl's .xlsx, `made` in `dir` (it keeps no formula's result: the
// list holds the values themselves).
Made openpyxlList(const std::string& dir, const ClassList& list, const std::string& made);

// xlsxwriter's .xlsx in constant memory (every string inline, as
// libxlsxwriter writes them too).
Made xlsxwriterList(const std::string& dir, const ClassList& list, const std::string& made);

// SheetJS's workbook of `kind` (xlsx, biff8, ods). Its dates are day
// numbers with a date format; in an .ods, which keeps no date format of
// SheetJS's, date cells where `odsDateCells`.
Made sheetJsList(const std::string& dir, const ClassList& list, const std::string& kind,
                 const std::string& made, bool date1904, bool odsDateCells);

// ExcelJS's .xlsx, from a book in memory (shared strings, the 1904 date
// system) or streamed (every string a cell of its own, the 1900 system).
Made excelJsList(const std::string& dir, const ClassList& list, bool streamed, const std::string& made);

}  // namespace qingwu::test
