#pragma once
// The teacher's menu: a table of key, line, dialog and roster work, shown
// pass after pass.

#include "console/console.h"
#include "roster/roster_file.h"
#include "shell/office_files.h"

namespace qingwu {

// The teacher's menu, pass after pass, each pass at most one command, run by
// a session of its own on the run's list (roster_file.h keeps it between
// the commands while the file is as it was). Returns true when the teacher
// logs out with 0 or the input has ended, false after a roster failure
// (which was said). Guided, each pass hands the screen's height of that
// moment to its command, an empty roster is said with how to bring in a
// class list, and where the office's streams are given, 8 and 9 import and
// export.
bool teacherMenu(Console& console, RosterFile& roster, const Guided& guided = {});

}  // namespace qingwu
