/*
 * Holds a terminal at a screen naming its set-up mistake until the caller's check finds none. The
 * check runs again after each sleep, and its answer goes to the console as it is and to the system
 * log converted to UTF-8. The wording for password file problems is made here too.
 */
#include "shell/kiosk_set_up.h"

#include <syslog.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "charset/charset_converter.h"
#include "charset/system_error_words.h"

namespace qingwu {
namespace {

constexpr const char* kWhatToDo =
    "这台课堂终端还没有设置好：请管理员改正上面这一行说的问题，改正后几秒钟内会自动开始\n";

// How the password is set in `file`.
std::string setPasswordCommand(const PasswordFile& file, const std::string& shownPath) {
  return file.ownPlace() ? "qingwu --set-password"
                         : "qingwu --set-password --password-file " + shownPath;
}

}  // namespace

// True for a session leader; a command run from an interactive shell belongs to the shell's
// session and gets false.
bool startedUnattended() { return ::getsid(0) == ::getpid(); }

std::string passwordFileMistake(const PasswordFile& file, const PasswordProblem& problem,
                                const std::string& shownPath) {
  switch (problem.kind) {
    case PasswordProblem::kMissing:
      return "--kiosk 需要先设置教师密码（" + setPasswordCommand(file, shownPath) + "）";
    case PasswordProblem::kUnreadable:
      return "读不了密码文件 " + shownPath + "：" +
             (problem.error != 0 ? systemErrorWords(problem.error) : "不是普通文件");
    case PasswordProblem::kNotTrusted:
      return "不使用密码文件 " + shownPath + "：它不属于你，或别人可以改写它";
    case PasswordProblem::kNoPassword:
    case PasswordProblem::kNone:
      break;
  }
  return "密码文件 " + shownPath + " 里没有教师密码（" + setPasswordCommand(file, shownPath) + "）";
}

void waitUntilSetUp(Console& console, SystemLog& log, const std::string& kiosk,
                    const SetUpCheck& check) {
  CharsetConverter toUtf8("UTF-8", "GBK");
  std::optional<std::string> shown;
  for (std::optional<std::string> mistake = check(); mistake; mistake = check()) {
    // A mistake is drawn and logged only when its text changes: answers A, A, B give two log
    // lines.
    if (mistake != shown) {
      console.clearScreen();
      console.out() << "qingwu: " << *mistake << "\n\n" << kWhatToDo << std::flush;
      log.say(LOG_DAEMON | LOG_ERR, kiosk + ": " + toUtf8.convertAll(*mistake));
      shown = mistake;
    }
    std::this_thread::sleep_for(std::chrono::seconds(kSetUpRetrySeconds));
    // Runs before the next check, so keys typed during the sleep do not outlast the wait.
    console.dropTypedKeys();
  }
  // Nothing is logged when the first check already passed.
  if (shown) log.say(LOG_DAEMON | LOG_NOTICE, kiosk + ": " + toUtf8.convertAll("设置已改正，开始使用"));
}

}  // namespace qingwu
