#include "shell/teacher_menu.h"

#include <sys/stat.h>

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

// The office's files (office_files.h), after 7 in the guided menu.
struct OfficeEntry {
  char key;
  const char* line;
  void (*run)(Console&, TerminalStreams&, const Guidance&);
};

constexpr OfficeEntry kOfficeMenu[] = {
    {'8', "                            8.导入名单          \n", importFromMenu},
    {'9', "                            9.导出名单          \n", exportFromMenu},
};

void showMenu(std::ostream& out, bool withOffice) {
  out << kMenuTop;
  for (const MenuEntry& entry : kMenu) {
    if (entry.key == '0' && withOffice) {
      for (const OfficeEntry& office : kOfficeMenu) out << office.line;
    }
    out << entry.line;
  }
  out << kMenuBottom;
}

const OfficeEntry* officeEntryFor(char key) {
  for (const OfficeEntry& entry : kOfficeMenu) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

// A roster of no bytes holds no record: where a class list comes in.
bool rosterIsEmpty(const RosterFile& roster) {
  struct stat info;
  return ::stat(roster.path().c_str(), &info) != 0 || info.st_size == 0;
}

const MenuEntry* entryFor(char key) {
  for (const MenuEntry& entry : kMenu) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

void writeNotice(std::ostream& out, Session::Notice notice) {
  if (notice == Session::Notice::kWaitGivenUp) writeWaitGivenUp(out);
  if (notice == Session::Notice::kIdleReleased) writeIdleReleased(out);
}

}  // namespace

bool teacherMenu(Console& console, RosterFile& roster, const Guided& guided) {
  const Guidance& guidance = guided.guidance;
  const bool withOffice = guidance.on && guided.office != nullptr;
  Session::Notice notice = Session::Notice::kNone;
  for (;;) {
    console.clearScreen();
    writeNotice(console.out(), notice);
    notice = Session::Notice::kNone;
    showMenu(console.out(), withOffice);
    if (withOffice && rosterIsEmpty(roster)) {
      console.out() << "名册里还没有记录：按 8 导入班级名单（Excel 表格或 CSV 文件）\n";
    }
    std::optional<char> choice = readChoice(console.in());
    const OfficeEntry* file = choice && withOffice ? officeEntryFor(*choice) : nullptr;
    const MenuEntry* entry = choice && file == nullptr ? entryFor(*choice) : nullptr;
    // A teacher's roster is there from the first menu on, whatever is chosen:
    // a command's session makes it as it takes the roster, with the path
    // resolved once for the command; anything else makes it here.
    Session session(console, roster, {guidance.on, console.screenRows()});
    const bool command = entry != nullptr && entry->run != nullptr;
    if (!command && !session.createRosterIfMissing()) return false;
    console.clearScreen();
    if (!choice) return true;
    if (file != nullptr) {
      file->run(console, *guided.office, {guidance.on, console.screenRows()});
      continue;
    }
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
