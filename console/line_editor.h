#pragma once
// A line typed at the terminal with the line editing people know from a
// shell (libedit): the arrows, Backspace, Ctrl-U, and Tab completing the
// names of the files in the current directory. Text is in the locale's
// encoding on both sides.

#include <optional>
#include <string>

namespace qingwu {

struct EditedLine {
  std::optional<std::string> text;  // nothing: Ctrl-D, or no key in time
  bool idledOut = false;            // no key came within the limit
};

// Shows `prompt` and reads one line from the terminal at `inputFd`, whose
// output is standard output. With `idleMilliseconds` of 0 or more, a pause
// of the keys that long ends the line as idled out. With `keysCannotEnd`
// (the kiosk), no key raises a signal while the line is edited either.
// REQUIRES: `inputFd` and standard output are the terminal.
EditedLine readEditedLine(int inputFd, const std::string& prompt, int idleMilliseconds,
                          bool keysCannotEnd);

}  // namespace qingwu
