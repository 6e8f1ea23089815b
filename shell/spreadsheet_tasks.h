#pragma once
// `qingwu --import FILE [--replace]` and `qingwu --export [FILE]`: the roster
// to and from a spreadsheet, for whoever may write the roster file in a
// shell (no password, as with an editor). Messages go to standard error.

#include <string>

#include "console/terminal_streams.h"
#include "spreadsheet/spreadsheet_text.h"

namespace qingwu {

// Appends the records of FILE ("-": standard input) to the roster, or with
// `replace` puts them in its place, under the roster's lock and with the
// save of the teacher's commands. Nothing is written when any row is bad,
// when a record's name and number are in the roster already (without
// `replace`), or when `replace` would leave no record. With `dryRun`
// everything is read and checked and nothing is written. Returns the exit
// status.
int importSpreadsheet(
    TerminalStreams& streams, const std::string& file, bool replace, bool dryRun = false,
    SpreadsheetText::Encoding encoding = SpreadsheetText::Encoding::kGuess);

// Writes the roster as CSV to FILE, or to standard output when FILE is empty
// or "-". Returns the exit status.
int exportSpreadsheet(TerminalStreams& streams, const std::string& file);

}  // namespace qingwu
