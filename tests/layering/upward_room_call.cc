// A file of spreadsheet/'s text room that calls into the import room above
// it. It is built only by the LayeringIsEnforcedInsideSpreadsheet test, which
// expects the link to fail.
#include "roster/student_list.h"
#include "spreadsheet/import/merge_report.h"

namespace qingwu {

bool textKnowsTheRoster() {
  const StudentList roster;
  const ImportedRecords none;
  return mergeReport(roster, none, false).canWrite();
}

}  // namespace qingwu
