#include "shell/login_screen.h"

#include <cstring>

#include "commands/answers.h"
#include "shell/student_login.h"
#include "shell/teacher_menu.h"

namespace qingwu {
namespace {

constexpr const char* kBanner =
    "\t\t ☆青梧簿☆\n"
    "\t\t▇▇▇▇▇▇▇▇▇▇▇\n"
    "\t\t★                  ★\n"
    "\t\t★    1.教师登录    ★\n"
    "\t\t★    2.学生登录    ★\n"
    "\t\t★    0.退   出     ★\n"
    "\t\t★                  ★\n"
    "\t\t▇▇▇▇▇▇▇▇▇▇▇\n";

// Guided, before anything is set up: how a teacher's password comes to be.
constexpr const char* kFirstRunHint =
    "还没有设置教师密码：退出后在终端里运行 qingwu --set-password 设置，再选 1 登录\n";

// The road in is closed until a password is set: the login says so instead
// of asking for a password that nothing could match.
void sayTheLoginIsClosed(Console& console, const Guidance& guidance) {
  console.out() << "教师登录尚未开放：请先运行 qingwu --set-password 设置教师密码\n";
  pause(console.in(), console.out(), guidance);
}

// A typed word that is not exactly what was typed (a character with no GBK
// form became '?') is never the password. A wrong one typed at a terminal
// waits before the next try.
bool teacherPasswordTyped(Console& console, const TeacherPassword& password, const char* prompt,
                          LoginDelay& delay) {
  console.out() << prompt;
  Secret typed = console.readHiddenWord();
  const bool right = typed.text && typed.exact && password.matches(*typed.text);
  if (typed.text) ::explicit_bzero(typed.text->data(), typed.text->size());
  if (right) delay.right();
  if (!right && typed.text && console.inputIsTerminal()) delay.wrong();
  return right;
}

// A roster failure ends the program, but a classroom terminal shows the
// login screen again once the message has been read.
LoginOutcome afterRosterFailure(Console& console, LoginRoad road, const Guidance& guidance) {
  if (road == LoginRoad::kOrdinary) return LoginOutcome::kRosterFailed;
  pause(console.in(), console.out(), guidance);
  return LoginOutcome::kShowAgain;
}

}  // namespace

LoginOutcome loginScreen(Console& console, const PasswordSource& passwords,
                         RosterFile& roster, LoginSetting& setting, bool teacherIdledOut) {
  const LoginRoad road = setting.road;
  const Guidance& guidance = setting.guided.guidance;
  // Input that paused too long ended the last dialog as if it had ended.
  console.resumeAfterIdle();
  console.clearScreen();
  if (teacherIdledOut) console.out() << "长时间没有操作，已退出登录\n";
  console.out() << kBanner;
  if (guidance.on && !passwords.current().configured()) console.out() << kFirstRunHint;
  console.out() << "请选择:";
  std::optional<char> choice = console.withoutIdleLimit([&] { return readChoice(console.in()); });
  if (!choice) return LoginOutcome::kInputEnded;
  switch (*choice) {
    case '0':
      if (road == LoginRoad::kKiosk &&
          !teacherPasswordTyped(console, passwords.current(), "请输入教师密码：", setting.delay)) {
        break;
      }
      console.out() << "请按任意键退出";
      return LoginOutcome::kQuit;
    case '1': {
      TeacherPassword password = passwords.current();
      if (!password.configured()) {
        sayTheLoginIsClosed(console, guidance);
      } else if (teacherPasswordTyped(console, password, "请输入密码：", setting.delay)) {
        if (!teacherMenu(console, roster, setting.guided)) {
          return afterRosterFailure(console, road, guidance);
        }
        // The next login screen of a classroom terminal says why the
        // teacher is no longer logged in.
        if (road == LoginRoad::kKiosk && console.idledOut()) return LoginOutcome::kIdledOut;
      }
      break;
    }
    case '2':
      if (!studentLogin(console, roster, {guidance.on, console.screenRows()})) {
        return afterRosterFailure(console, road, guidance);
      }
      break;
    default:
      break;
  }
  return LoginOutcome::kShowAgain;
}

int runLoginLoop(Console& console, const PasswordSource& passwords, RosterFile& roster,
                 LoginSetting& setting, LoginOutcome* ended) {
  LoginOutcome outcome = LoginOutcome::kShowAgain;
  do {
    const bool idledOut = outcome == LoginOutcome::kIdledOut;
    outcome = loginScreen(console, passwords, roster, setting, idledOut);
  } while (outcome == LoginOutcome::kShowAgain || outcome == LoginOutcome::kIdledOut);
  console.out().flush();
  if (ended != nullptr) *ended = outcome;
  return outcome == LoginOutcome::kRosterFailed ? 1 : 0;
}

}  // namespace qingwu
