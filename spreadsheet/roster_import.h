#pragma once
// Records from a spreadsheet: CSV or tab-separated text, in UTF-8 or GBK.
//
// When the first row's cells are field names (姓名, 学号, 性别, 宿舍号,
// 出生日期, or name, number, sex, dorm, birth in any case) the columns are
// matched by name and others are ignored; otherwise the first five columns
// are taken in order. Blanks around a cell are dropped, and empty rows are
// skipped. A number cell must be a whole number within 32 bits; a text cell
// must not be empty, must hold no blank (the roster file separates its
// fields by blanks) and no control byte, must have a GBK form and must fit
// the roster's longest field; one leading ' is a text mark and is dropped. A row that breaks a rule is a bad row, with the first reason.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "roster/student_list.h"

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
  std::vector<BadRow> badRows;  // the first kReportedBadRows of them
  uint64_t badRowCount = 0;
};

// Reads the spreadsheet file's `bytes`. The records hold the rows that were
// good, in order; any bad row means that none should be kept. False when
// the memory ran out, and `result` is then to be dropped.
[[nodiscard]] bool importRecords(std::string_view bytes, ImportedRecords* result);

}  // namespace qingwu
