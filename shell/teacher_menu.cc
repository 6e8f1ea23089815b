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
// command it runs (none for 0, which logs out), and how that command works
// on the roster: whether it changes it, or only views it (session.h).
struct MenuEntry {
  char key;
  const char* line;
  DialogEnd (*run)(Session&);
  RosterWork work = RosterWork::kViews;
};

constexpr MenuEntry kMenu[] = {
    {'1', "                            1.显示信息          \t\t\t \t\t \n", display},
    {'2', "                            2.添加信息          \t\t\t\t \t \n", add,
     RosterWork::kChanges},
    {'3', "                            3.查找信息          \t\t\t\t\t \n",
     [](Session& s) { return search(s, SearchMode::kView); }},
    {'4', "                            4.删除信息          \t\t\t\t     \n", deleteStudent,
     RosterWork::kChanges},
    {'5', "                            5.修改信息\t\t   \t\t\t\t \t\t \n", modifyStudent,
     RosterWork::kChanges},
    {'6', "                            6.保存信息          \t\t\t\t     \n", saveFile,
     RosterWork::kSaves},
    {'7', "                            7.插入信息          \t\t\t\t\t \n",
     [](Session& s) { return insert(s, InsertMode::kAskToClear); }, RosterWork::kReplaces},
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

void writeNotice(std::ostream& out, Session::Notice notice) {
  if (notice == Session::Notice::kWaitGivenUp) writeWaitGivenUp(out);
}

}  // namespace

bool teacherMenu(Console& console, RosterFile& roster, const Guidance& guidance) {
  Session::Notice notice = Session::Notice::kNone;
  for (;;) {
    console.clearScreen();
    writeNotice(console.out(), notice);
    notice = Session::Notice::kNone;
    showMenu(console.out());
    std::optional<char> choice = readChoice(console.in());
    // A teacher's roster is there from the first menu on, whatever is chosen.
    Session session(console, roster, {guidance.on, console.screenRows()});
    if (!session.createRosterIfMissing()) return false;
    console.clearScreen();
    if (!choice) return true;
    const MenuEntry* entry = entryFor(*choice);
    if (entry != nullptr && entry->run == nullptr) return true;  // 0: log out
    if (entry != nullptr) {
      if (session.run(entry->work, entry->run) == Session::Outcome::kRosterFailed) return false;
      notice = session.notice();
    } else {
      console.out() << "选择错误";
    }
  }
}

}  // namespace qingwu
