/*
 * Tells a workbook's kind by its first bytes, reads its sheets and lays them out as tables.
 * readWorkbookTables calls readWorkbookSheets, which runs a WorkbookSource's open() and then
 * readSheets(), and passes each sheet to tableOf. The converter that open() prepares is what
 * readSheets() hands to the .xls reader, so the order matters.
 */
#include "spreadsheet/workbooks/workbook_cells.h"

#include <memory>
#include <string>

#include "spreadsheet/workbooks/ods_reader.h"
#include "spreadsheet/workbooks/workbook_limits.h"
#include "spreadsheet/workbooks/xls_reader.h"
#include "spreadsheet/workbooks/xlsx_reader.h"
#include "spreadsheet/workbooks/zip_parts.h"

namespace qingwu {
namespace {

bool readZipWorkbook(std::string_view bytes, WorkbookSheets* sheets) {
  const ZipParts parts(bytes);
  if (!parts.opened()) return false;
  // Only the .ods check looks inside the zip here; whatever it does not recognise goes to
  // readXlsx.
  return isOpenDocumentSpreadsheet(parts) ? readOds(parts, sheets) : readXlsx(parts, sheets);
}

}  // namespace

SpreadsheetKind spreadsheetKindOf(std::string_view bytes) {
  // substr stops at the end of the bytes, so a file shorter than a signature, even an empty one,
  // compares unequal and counts as text.
  if (bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4)) return SpreadsheetKind::kZip;
  if (bytes.substr(0, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
    return SpreadsheetKind::kXls;
  }
  return SpreadsheetKind::kText;
}

WorkbookSource::WorkbookSource(std::string_view bytes, SpreadsheetKind kind)
    : bytes_(bytes), kind_(kind) {}

WorkbookSource::~WorkbookSource() = default;

void WorkbookSource::open() {
  if (kind_ != SpreadsheetKind::kXls) return;
  const std::string charset = xlsByteCharset(bytes_);
  if (charset.empty()) return;
  byteStrings_ = std::make_unique<CharsetConverter>("UTF-8", charset.c_str(), "\xEF\xBF\xBD");
  // A converter that is not valid is dropped, so the .xls reader gets null, just as when no
  // charset was found.
  if (!byteStrings_->valid()) byteStrings_.reset();
}

bool WorkbookSource::readSheets(WorkbookSheets* sheets) {
  sheets->clear();
  switch (kind_) {
    case SpreadsheetKind::kZip:
      return readZipWorkbook(bytes_, sheets);
    case SpreadsheetKind::kXls:
      return readXls(bytes_, byteStrings_.get(), sheets);
    case SpreadsheetKind::kText:
      return false;
  }
  // Reached only if kind_ holds a value outside the enum.
  return false;
}

bool readWorkbookSheets(std::string_view bytes, WorkbookSheets* sheets) {
  WorkbookSource source(bytes, spreadsheetKindOf(bytes));
  sheets->clear();
  try {
    source.open();
    return source.readSheets(sheets);
  } catch (const WorkbookTooComplex&) {
    // A reader may have added sheets before it threw; they are cleared so that a failure leaves
    // none behind.
    sheets->clear();
    return false;
  }
}

CellTable tableOf(const WorkbookSheet& sheet) {
  CellTable table;
  table.sheetName = sheet.name;
  table.sheetHidden = sheet.hidden;
  table.encoding = CellEncoding::kUtf8;
  // A first pass measures the sheet so that the table can reserve its room before cells are added.
  size_t cells = 0;
  size_t bytes = 0;
  for (const auto& [row, values] : sheet.rows) {
    // The width comes from the last column's index, not from the number of cells: a row whose only
    // cell is in column 5 needs 6.
    cells = std::max(cells, values.empty() ? size_t{0} : size_t{values.rbegin()->first} + 1);
    for (const auto& [column, cell] : values) bytes += cell.text.size();
  }
  table.reserve(sheet.rows.size(), cells, bytes);
  for (const auto& [row, values] : sheet.rows) {
    for (const auto& [column, cell] : values) table.addCell(column, cell.text, cell.kind);
    // Row numbers are passed on counted from 1, and widened first so that adding 1 cannot wrap.
    // Rows absent from the sheet are not added, so rows 0 and 4 end as 1 and 5 with nothing
    // between.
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
