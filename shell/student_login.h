#pragma once

#include "console/console.h"
#include "roster/roster_file.h"

namespace qingwu {

// A student types a number and a name and sees the matching record.
void studentLogin(Console& console, RosterFile& roster);

}  // namespace qingwu
