/*
 * Turns the bytes of a workbook into tables of UTF-8 cells, whatever its format. The kind found
 * from the bytes picks the reader: a ZIP package goes to the OpenDocument or xlsx reader, an .xls
 * to readXls, with FreeXL taking over when that one reports it is not BIFF8. FreeXL needs a named
 * file, so open() must come before readSheets() to make its handle, which the WorkbookSource holds
 * until it is destroyed. The sheets read are then copied, one by one, into a CellTable each.
 */
#include "spreadsheet/workbook_cells.h"

#include <freexl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "files/file_io.h"
#include "spreadsheet/compound_file.h"
#include "spreadsheet/number_text.h"
#include "spreadsheet/workbook_limits.h"
#include "spreadsheet/ods_reader.h"
#include "spreadsheet/xls_reader.h"
#include "spreadsheet/xlsx_reader.h"
#include "spreadsheet/zip_parts.h"

namespace qingwu {
namespace {

// The directory for a temporary file: $TMPDIR when it names a directory,
// else /tmp.
std::string temporaryDirectory() {
  const char* named = std::getenv("TMPDIR");
  struct stat info;
  // A relative TMPDIR is passed over, so the path does not depend on the working directory.
  if (named != nullptr && named[0] == '/' && ::stat(named, &info) == 0 && S_ISDIR(info.st_mode)) {
    return named;
  }
  return "/tmp";
}

// A temporary file holding `bytes`, for a reader that takes only a name;
// removed when it goes.
class TemporaryCopy {
 public:
  explicit TemporaryCopy(std::string_view bytes) : path_(temporaryDirectory() + "/qingwu-sheet-XXXXXX") {
    // mkstemp overwrites the six X's in path_ itself, so path() names the file really created.
    const int fd = ::mkstemp(path_.data());
    if (fd < 0) return;
    created_ = true;
    const bool written = writeAll(fd, bytes);
    // The close comes first in the condition so that the descriptor is released even after a
    // failed write; an error from either leaves made_ false.
    made_ = ::close(fd) == 0 && written;
  }
  ~TemporaryCopy() {
    // Tests created_ rather than made_, so a copy only partly written is removed too.
    if (created_) ::unlink(path_.c_str());
  }
  TemporaryCopy(const TemporaryCopy&) = delete;
  TemporaryCopy& operator=(const TemporaryCopy&) = delete;

  bool made() const { return made_; }
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;  // in the temporary directory, made unique
  bool created_ = false;
  bool made_ = false;
};

// Whether the compound file `bytes` holds a workbook of Excel 95 or before,
// which only FreeXL reads: its stream is named Book, not Workbook.
bool isOldXls(std::string_view bytes) {
  std::string stream;
  // A file with both streams does not count as old: Book is looked for only once Workbook could
  // not be read.
  return !readCompoundStream(bytes, "Workbook", &stream) && readCompoundStream(bytes, "Book", &stream);
}

// An .xls of Excel 95 or before, which FreeXL opened as `handle`. Its
// sheets' names, cells and dates; no formula results, nothing hidden.
bool readOldXls(const void* handle, WorkbookSheets* sheets) {
  unsigned int count = 0;
  // A null handle, left when FreeXL could not open the file, makes the whole read fail here.
  bool read = handle != nullptr && freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) == FREEXL_OK;
  for (unsigned short index = 0; read && index < count; ++index) {
    WorkbookSheet sheet;
    const char* name = nullptr;
    if (freexl_get_worksheet_name(handle, index, &name) == FREEXL_OK && name != nullptr) sheet.name = name;
    unsigned int rows = 0;
    unsigned short columns = 0;
    // A sheet that cannot be selected or measured ends both loops, and the sheets already gathered
    // are dropped below.
    read = freexl_select_active_worksheet(handle, index) == FREEXL_OK &&
           freexl_worksheet_dimensions(handle, &rows, &columns) == FREEXL_OK;
    for (unsigned int row = 0; read && row < rows && row < kSheetRows; ++row) {
      for (unsigned short column = 0; column < columns; ++column) {
        FreeXL_CellValue value;
        // One unreadable cell is skipped without failing its sheet.
        if (freexl_get_cell_value(handle, row, column, &value) != FREEXL_OK) continue;
        switch (value.type) {
          case FREEXL_CELL_INT:
            sheet.put(row, column, CellKind::kNumber, std::to_string(value.value.int_value));
            break;
          case FREEXL_CELL_DOUBLE:
            sheet.put(row, column, CellKind::kNumber, numberText(value.value.double_value));
            break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
            if (value.value.text_value != nullptr && *value.value.text_value != '\0') {
              sheet.put(row, column, CellKind::kText, value.value.text_value);
            }
            break;
          case FREEXL_CELL_DATE:
          case FREEXL_CELL_DATETIME: {
            // "YYYY-MM-DD", with a time after it for a date and time.
            const std::string date(value.value.text_value, 10);
            // Keeps the digits of the day alone: "2009-03-15 08:30:00" is cut to "2009-03-15" and
            // put as "20090315".
            sheet.put(row, column, CellKind::kDate,
                      date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2));
            break;
          }
          default:
            break;
        }
      }
    }
    sheets->push_back(std::move(sheet));
  }
  // It is all or nothing: no caller gets the first sheets of a workbook whose later ones failed.
  if (!read) sheets->clear();
  return read && !sheets->empty();
}

