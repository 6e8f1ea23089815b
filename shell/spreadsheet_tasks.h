#pragma once
// `qingwu --import FILE [--replace]` and `qingwu --export [FILE]`: the roster
// to and from a spreadsheet, for whoever may write the roster file in a
// shell (no password, as with an editor). Messages go to standard error.

#include <string>

#include "console/terminal_streams.h"

namespace qingwu {

// Appends the records of FILE ("-": standard input) to the roster, or with
// `replace` puts them in its place, under the roster's lock and with the
// save of the teacher's commands. Returns the exit status.
int importSpreadsheet(TerminalStreams& streams, const std::string& file, bool replace);

// Writes the roster as CSV to FILE, or to standard output when FILE is empty
// or "-". Returns the exit status.
int exportSpreadsheet(TerminalStreams& streams, const std::string& file);

}  // namespace qingwu
