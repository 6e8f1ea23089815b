#pragma once
// Adding records at the console: menu 2 at a chosen row, menu 7 in front
// of the roster or in its place.

#include "commands/session.h"

namespace qingwu {

// Teacher menu 2: takes new records, each at a row the user picks from the
// table shown before and after it; the list is kept after each table.
DialogEnd add(Session& session);

// Where insert() puts the records it takes.
enum class InsertMode {
  kInFront,      // each new record in front of the list
  kAskToClear,   // asks whether to clear the stored roster first: 0 replaces
                 // it with the new records, 1 puts them in front of it,
                 // anything else returns without touching the file
  kAtChosenRow,  // each record at a row the user picks
};

// Takes new records typed at the console; the list is kept at the end.
DialogEnd insert(Session& session, InsertMode mode);

}  // namespace qingwu
