#include "shell/teacher_menu.h"

#include "commands/add_insert.h"
#include "commands/answers.h"
#include "commands/display.h"
#include "commands/save_file.h"
#include "commands/search.h"
#include "commands/session.h"

namespace qingwu {
namespace {

constexpr const char* kMenu =
    "  ★★★★★所有苦难与背负的尽头都是行云流水般的此世光阴★★★★★  \n"
    "                    ▁▁▁▁▁▁▁▁▁▁▁▁▁▁▁▁\t\t\t\t \n"
    "                            1.显示信息          \t\t\t \t\t \n"
    "                            2.添加信息          \t\t\t\t \t \n"
    "                            3.查找信息          \t\t\t\t\t \n"
    "                            4.删除信息          \t\t\t\t     \n"
    "                            5.修改信息\t\t   \t\t\t\t \t\t \n"
    "                            6.保存信息          \t\t\t\t     \n"
    "                            7.插入信息          \t\t\t\t\t \n"
    "                            0.退出登陆          \t\t\t\t \t \n"
    "                    ▔▔▔▔▔▔▔▔▔▔▔▔▔▔▔▔\t\t\t\t \n"
    " ★★★★★★★★★★★★★★★★★★★★★★★★★★★★★★★★★ \n";

struct MenuCommand {
  char choice;
  void (*run)(Session&);
};

constexpr MenuCommand kCommands[] = {
    {'1', [](Session& s) { display(s, 1); }},
    {'2', add},
    {'3', [](Session& s) { search(s, kViewMode); }},
    {'4', deleteStudent},
    {'5', modifyStudent},
    {'6', saveFile},
    {'7', [](Session& s) { insert(s, 1); }},
};

}  // namespace

bool teacherMenu(Console& console, RosterFile& roster) {
  for (;;) {
    console.clearScreen();
    console.out() << kMenu;
    Session session(console, roster);
    if (session.failed()) return false;
    std::optional<char> choice = readChoice(console.in());
    console.clearScreen();
    if (!choice || *choice == '0') return true;
    const MenuCommand* command = nullptr;
    for (const MenuCommand& candidate : kCommands) {
      if (candidate.choice == *choice) command = &candidate;
    }
    if (command != nullptr) {
      if (session.lockRoster()) command->run(session);
      if (session.failed()) return false;
    } else {
      console.out() << "选择错误";
    }
  }
}

}  // namespace qingwu
