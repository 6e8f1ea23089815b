#pragma once
// The student's road in from the login screen: a number and a name, and
// the record they name.

#include "commands/guidance.h"
#include "console/console.h"
#include "roster/roster_file.h"

namespace qingwu {

// A student types a number and a name and sees the matching record. False
// when the roster could not be read (which was said).
bool studentLogin(Console& console, RosterFile& roster, const Guidance& guidance = {});

}  // namespace qingwu