bool readZipWorkbook(std::string_view bytes, WorkbookSheets* sheets) {
  const ZipParts parts(bytes);
  if (!parts.opened()) return false;
  return isOpenDocumentSpreadsheet(parts) ? readOds(parts, sheets) : readXlsx(parts, sheets);
}

}  // namespace

WorkbookSource::WorkbookSource(std::string_view bytes, SpreadsheetKind kind)
    : bytes_(bytes), kind_(kind) {}

WorkbookSource::~WorkbookSource() {
  if (oldXls_ != nullptr) freexl_close(oldXls_);
}

bool WorkbookSource::open() {
  // True here means only that there is nothing to prepare; the bytes may still turn out unreadable
  // in readSheets().
  if (kind_ != SpreadsheetKind::kXls || !isOldXls(bytes_)) return true;
  const TemporaryCopy copy(bytes_);
  if (!copy.made()) return false;
  if (freexl_open(copy.path(), &oldXls_) != FREEXL_OK) {
    // A handle set by a failed open is closed at once and nulled, so that the destructor does not
    // close it again and readOldXls refuses it.
    if (oldXls_ != nullptr) freexl_close(oldXls_);
    oldXls_ = nullptr;
  }
  // Still true when FreeXL refused the file: the null handle makes readSheets() fail later. False
  // is kept for a temporary copy that could not be made.
  return true;
}

bool WorkbookSource::readSheets(WorkbookSheets* sheets) {
  sheets->clear();
  switch (kind_) {
    case SpreadsheetKind::kZip:
      return readZipWorkbook(bytes_, sheets);
    case SpreadsheetKind::kXls:
      switch (readXls(bytes_, sheets)) {
        case XlsRead::kRead: return true;
        case XlsRead::kNotBiff8: return readOldXls(oldXls_, sheets);
        case XlsRead::kUnreadable: return false;
      }
      return false;
    case SpreadsheetKind::kText:
      return false;
  }
  return false;
}

bool readWorkbookSheets(std::string_view bytes, WorkbookSheets* sheets) {
  WorkbookSource source(bytes, spreadsheetKindOf(bytes));
  // Cleared here as well because a failed open() skips readSheets(), which would otherwise do it.
  sheets->clear();
  try {
    return source.open() && source.readSheets(sheets);
  } catch (const WorkbookTooComplex&) {
    // The exception may come with some sheets already filled in, so they are dropped to match the
    // false returned.
    sheets->clear();
    return false;
  }
}

CellTable tableOf(const WorkbookSheet& sheet) {
  CellTable table;
  table.sheetName = sheet.name;
  table.sheetHidden = sheet.hidden;
  table.encoding = CellEncoding::kUtf8;
  size_t cells = 0;
  size_t bytes = 0;
  for (const auto& [row, values] : sheet.rows) {
    // The width is the highest column index plus one, not the number of cells: a row with cells in
    // columns 0 and 4 counts as 5. This first pass only measures, so that the table can reserve
    // its room once.
    cells = std::max(cells, values.empty() ? size_t{0} : size_t{values.rbegin()->first} + 1);
    for (const auto& [column, cell] : values) bytes += cell.text.size();
  }
  table.reserve(sheet.rows.size(), cells, bytes);
  for (const auto& [row, values] : sheet.rows) {
    for (const auto& [column, cell] : values) table.addCell(column, cell.text, cell.kind);
    // Sheet rows count from 0 and the table's from 1, so row 0 ends as 1; widening before the
    // addition keeps it from wrapping.
    table.endRow(uint64_t{row} + 1, sheet.hiddenRows.count(row) > 0);
  }
  for (const uint32_t column : sheet.hiddenColumns) table.hideColumn(column);
  return table;
}

bool readWorkbookTables(std::string_view bytes, std::vector<CellTable>* tables) {
  tables->clear();
  WorkbookSheets sheets;
  if (!readWorkbookSheets(bytes, &sheets)) return false;
  for (const WorkbookSheet& sheet : sheets) tables->push_back(tableOf(sheet));
  return true;
}

}  // namespace qingwu
