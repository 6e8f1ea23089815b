#pragma once
// The way into the program: the login banner and its three choices.

#include "console/console.h"
#include "roster/roster_file.h"
#include "shell/password_source.h"

namespace qingwu {

enum class LoginOutcome { kShowAgain, kQuit };

// One pass of the login screen: 1 asks for the teacher's password and runs
// the teacher menu (or says that no password is set yet), 2 runs the student
// lookup, 0 or the end of the input quits, and anything else returns at once.
LoginOutcome loginScreen(Console& console, const PasswordSource& passwords,
                         RosterFile& roster);

// Shows the login screen until the user quits; returns the exit status.
int runLoginLoop(Console& console, const PasswordSource& passwords,
                 RosterFile& roster);

}  // namespace qingwu
