#pragma once
// The sheets of a workbook, cell by cell: .xlsx and .ods read part by part
// with liborcus's zip and XML parsers, .xls record by record
// (xls_reader.h), told apart by their content.

#include <memory>
#include <string_view>
#include <vector>

#include "charset/charset_converter.h"
#include "spreadsheet/cells/cell_table.h"
#include "spreadsheet/workbooks/workbook_sheet.h"

namespace qingwu {

// A zip file (.xlsx or .ods, told apart by what the zip holds), an .xls
// file, or text (CSV, tab-separated, or anything else, which the text
// reader refuses).
enum class SpreadsheetKind { kText, kZip, kXls };

// What the first bytes of a file say it is.
SpreadsheetKind spreadsheetKindOf(std::string_view bytes);

// A workbook's bytes made ready to be read in two steps, so that a
// contained reader can be sealed off between them: open() does what needs
// the file system (iconv's converter for the strings of an Excel 95
// workbook, which loads its charset's module); readSheets() needs nothing
// but memory.
class WorkbookSource {
 public:
  // The workbook `bytes`, of `kind` (spreadsheet_input.h).
  // REQUIRES: `bytes` outlive the source.
  WorkbookSource(std::string_view bytes, SpreadsheetKind kind);
  ~WorkbookSource();
  WorkbookSource(const WorkbookSource&) = delete;
  WorkbookSource& operator=(const WorkbookSource&) = delete;

  void open();
  // Every sheet of the workbook, in the workbook's order. False when it is
  // no workbook that can be read; throws WorkbookTooComplex for one past a
  // limit of workbook_limits.h.
  bool readSheets(WorkbookSheets* sheets);

 private:
  std::string_view bytes_;
  SpreadsheetKind kind_;
  std::unique_ptr<CharsetConverter> byteStrings_;  // an Excel 95 workbook's strings to UTF-8
};

// Every sheet of the workbook in `bytes` (its kind told by them), in the
// workbook's order, read here and now. False when it is no workbook that can
// be read, or one past a limit of workbook_limits.h.
bool readWorkbookSheets(std::string_view bytes, WorkbookSheets* sheets);

// The same sheets as tables of cells, one per sheet, in order.
bool readWorkbookTables(std::string_view bytes, std::vector<CellTable>* tables);

// A sheet as a table: its rows in order, hidden rows and columns marked.
CellTable tableOf(const WorkbookSheet& sheet);

}  // namespace qingwu
