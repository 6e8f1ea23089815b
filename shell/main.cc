// 青梧簿: a teacher keeps the class roster in Student.txt, and a student
// looks up the own record.

#include <fcntl.h>
#include <malloc.h>
#include <sys/prctl.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <optional>

#include "charset/system_error_words.h"
#include "console/console.h"
#include "console/terminal_streams.h"
#include "files/unique_fd.h"
#include "password/password_file.h"
#include "password/password_source.h"
#include "roster/roster_file.h"
#include "shell/kiosk_set_up.h"
#include "shell/log_stream.h"
#include "shell/login_screen.h"
#include "shell/options.h"
#include "shell/set_password.h"
#include "shell/spreadsheet_tasks.h"
#include "shell/system_log.h"

namespace {

void sayPasswordFileRefused(std::ostream& err, qingwu::TerminalStreams& streams,
                            const std::string& path) {
  err << "qingwu: 不使用密码文件 " << streams.toGbk(path) << "：它不属于你，或别人可以改写它\n";
}

// The file that --password-file names, else the user's own.
qingwu::PasswordFile passwordFile(const qingwu::Options& options) {
  if (options.passwordFile) return qingwu::PasswordFile::named(*options.passwordFile);
  return qingwu::PasswordFile::fromEnvironment();
}

// The passwords of the login; a password file that is not used is said
// once on `notices`, where there is one.
qingwu::PasswordSource teacherPasswords(qingwu::TerminalStreams& streams,
                                        const qingwu::Options& options, std::ostream* notices) {
  const char* setting = std::getenv(qingwu::kPasswordVariable);
  std::optional<std::string> gbkSetting;
  if (setting != nullptr) gbkSetting = streams.toGbkExactly(setting);
  std::function<void(const std::string&)> refused;
  if (notices != nullptr) {
    refused = [notices, &streams](const std::string& path) {
      sayPasswordFileRefused(*notices, streams, path);
    };
  }
  return qingwu::PasswordSource(gbkSetting, passwordFile(options), refused);
}

// --guided, or QINGWU_GUIDED=1 in the environment: the hints, and the
// command line's import and export from the teacher menu.
qingwu::Guided guidedOf(qingwu::TerminalStreams& streams, const qingwu::Options& options) {
  const char* setting = std::getenv(qingwu::kGuidedVariable);
  qingwu::Guided guided;
  guided.guidance.on = options.guided || (setting != nullptr && std::strcmp(setting, "1") == 0);
  if (guided.guidance.on) guided.office = &streams;
  return guided;
}

// -C DIR, each in turn: the line that says why one cannot be entered, or
// nothing when all were.
std::optional<std::string> directoryMistake(qingwu::TerminalStreams& streams,
                                            const qingwu::Options& options) {
  for (const std::string& directory : options.directories) {
    if (::chdir(directory.c_str()) != 0) {
      const int error = errno;
      return "进不了目录 " + streams.toGbk(directory) + "：" + qingwu::directoryErrorWords(error);
    }
  }
  return std::nullopt;
}

// -C DIR, each in turn: false (said) when one cannot be entered.
bool enterDirectories(qingwu::TerminalStreams& streams, const qingwu::Options& options) {
  const std::optional<std::string> mistake = directoryMistake(streams, options);
  if (mistake) streams.err() << "qingwu: " << *mistake << "\n";
  return !mistake;
}

// What keeps a classroom terminal from its login screen: a class directory
// it cannot enter, or no teacher's password it can read. With
// `enterDirectories` the command line's -C are entered from `start`, the
// directory where the program started (as far as it can be gone back to).
std::optional<std::string> kioskSetUpMistake(qingwu::TerminalStreams& streams,
                                             const qingwu::Options& options,
                                             bool enterDirectories, const qingwu::UniqueFd& start) {
  if (enterDirectories) {
    if (start.valid() && ::fchdir(start.get()) != 0) {
      return "进不了目录 .：" + qingwu::directoryErrorWords(errno);
    }
    if (std::optional<std::string> mistake = directoryMistake(streams, options)) return mistake;
  }
  if (teacherPasswords(streams, options, nullptr).current().configured()) return std::nullopt;
  const qingwu::PasswordFile file = passwordFile(options);
  qingwu::PasswordProblem problem;
  file.read(&problem);
  return qingwu::passwordFileMistake(file, problem, streams.toGbk(file.path()));
}

// A teacher dialog that holds the roster waits this long for a key.
int holdingIdleSeconds(const qingwu::Options& options) {
  return options.idleGiven ? options.idleSeconds : qingwu::Options::kDefaultHoldingIdleSeconds;
}

int runInteractive(qingwu::TerminalStreams& streams, const qingwu::Options& options) {
  qingwu::Console console(streams);
  console.setHoldingIdleLimit(holdingIdleSeconds(options));
  qingwu::PasswordSource passwords = teacherPasswords(streams, options, &streams.err());
  qingwu::RosterFile roster(qingwu::kRosterFileName);
  qingwu::LoginSetting login;
  login.guided = guidedOf(streams, options);
  return qingwu::runLoginLoop(console, passwords, roster, login);
}

// The program left in front of a class: the keyboard cannot end it, only
// the teacher's password at 0 does, and a pause of the input goes back to
// the login screen with the screen and its scrollback cleared.
int runKiosk(qingwu::TerminalStreams& streams, const qingwu::Options& options) {
  // Tried from a shell, a mistake is said there, and the shell comes back.
  // Started unattended, the kiosk enters its directories itself, again
  // each time it looks whether its set-up has been put right.
  const bool unattended = qingwu::startedUnattended();
  if (!unattended && !enterDirectories(streams, options)) return 2;
  if (!streams.inputIsTerminal() || !streams.outputIsTerminal()) {
    streams.err() << "qingwu: --kiosk 只能在终端上使用\n";
    return 2;
  }
  const qingwu::UniqueFd start(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  const qingwu::SetUpCheck setUpMistake = [&streams, &options, unattended, &start] {
    return kioskSetUpMistake(streams, options, unattended, start);
  };
  if (!unattended) {
    if (std::optional<std::string> mistake = setUpMistake()) {
      streams.err() << "qingwu: " << *mistake << "\n";
      return 2;
    }
  }
  // Each wrong password and each end goes to the system log, with the
  // terminal's name: whoever looks after the terminal sees guessing. So
  // does what would go to standard error, which may be the class's screen.
  qingwu::SystemLog log;
  const std::string kiosk = "kiosk on " + qingwu::terminalName(STDIN_FILENO);
  qingwu::TerminalMode keys = streams.keysCannotEndTheProgram();
  log.sayEndBySignal(kiosk);
  qingwu::Console console(streams);
  console.eraseScrollbackOnClear();
  qingwu::LogStream reasons(log, LOG_DAEMON | LOG_ERR, kiosk + ": ");
  console.becomeClassroomTerminal(reasons);
  if (unattended) qingwu::waitUntilSetUp(console, log, kiosk, setUpMistake);
  qingwu::PasswordSource passwords = teacherPasswords(streams, options, &console.err());
  console.setIdleLimit(options.idleSeconds);
  console.setHoldingIdleLimit(holdingIdleSeconds(options));
  qingwu::LoginSetting login;
  login.road = qingwu::LoginRoad::kKiosk;
  login.guided = guidedOf(streams, options);
  login.delay.growAfterThree([&log, &kiosk](int inARow, std::chrono::seconds wait) {
    log.say(LOG_WARNING, "wrong teacher password at the " + kiosk + " (" +
                             std::to_string(inARow) + " in a row; next try in " +
                             std::to_string(wait.count()) + " s)");
  });
  qingwu::RosterFile roster(qingwu::kRosterFileName);
  qingwu::LoginOutcome ended = qingwu::LoginOutcome::kQuit;
  const int status = qingwu::runLoginLoop(console, passwords, roster, login, &ended);
  streams.out().flush();
  log.say(LOG_NOTICE, kiosk + (ended == qingwu::LoginOutcome::kQuit
                                   ? " ended with the teacher's password"
                                   : " ended: its terminal's input ended"));
  return status;
}

int run(qingwu::TerminalStreams& streams, int argc, char** argv) {
  qingwu::OptionError error;
  std::optional<qingwu::Options> options = qingwu::parseOptions(argc, argv, &error);
  if (!options) {
    const std::string argument = streams.toGbk(error.argument);
    if (error.kind == qingwu::OptionError::Kind::kNeedsValue) {
      streams.err() << "qingwu: 选项 " << argument << " 需要一个值\n";
    } else {
      streams.err() << "qingwu: 未知选项 " << argument << "\n";
    }
    streams.err() << "请用 qingwu --help 查看用法\n";
    return 2;
  }
  // A classroom terminal enters its directories itself.
  if (options->task != qingwu::Options::Task::kKiosk && !enterDirectories(streams, *options)) return 2;
  switch (options->task) {
    case qingwu::Options::Task::kHelp:
      qingwu::writeUsage(streams.out());
      return 0;
    case qingwu::Options::Task::kVersion:
      qingwu::writeVersion(streams.out());
      return 0;
    case qingwu::Options::Task::kSetPassword: {
      const qingwu::PasswordFile file = passwordFile(*options);
      if (!file.trusted()) {
        sayPasswordFileRefused(streams.err(), streams, file.path());
        return 1;
      }
      qingwu::Console console(streams);
      return qingwu::setPassword(console, file, streams.toGbk(file.path()));
    }
    case qingwu::Options::Task::kImport:
      return qingwu::importSpreadsheet(streams, options->file, options->replace, options->dryRun,
                                       options->encoding);
    case qingwu::Options::Task::kExport:
      return qingwu::exportSpreadsheet(streams, options->file);
    case qingwu::Options::Task::kKiosk:
      return runKiosk(streams, *options);
    case qingwu::Options::Task::kInteractive:
      break;
  }
  return runInteractive(streams, *options);
}

}  // namespace

int main(int argc, char** argv) {
  // A core dump would hold what was typed, the teacher's password among it.
  ::prctl(PR_SET_DUMPABLE, 0);
  // A roster write beyond the file-size limit then fails and is reported,
  // instead of killing the process halfway through.
  std::signal(SIGXFSZ, SIG_IGN);
  // A list read anew (the run's list after the file changed, an import's,
  // an export's) takes the memory the last one gave back, instead of that
  // going back to the system and being faulted in, page by page, again.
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
