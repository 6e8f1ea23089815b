// Any bytes as a spreadsheet file: the import never crashes, and when it
// finds no bad row, every record it makes can be saved and read back as it
// is (the roster file takes every text it lets through). What looks like a
// workbook goes to the contained reader, as the program's import sends it:
// whatever the reader does, the import ends with an outcome. The same
// bytes as CSV, with either delimiter: the lines split at once tell
// exactly what libcsv alone tells, and so does the reader given the text a
// few bytes at a time; a text's import is the same whether its rows come a
// row, three rows or all at a time, and whether the file is read whole or
// where it lies a piece of a few bytes at a time.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "roster/roster_format.h"
#include "roster/saved_form.h"
#include "spreadsheet/import/roster_import.h"
#include "spreadsheet/import/spreadsheet_input.h"
#include "spreadsheet/text/byte_source.h"
#include "spreadsheet/text/csv_rows.h"
#include "spreadsheet/text/text_rows.h"
#include "spreadsheet/workbooks/workbook_formats.h"

namespace {

// The bytes of a text, `piece` at a time.
class Pieces : public qingwu::TextPieces {
 public:
  Pieces(std::string_view text, size_t piece) : source_(text, piece) {}
  bool next(std::string* text) override {
    char piece[16];
    const ssize_t got = source_.read(piece, sizeof piece);
    text->append(piece, static_cast<size_t>(got));
    return got > 0;
  }

 private:
  qingwu::BytesSource source_;
};

// Everything the reader put in the table, as one text; the text given
// whole, or `piece` bytes at a time to a reader that looks at as many.
std::string callsOf(std::string_view text, char delimiter, qingwu::CsvReading reading,
                    size_t piece = 0) {
  qingwu::CellTable table;
  Pieces pieces(text, piece == 0 ? 1 : piece);
  if (piece == 0 ? !qingwu::readCsv(text, delimiter, &table, reading)
                 : !qingwu::readCsv(pieces, delimiter, &table, reading, piece)) {
    std::abort();
  }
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

// The import of the bytes as a regular file, read whole or where they lie
// `piece` at a time.
std::string fileImportOf(std::string_view bytes, qingwu::TextReading reading, size_t piece) {
  const int fd = ::memfd_create("import", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  ::lseek(fd, 0, SEEK_SET);
  qingwu::SpreadsheetInput input;
  const bool read = qingwu::readSpreadsheetInput(fd, &input, qingwu::SpreadsheetText::Encoding::kGuess,
                                                 reading, piece);
  ::close(fd);
  qingwu::ImportedRecords imported;
  if (!read || !qingwu::importRecords(input, &imported)) std::abort();
  return outcomeOf(imported);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (char delimiter : {',', '\t'}) {
    if (callsOf(bytes, delimiter, qingwu::CsvReading::kPlainLinesSplitAtOnce) !=
        callsOf(bytes, delimiter, qingwu::CsvReading::kAllThroughLibcsv)) {
      std::abort();
    }
    const std::string whole = callsOf(bytes, delimiter, qingwu::CsvReading::kPlainLinesSplitAtOnce);
    for (size_t piece : {1, 2, 5}) {
      if (callsOf(bytes, delimiter, qingwu::CsvReading::kPlainLinesSplitAtOnce, piece) != whole) {
        std::abort();
      }
    }
  }
  qingwu::ImportedRecords imported;
  if (!qingwu::importRecords(bytes, &imported)) return 0;
  // However the rows are cut into tables, the import is the same.
  const std::string whole = outcomeOf(imported);
  const bool text = !qingwu::beginsAsAWorkbook(bytes.substr(0, qingwu::kWorkbookStart));
  for (size_t rows : {size_t{1}, size_t{3}, SIZE_MAX}) {
    if (!text) break;
    qingwu::ImportedRecords cut;
    if (!qingwu::importText(bytes, &cut, rows) || outcomeOf(cut) != whole) std::abort();
  }
  if (text) {
    const std::string wholeFile = fileImportOf(bytes, qingwu::TextReading::kWhole, qingwu::kTextPiece);
    for (size_t piece : {1, 3, 8}) {
      qingwu::ImportedRecords cut;
      if (!qingwu::importText(bytes, &cut, qingwu::TextRows::kRowsAtATime, piece) ||
          outcomeOf(cut) != whole) {
        std::abort();
      }
    }
    if (fileImportOf(bytes, qingwu::TextReading::kInPieces, 5) != wholeFile) std::abort();
  }
  if (imported.badRowCount > 0) return 0;
  const std::string saved = qingwu::SavedForm::of(imported.records);
  qingwu::StudentList again;
  qingwu::RosterParser parser(again);
  if (!parser.feed(saved) || !parser.finish() || qingwu::SavedForm::of(again) != saved) std::abort();
  return 0;
}
