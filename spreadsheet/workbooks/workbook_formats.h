#pragma once
// The workbooks the import reads, one row a format, behind one reader
// interface, in the order the teacher is told them:
//
//   name   its files begin  its parts claim it          it prepares       its reader  its files end, written by
//   .xlsx  as a zip file    (any zip no other row       nothing           readXlsx    .xlsx, exportToXlsx
//                           claims)
//   .ods   as a zip file    isOpenDocumentSpreadsheet   nothing           readOds     .ods, not written
//   .xls   as a compound    (any)                       its strings'      readXls     .xls, not written
//          file                                         charset
//
// The rows stand in workbook_formats.cc. Whatever is read or written by
// format asks this table: whether a file's first bytes make it a workbook
// (beginsAsAWorkbook), which reader reads it (WorkbookReading), the usage
// text and the refusals that list the formats, and the export's choice by
// a file's ending (formatWrittenAs). Adding a format is its reader (a file
// of this room that reads a WorkbookFile into WorkbookSheets) and its row;
// a reader that needs a system call the contained reader does not allow has
// it added where that list stands (process/contained_child.cc).

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "charset/charset_converter.h"
#include "roster/student_list.h"
#include "spreadsheet/cells/cell_table.h"
#include "spreadsheet/export/csv_export.h"
#include "spreadsheet/workbooks/workbook_file.h"
#include "spreadsheet/workbooks/workbook_sheet.h"

namespace qingwu {

struct WorkbookFormat {
  // What the teacher calls it: ".xlsx".
  std::string_view name;
  // Whether a file whose first bytes (kWorkbookStart of them, or the whole
  // of a shorter file) are `start` begins as its files do.
  bool (*begins)(std::string_view start);
  // Among the files that begin so, which are its; null where it takes those
  // that no other row claims. Runs in the contained reader.
  bool (*claims)(const WorkbookFile& file);
  // What it prepares before its reader is sealed off: the charset (iconv's
  // name) of the file's byte strings, for which a converter to UTF-8 is
  // made; empty, or null, for none.
  std::string (*byteStringsCharset)(std::string_view bytes);
  // Its reader: every sheet, in the workbook's order. False for a file it
  // cannot read; throws WorkbookTooComplex past a limit of workbook_limits.h.
  bool (*read)(const WorkbookFile& file, WorkbookSheets* sheets);
  // The ending of its files' names, and what writes the roster as one of
  // them; null where the export refuses to write it.
  std::string_view ending;
  ExportResult (*write)(const StudentList& list, const std::string& path);
};

// The table, in the order the teacher is told the formats.
const std::vector<WorkbookFormat>& workbookFormats();

// How many first bytes tell a workbook from a text.
constexpr size_t kWorkbookStart = 8;

// Whether a file whose first bytes are `start` begins as a workbook does,
// of any row: such a file is read whole, in the contained reader.
bool beginsAsAWorkbook(std::string_view start);

// The formats' names, joined by 、 and by `beforeTheLast` before the last:
// ".xlsx、.ods 或 .xls". Only the written ones with `writtenOnly`.
std::string formatNames(std::string_view beforeTheLast, bool writtenOnly = false);

// The format whose ending `path` has (in any case, files/file_name.h), or
// null.
const WorkbookFormat* formatEndingAs(std::string_view path);

// A workbook's bytes made ready to be read in two steps, so that a
// contained reader can be sealed off between them: prepare() does what
// needs the file system (iconv's converter for the byte strings, which
// loads its charset's module); readSheets() needs nothing but memory.
class WorkbookReading {
 public:
  // REQUIRES: `bytes` outlive the reading.
  explicit WorkbookReading(std::string_view bytes);
  ~WorkbookReading();
  WorkbookReading(const WorkbookReading&) = delete;
  WorkbookReading& operator=(const WorkbookReading&) = delete;

  void prepare();
  // Every sheet of the workbook, in the workbook's order, read by the row
  // that claims it: the first whose parts claim it, else the one of its
  // beginning that claims what no other row does. False when no row reads
  // it; throws WorkbookTooComplex for one past a limit.
  bool readSheets(WorkbookSheets* sheets);

 private:
  WorkbookFile file_;
  std::vector<std::unique_ptr<CharsetConverter>> prepared_;  // by row
};

// Every sheet of the workbook in `bytes`, in the workbook's order, read here
// and now. False when it is no workbook that can be read, or one past a
// limit of workbook_limits.h.
bool readWorkbookSheets(std::string_view bytes, WorkbookSheets* sheets);

// The same sheets as tables of cells, one per sheet, in order.
bool readWorkbookTables(std::string_view bytes, std::vector<CellTable>* tables);

}  // namespace qingwu
