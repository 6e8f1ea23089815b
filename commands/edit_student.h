#pragma once
// Changing one record's fields at the console, the dialog that the modify
// search opens.

#include "commands/session.h"
#include "roster/student.h"

namespace qingwu {

// Changes the fields of `record`, one per cycle, until the user stops. Only
// the five value fields change; the record keeps its place in the list.
// REQUIRES: `record` is a node of the session's list.
void editStudent(Session& session, Student& record);

}  // namespace qingwu
