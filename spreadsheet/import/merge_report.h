#pragma once
// What an import would do to the roster, worked out before anything is
// written: the records that are new, the rows whose record (name and
// number) is in the roster already, and the rows whose number an earlier
// row of the file has too.
//
// Without `replace` a record already in the roster is a bad row, with the
// file's own bad rows in one list by row, so that one pass says everything
// that stands in the way: importing the same list twice changes nothing. Two rows with one number are both imported, and said.

#include <cstdint>
#include <vector>

#include "roster/student_list.h"
#include "spreadsheet/import/roster_import.h"

namespace qingwu {

struct RepeatedNumber {
  uint64_t row;
  uint64_t firstRow;  // the earlier row with the same number
};

struct MergeReport {
  uint64_t newRecords = 0;
  // The file's bad rows and, without `replace`, the rows already in the
  // roster: the first ImportedRecords::kReportedBadRows by row, and all
  // counted.
  std::vector<BadRow> refusedRows;
  uint64_t refusedCount = 0;
  uint64_t alreadyThere = 0;
  // Without `replace`: the file has no bad row and every one of its records
  // is in the roster already (the same list imported again), which is said
  // in one line instead of row by row.
  bool allAlreadyThere = false;
  std::vector<RepeatedNumber> repeats;  // in the order of the later rows

  // Whether the records may be written.
  bool canWrite() const { return refusedCount == 0; }
};

// The report of putting `imported` into `roster` (appended, or with
// `replace` in the place of its records).
MergeReport mergeReport(const StudentList& roster, const ImportedRecords& imported, bool replace);

}  // namespace qingwu
