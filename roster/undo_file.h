#pragma once
// The roster as it was before a run of the program first changed it, kept as
// a hard link named like the roster with "~" added, in the same directory:
// `mv Student.txt~ Student.txt` brings it back.

#include <string>

#include "files/file_identity.h"

namespace qingwu {

// Links the file `name` in the open `directory` as `name~`, replacing an
// older one in a single step. False when the link cannot be made (a file
// system without hard links, a file the user may not link); the roster is
// then saved without it.
// No temporary link is left behind either way.
bool keepUndoLink(int directory, const std::string& name);

// "NAME~".
std::string undoNameFor(const std::string& name);

// Removes the undo link of `name` when it is a link to the file `linked`.
void dropUndoLink(int directory, const std::string& name, const FileIdentity& linked);

}  // namespace qingwu
