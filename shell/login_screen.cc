#include "shell/login_screen.h"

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

bool teacherLogsIn(Console& console, const TeacherPassword& password) {
  console.out() << "请输入密码：";
  std::optional<std::string> typed;
  {
    EchoGuard hidden = console.hideTyping();
    typed = readWord(console.in());
  }
  return typed && password.matches(*typed);
}

}  // namespace

LoginOutcome loginScreen(Console& console, const TeacherPassword& password,
                         RosterFile& roster) {
  console.clearScreen();
  console.out() << kBanner << "请选择:";
  std::optional<char> choice = readChoice(console.in());
  if (!choice) return LoginOutcome::kQuit;
  switch (*choice) {
    case '0':
      console.out() << "请按任意键退出";
      return LoginOutcome::kQuit;
    case '1':
      if (teacherLogsIn(console, password)) teacherMenu(console, roster);
      break;
    case '2':
      studentLogin(console, roster);
      break;
    default:
      break;
  }
  return LoginOutcome::kShowAgain;
}

int runLoginLoop(Console& console, const TeacherPassword& password,
                 RosterFile& roster) {
  while (loginScreen(console, password, roster) == LoginOutcome::kShowAgain) {
  }
  console.out().flush();
  return 0;
}

}  // namespace qingwu
