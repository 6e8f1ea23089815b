// 青梧簿: a teacher keeps the class roster in Student.txt, and a student
// looks up the own record.

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>

#include "console/console.h"
#include "console/terminal_streams.h"
#include "roster/roster_file.h"
#include "shell/login_screen.h"
#include "shell/teacher_password.h"

int main() {
  // A roster write beyond the file-size limit then fails and is reported,
  // instead of killing the process halfway through.
  std::signal(SIGXFSZ, SIG_IGN);

  qingwu::TerminalStreams streams(STDIN_FILENO, STDOUT_FILENO);
  qingwu::Console console(streams.in(), streams.out(), STDIN_FILENO);

  const char* setting = std::getenv(qingwu::kPasswordVariable);
  qingwu::TeacherPassword password(setting ? streams.toGbk(setting) : "");
  if (!password.configured()) {
    std::cerr << "qingwu: " << qingwu::kPasswordVariable
              << " is not set; the teacher login is closed.\n";
  }
  qingwu::RosterFile roster(qingwu::kRosterFileName);
  return qingwu::runLoginLoop(console, password, roster);
}
