#pragma once

#include "console/console.h"
#include "shell/office_files.h"
#include "roster/roster_file.h"

namespace qingwu {

// The teacher's menu, pass after pass, each pass with a fresh, empty roster
// list and at most one command. Returns true when the teacher logs out with
// 0 or the input has ended, false after a roster failure (which was said).
// Guided, each pass hands the screen's height of that moment to its command,
// an empty roster is said with how to bring in a class list, and where
// `office` is available, 8 and 9 import and export.
bool teacherMenu(Console& console, RosterFile& roster, const Guided& guided = {});

}  // namespace qingwu
