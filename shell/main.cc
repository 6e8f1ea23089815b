// 青梧簿: a teacher keeps the class roster in Student.txt, and a student
// looks up the own record.

#include <malloc.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <new>

#include "console/console.h"
#include "console/terminal_streams.h"
#include "roster/roster_file.h"
#include "shell/login_screen.h"
#include "shell/options.h"
#include "shell/password_file.h"
#include "shell/password_source.h"
#include "shell/set_password.h"
#include "shell/spreadsheet_tasks.h"

namespace {

int runInteractive(qingwu::TerminalStreams& streams) {
  qingwu::Console console(streams);
  const char* setting = std::getenv(qingwu::kPasswordVariable);
  std::optional<std::string> gbkSetting;
  if (setting != nullptr) gbkSetting = streams.toGbkExactly(setting);
  qingwu::PasswordSource passwords(gbkSetting, qingwu::PasswordFile::fromEnvironment());
  qingwu::RosterFile roster(qingwu::kRosterFileName);
  return qingwu::runLoginLoop(console, passwords, roster);
}

int run(qingwu::TerminalStreams& streams, int argc, char** argv) {
  std::string wrong;
  std::optional<qingwu::Options> options = qingwu::parseOptions(argc, argv, &wrong);
  if (!options) {
    streams.err() << "qingwu: 未知选项 " << streams.toGbk(wrong) << "\n"
                  << "请用 qingwu --help 查看用法\n";
    return 2;
  }
  switch (options->task) {
    case qingwu::Options::Task::kHelp:
      qingwu::writeUsage(streams.out());
      return 0;
    case qingwu::Options::Task::kVersion:
      qingwu::writeVersion(streams.out());
      return 0;
    case qingwu::Options::Task::kSetPassword: {
      qingwu::Console console(streams);
      return qingwu::setPassword(console, qingwu::PasswordFile::fromEnvironment());
    }
    case qingwu::Options::Task::kImport:
      return qingwu::importSpreadsheet(streams, options->file, options->replace);
    case qingwu::Options::Task::kExport:
      return qingwu::exportSpreadsheet(streams, options->file);
    case qingwu::Options::Task::kInteractive:
      break;
  }
  return runInteractive(streams);
}

}  // namespace

int main(int argc, char** argv) {
  // A roster write beyond the file-size limit then fails and is reported,
  // instead of killing the process halfway through.
  std::signal(SIGXFSZ, SIG_IGN);
  // Every command loads the roster into a list of its own: the memory that
  // one list gave back serves the next one, instead of going back to the
  // system and being faulted in, page by page, again.
  ::mallopt(M_MMAP_THRESHOLD, 64 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
  qingwu::TerminalStreams streams(STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
  try {
    return run(streams, argc, argv);
  } catch (const std::bad_alloc&) {
    // A save given up on the way out removes its temporary file, so the
    // roster is as it was.
    streams.err() << "内存不足，文件未改动\n";
    return 1;
  }
}
