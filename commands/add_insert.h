#pragma once

#include "commands/session.h"

namespace qingwu {

// Teacher menu 2: loads the roster, then takes new records, each at a row
// the user picks from the table shown before and after it.
void add(Session& session);

// Takes new records typed at the console and saves the list.
// Mode 1 first asks whether to clear the stored roster: 0 replaces it with
// the new records, 1 puts them in front of it, anything else returns without
// touching the file. Mode 3 places each record at a chosen row. Any other
// mode puts each new record in front.
void insert(Session& session, int mode);

}  // namespace qingwu
