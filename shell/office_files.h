#pragma once
// The office's files from the guided teacher menu: 8 brings a class list
// into the roster and 9 writes the roster out, as `qingwu --import` and
// `qingwu --export` do, with a file name asked for (Tab completes it at a
// terminal), the import's dry run shown and a question before anything is
// written.

#include <functional>
#include <string>

#include "commands/guidance.h"
#include "console/console.h"
#include "roster/lock_waiter.h"
#include "spreadsheet/import/roster_import.h"

namespace qingwu {

// The command line's tasks, run on the file named by a path in the locale's
// encoding; each returns its exit status and says what it did on the
// standard streams. Empty: the menu has no entries 8 and 9.
//  - readList: the file read once, a regular file alone, opened without
//    waiting (readClassList() in spreadsheet_tasks.h);
//  - importList: the records read, checked against the roster as a dry
//    run, or written after the roster's (`replace` false) or in their
//    place, waiting for the roster as `waiter` says (importClassList()).
struct OfficeTasks {
  std::function<int(const std::string& path, ImportedRecords* list)> readList;
  std::function<int(ImportedRecords& list, bool replace, bool dryRun, LockWaiter& waiter)>
      importList;
  std::function<int(const std::string& path)> exportFile;

  bool available() const { return readList && importList && exportFile; }
};

// What --guided gives the login screen's roads: the dialogs' hints and, for
// the teacher menu, the office's files.
struct Guided {
  Guidance guidance;
  OfficeTasks office;
};

// Menu 8: the file's name, the file read once and its dry run shown, then
// whether those records go after the roster's (0) or in their place (1).
void importFromMenu(Console& console, const OfficeTasks& office, const Guidance& guidance);

// Menu 9: .xlsx or CSV, the file's name (名册.xlsx or 名册.csv when none is
// typed; the kind's ending is added when it is missing), and whether to
// write it.
void exportFromMenu(Console& console, const OfficeTasks& office, const Guidance& guidance);

}  // namespace qingwu
