#pragma once
// Records from a spreadsheet: CSV or tab-separated text, in UTF-8 or GBK.
//
// The header is the first of the first ten non-empty rows in which at least
// three cells name fields (field_names.h: their names and other names, without
// blanks and case); the rows above it are skipped, the columns are matched
// by name and others are ignored. Without one the first five columns are
// taken in order. Rows that hold only blanks are skipped. Each cell is read
// as its field's value (cell_value.h, by the field's rule): blanks around it
// dropped, a text without the blanks inside it and without a leading text
// mark ', a number in ASCII or full-width digits, a birth date also as a
// date. A row that breaks a rule is a bad row, with the first reason, which
// shows the cell.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "roster/field_rules.h"
#include "roster/student_list.h"
#include "spreadsheet/spreadsheet_text.h"

namespace qingwu {

struct BadRow {
  uint64_t row;
  std::string reason;  // GBK
};

struct ImportedRecords {
  static constexpr size_t kReportedBadRows = 20;

  StudentList records;
  uint64_t recordCount = 0;
  std::vector<uint64_t> recordRows;  // the row of each record, in order
  // The number of each record, in order: looked through for repeats without
  // walking the list's nodes again.
  std::vector<int32_t> recordNumbers;
  std::vector<BadRow> badRows;  // the first kReportedBadRows of them
  uint64_t badRowCount = 0;
  // Why no rows at all could be read from the file, if so.
  enum class Unreadable {
    kNo,
    kNotASpreadsheet,  // neither text nor a workbook that can be read
    kReaderFailed,     // the workbook's reader crashed
    kTooLarge,         // the workbook's reader ran out of its bounds
  };
  Unreadable unreadable = Unreadable::kNo;
};

// Reads the spreadsheet file's `bytes`: CSV or tab-separated text, or the
// first sheet of an .xlsx, .ods or .xls workbook (told by the content), which
// is read in a contained reader (contained_workbook.h). The
// records hold the rows that were
// good, in order; any bad row means that none should be kept. False when
// the memory ran out, and `result` is then to be dropped.
[[nodiscard]] bool importRecords(
    std::string_view bytes, ImportedRecords* result,
    SpreadsheetText::Encoding encoding = SpreadsheetText::Encoding::kGuess);

}  // namespace qingwu
