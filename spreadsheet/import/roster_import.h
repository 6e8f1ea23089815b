#pragma once
// Records from a spreadsheet: CSV or tab-separated text in UTF-8, GBK or
// UTF-16, or a sheet of an .xlsx, .ods or .xls workbook (told by the
// content), which is read in a contained reader (contained_workbook.h).
// Which sheet, which rows and columns: list_sheet.h.
//
// Rows that hold only blanks are skipped. Each cell is read as its field's
// value (cell_value.h, by the field's rule): blanks around it dropped, a
// text without the blanks inside it, a number in ASCII or full-width
// digits, a birth date also as a date. In CSV one leading ' is a text mark
// and is dropped (a workbook's text cell is text by its type, and keeps
// it). A row that breaks a rule is a bad row, with the first reason, which
// shows the cell.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "roster/field_rules.h"
#include "roster/student_list.h"
#include "spreadsheet/cells/cell_table.h"
#include "spreadsheet/import/list_sheet.h"
#include "spreadsheet/import/spreadsheet_input.h"
#include "spreadsheet/text/text_charset.h"

namespace qingwu {

struct BadRow {
  uint64_t row;
  std::string reason;  // GBK
};

// Where a record came from: its row, and its number (looked through for
// repeats without walking the list's nodes again).
struct RecordSource {
  uint64_t row;
  int32_t number;
};

struct ImportedRecords {
  static constexpr size_t kReportedBadRows = 20;

  StudentList records;                // the good rows, in order
  std::vector<RecordSource> sources;  // one for each record, in order
  std::vector<BadRow> badRows;        // the first kReportedBadRows of them
  uint64_t badRowCount = 0;
  // Why no rows at all could be read from the file, if so.
  enum class Unreadable {
    kNo,
    kNotASpreadsheet,  // neither text nor a workbook that can be read
    kReaderFailed,     // the workbook's reader crashed
    kTooLarge,         // the workbook's reader ran out of its bounds
    kAnotherCharset,   // a text without a header that reads like one saved
                       // in another character set (charset_hint.h)
    kReadFailed,       // the file could not be read to its end
  };
  Unreadable unreadable = Unreadable::kNo;
  bool headerFound = false;  // the list's columns are named by a header row

  // The sheet that was read (GBK; empty for a text file), and what was
  // left out: said to the teacher as notices.
  std::string sheetName;
  ListNotices notices;

  uint64_t recordCount() const { return sources.size(); }
};

// Reads what the descriptor gives, as the import reads a file (spreadsheet_input.h):
// `encoding` is the one the import is told; a pipe's start that the import
// refuses whatever follows (no header and a bad row among its first rows)
// ends its reading. False on a read error.
bool readSpreadsheetInput(int fd, SpreadsheetInput* input,
                          SpreadsheetText::Encoding encoding = SpreadsheetText::Encoding::kGuess,
                          TextReading reading = TextReading::kInPieces, size_t piece = kTextPiece);

// Reads the records of the list in a workbook's `sheets`: any bad row means
// that none should be kept. False when the memory ran out, and `result` is
// then to be dropped. REQUIRES: `sheets` is not empty.
[[nodiscard]] bool importRecords(const std::vector<CellTable>& sheets, ImportedRecords* result);

// Reads the file `input` into tables and its records from them: the
// import's whole reading. False when the memory ran out.
[[nodiscard]] bool importRecords(
    const SpreadsheetInput& input, ImportedRecords* result,
    SpreadsheetText::Encoding encoding = SpreadsheetText::Encoding::kGuess);

// The same for the bytes of a file (its kind told by them).
[[nodiscard]] bool importRecords(
    std::string_view bytes, ImportedRecords* result,
    SpreadsheetText::Encoding encoding = SpreadsheetText::Encoding::kGuess);

// The import of a text file, its rows read `rowsAtATime` at a time and its
// bytes `piece` at a time: the same as importRecords() of its bytes however
// they are cut (which the import fuzzer checks).
[[nodiscard]] bool importText(std::string_view bytes, ImportedRecords* result, size_t rowsAtATime,
                              size_t piece = SIZE_MAX);

}  // namespace qingwu
