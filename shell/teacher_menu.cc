#include "shell/teacher_menu.h"

#include "commands/add_insert.h"
#include "commands/answers.h"
#include "commands/display.h"
#include "commands/guidance.h"
#include "commands/roster_messages.h"
#include "commands/save_file.h"
#include "commands/search.h"
#include "commands/session.h"

namespace qingwu {
namespace {

constexpr const char* kMenuTop =
    "  ★★★★★所有苦难与背负的尽头都是行云流水般的此世光阴★★★★★  \n"
    "                    ▁▁▁▁▁▁▁▁▁▁▁▁▁▁▁▁\t\t\t\t \n";
constexpr const char* kMenuBottom =
    "                    ▔▔▔▔▔▔▔▔▔▔▔▔▔▔▔▔\t\t\t\t \n"
    " ★★★★★★★★★★★★★★★★★★★★★★★★★★★★★★★★★ \n";

// A line of the menu: the key that chooses it, the line as it is shown, the
// command it runs (none for 0, which logs out), and whether that command
// changes the roster.
struct MenuEntry {
  char key;
  const char* line;
  void (*run)(Session&);
  bool changes = false;
};

constexpr MenuEntry kMenu[] = {
    {'1', "                            1.显示信息          \t\t\t \t\t \n",
     [](Session& s) { display(s, DisplayMode::kLoadFirst); }},
    {'2', "                            2.添加信息          \t\t\t\t \t \n", add, true},
    {'3', "                            3.查找信息          \t\t\t\t\t \n",
     [](Session& s) { search(s, SearchMode::kView); }},
    {'4', "                            4.删除信息          \t\t\t\t     \n", deleteStudent, true},
    {'5', "                            5.修改信息\t\t   \t\t\t\t \t\t \n", modifyStudent, true},
    {'6', "                            6.保存信息          \t\t\t\t     \n", saveFile},
    {'7', "                            7.插入信息          \t\t\t\t\t \n",
     [](Session& s) { insert(s, InsertMode::kAskToClear); }, true},
    {'0', "                            0.退出登陆          \t\t\t\t \t \n", nullptr},
};

void showMenu(std::ostream& out) {
  out << kMenuTop;
  for (const MenuEntry& entry : kMenu) out << entry.line;
  out << kMenuBottom;
}

const MenuEntry* entryFor(char key) {
  for (const MenuEntry& entry : kMenu) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

// A command that would change a roster the user cannot save says so before
// its first question, instead of after the typing.
void runCommand(Session& session, const MenuEntry& entry) {
  if (entry.changes && !session.rosterWritable()) {
    writeRosterReadOnly(session.out());
    pause(session.in(), session.out(), session.guidance());
    return;
  }
  entry.run(session);
  session.finish();
}

}  // namespace

bool teacherMenu(Console& console, RosterFile& roster, const Guidance& guidance) {
  for (;;) {
    console.clearScreen();
    showMenu(console.out());
    Session session(console, roster, {guidance.on, console.screenRows()});
    if (session.stopped()) return false;
    std::optional<char> choice = readChoice(console.in());
    console.clearScreen();
    if (!choice) return true;
    const MenuEntry* entry = entryFor(*choice);
    if (entry != nullptr && entry->run == nullptr) return true;  // 0: log out
    if (entry != nullptr) {
      if (session.lockRoster()) runCommand(session, *entry);
      if (session.outcome() == Session::Outcome::kRosterFailed) return false;
    } else {
      console.out() << "选择错误";
    }
  }
}

}  // namespace qingwu
