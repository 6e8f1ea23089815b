#pragma once
// The way into the program: the login banner and its three choices.

#include "console/console.h"
#include "password/password_source.h"
#include "roster/roster_file.h"
#include "shell/login_delay.h"
#include "shell/office_files.h"

namespace qingwu {

enum class LoginOutcome {
  kShowAgain,
  kIdledOut,     // show again, saying that the teacher was logged out
  kQuit,         // 0 (in the kiosk, with the teacher's password)
  kInputEnded,   // the input ended at the login screen
  kRosterFailed,
};

// How the login screen behaves: as a teacher's program, or as a classroom
// terminal that only the teacher's password ends and that goes back to the
// login screen after a roster failure or a pause of the input.
enum class LoginRoad { kOrdinary, kKiosk };

// How the login screen behaves, and what it keeps from pass to pass.
struct LoginSetting {
  LoginRoad road = LoginRoad::kOrdinary;
  Guided guided;     // --guided: the hints, and the office's files
  LoginDelay delay;  // after a wrong password; growing in the kiosk
};

// One pass of the login screen: 1 asks for the teacher's password and runs
// the teacher menu (or says that no password is set yet), 2 runs the student
// lookup, 0 or the end of the input quits (in the kiosk, 0 asks for the
// teacher's password first), and anything else returns at once. Guided,
// the screen says how to set a password while none is set, and the roads
// in are guided too. In the kiosk, a teacher menu ended by the idle limit
// gives kIdledOut, and the next pass, told `teacherIdledOut`, says so above
// the banner.
LoginOutcome loginScreen(Console& console, const PasswordSource& passwords,
                         RosterFile& roster, LoginSetting& setting, bool teacherIdledOut = false);

// Shows the login screen until the user quits; returns the exit status: 0,
// or 1 after a roster failure. `ended`, if given, is told how it ended
// (kQuit, kInputEnded or kRosterFailed).
int runLoginLoop(Console& console, const PasswordSource& passwords, RosterFile& roster,
                 LoginSetting& setting, LoginOutcome* ended = nullptr);

}  // namespace qingwu
