#pragma once

#include "commands/guidance.h"
#include "console/console.h"
#include "roster/roster_file.h"

namespace qingwu {

// The teacher's menu, pass after pass, each pass with a fresh, empty roster
// list and at most one command. Returns true when the teacher logs out with
// 0 or the input has ended, false after a roster failure (which was said).
// Guided, each pass hands the screen's height of that moment to its command.
bool teacherMenu(Console& console, RosterFile& roster, const Guidance& guidance = {});

}  // namespace qingwu
