#pragma once
// The office's files from the guided teacher menu: 8 brings a class list
// into the roster and 9 writes the roster out, by the command line's own
// tasks (spreadsheet_tasks.h), which say what they did on the standard
// streams as `qingwu --import` and `qingwu --export` do; with a file name
// asked for (Tab completes it at a terminal), the import's dry run shown
// and a question before anything is written.

#include "commands/guidance.h"
#include "console/console.h"
#include "console/terminal_streams.h"

namespace qingwu {

// What --guided gives the login screen's roads: the dialogs' hints and,
// for the teacher menu, the office's files, said on `office` (the terminal's
// standard streams); without them the menu has no entries 8 and 9.
struct Guided {
  Guidance guidance;
  TerminalStreams* office = nullptr;
};

// Menu 8: the file's name, the file read once and its dry run shown, then
// whether those records go after the roster's (0) or in their place (1).
void importFromMenu(Console& console, TerminalStreams& streams, const Guidance& guidance);

// Menu 9: .xlsx or CSV, the file's name (名册.xlsx or 名册.csv when none is
// typed; the kind's ending is added when it is missing, in any case), and
// whether to write it.
void exportFromMenu(Console& console, TerminalStreams& streams, const Guidance& guidance);

}  // namespace qingwu
