#pragma once
// `qingwu --import FILE [--replace]` and `qingwu --export [FILE]`: the roster
// to and from a spreadsheet, for whoever may write the roster file in a
// shell (no password, as with an editor). Messages go to standard error.

#include <string>

#include "console/terminal_streams.h"
#include "roster/lock_waiter.h"
#include "spreadsheet/import/roster_import.h"
#include "spreadsheet/text/text_charset.h"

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

// The import in two steps, so that what was checked is what is written: the
// file read once into `imported`, with what the reading says (0, or the
// exit status of a file that cannot be read; said); with `regularFileOnly`
// anything but a regular file is refused at once, opened without waiting
// for a writer. Then the records checked against the roster and, unless
// `dryRun`, written, waiting for the roster as `waiter` says (a wait given
// up is said, and status 1).
int readClassList(TerminalStreams& streams, const std::string& file,
                  SpreadsheetText::Encoding encoding, bool regularFileOnly,
                  ImportedRecords* imported);
int importClassList(TerminalStreams& streams, ImportedRecords& imported, bool replace,
                    bool dryRun, LockWaiter& waiter);

// Writes the roster as CSV to FILE, or to standard output when FILE is empty
// or "-". Returns the exit status.
int exportSpreadsheet(TerminalStreams& streams, const std::string& file);

}  // namespace qingwu
