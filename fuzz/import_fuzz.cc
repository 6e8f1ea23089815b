// Any bytes as a spreadsheet file: the import never crashes, and when it
// finds no bad row, every record it makes can be saved and read back as it
// is (the roster file takes every text it lets through). What looks like a
// workbook goes to the contained reader, as the program's import sends it:
// whatever the reader does, the import ends with an outcome. The same
// bytes as CSV, with either delimiter: the lines split at once tell
// exactly what libcsv alone tells; and a text's import is the same
// whether its rows come a row, three rows or all at a time.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "roster/roster_format.h"
#include "roster/saved_form.h"
#include "spreadsheet/csv_rows.h"
#include "spreadsheet/roster_import.h"
#include "spreadsheet/spreadsheet_input.h"

namespace {

// Everything the reader put in the table, as one text.
std::string callsOf(std::string_view text, char delimiter, qingwu::CsvReading reading) {
  qingwu::CellTable table;
  if (!qingwu::readCsv(text, delimiter, &table, reading)) std::abort();
  std::string calls;
  for (size_t row = 0; row < table.rowCount(); ++row) {
    for (size_t column = 0; column < table.cellCount(row); ++column) {
      const std::string_view cell = table.cell(row, column).text;
      calls += std::to_string(column) + ':' + std::to_string(cell.size()) + ':';
      calls.append(cell);
    }
    calls += "|" + std::to_string(table.rowNumber(row)) + "\n";
  }
  return calls;
}

// What an import found, as one text: records, bad rows, notices.
std::string outcomeOf(const qingwu::ImportedRecords& imported) {
  std::string outcome = qingwu::SavedForm::of(imported.records);
  for (const qingwu::RecordSource& source : imported.sources) {
    outcome += "@" + std::to_string(source.row) + ":" + std::to_string(source.number);
  }
  for (const qingwu::BadRow& bad : imported.badRows) {
    outcome += "|" + std::to_string(bad.row) + ":" + bad.reason;
  }
  outcome += "#" + std::to_string(imported.badRowCount) + "/" +
             std::to_string(imported.notices.footerRow) + "/" +
             std::to_string(static_cast<int>(imported.unreadable));
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (char delimiter : {',', '\t'}) {
    if (callsOf(bytes, delimiter, qingwu::CsvReading::kPlainLinesSplitAtOnce) !=
        callsOf(bytes, delimiter, qingwu::CsvReading::kAllThroughLibcsv)) {
      std::abort();
    }
  }
  qingwu::ImportedRecords imported;
  if (!qingwu::importRecords(bytes, &imported)) return 0;
  // However the rows are cut into tables, the import is the same.
  const std::string whole = outcomeOf(imported);
  const bool text = qingwu::spreadsheetKindOf(bytes) == qingwu::SpreadsheetKind::kText;
  for (size_t rows : {size_t{1}, size_t{3}, SIZE_MAX}) {
    if (!text) break;
    qingwu::ImportedRecords cut;
    if (!qingwu::importText(bytes, &cut, rows) || outcomeOf(cut) != whole) std::abort();
  }
  if (imported.badRowCount > 0) return 0;
  const std::string saved = qingwu::SavedForm::of(imported.records);
  qingwu::StudentList again;
  qingwu::RosterParser parser(again);
  if (!parser.feed(saved) || !parser.finish() || qingwu::SavedForm::of(again) != saved) std::abort();
  return 0;
}
