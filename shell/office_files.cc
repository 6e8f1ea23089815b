#include "shell/office_files.h"

#include <sys/stat.h>

#include "commands/answers.h"
#include "commands/console_waiter.h"
#include "files/file_name.h"
#include "shell/spreadsheet_tasks.h"

namespace qingwu {
namespace {

// The typed name without blanks around it (a slip of the keys far more
// often than a file's name), or nothing when the user went back (Enter
// alone, Ctrl-D, the end of the input).
std::optional<std::string> askFileName(Console& console, const std::string& prompt) {
  std::optional<std::string> name = console.readFileName(prompt);
  if (!name) return std::nullopt;
  const size_t first = name->find_first_not_of(" \t\r");
  // Blanks alone count as Enter alone. The import goes back on this empty string, while the export
  // takes its default name; nullopt leaves both.
  if (first == std::string::npos) return std::string();
  return name->substr(first, name->find_last_not_of(" \t\r") - first + 1);
}

void endWithPause(Console& console, const Guidance& guidance) {
  console.out().flush();
  pause(console.in(), console.out(), guidance);
}

// The pause right after a file name, whose line end the reading of the
// name took: the Enter that ends the pause is its one key.
void endWithPauseAfterTheName(Console& console, const Guidance& guidance) {
  hint(console.out(), guidance, kPauseHint);
  console.out().flush();
  console.in().get();
}

}  // namespace

void importFromMenu(Console& console, TerminalStreams& streams, const Guidance& guidance) {
  std::ostream& out = console.out();
  std::optional<std::string> name =
      askFileName(console, "请输入要导入的名单文件名（按 Tab 补全，直接按 Enter 返回）：");
  if (!name || name->empty()) return;
  const std::string path = console.pathOf(*name);
  out << "检查「" << *name << "」……\n";
  out.flush();
  // Read once: the records the dry run shows are those the import writes,
  // whatever happens to the file meanwhile.
  ImportedRecords list;
  ConsoleWaiter waiter(console);
  if (readClassList(streams, path, SpreadsheetText::Encoding::kGuess, true, &list) != 0 ||
      importClassList(streams, list, false, true, waiter) != 0) {
    out << "没有导入任何记录\n";
    endWithPauseAfterTheName(console, guidance);
    return;
  }
  out << "0.加在名册之后 1.取代名册中原有的记录 "
         "（按 0 或 1 导入，按其他键不导入）";
  std::optional<char> how = readChoice(console.in());
  if (how == '0' || how == '1') {
    out.flush();
    if (importClassList(streams, list, how == '1', false, waiter) != 0) out << "没有导入任何记录\n";
  } else {
    out << "没有导入任何记录\n";
  }
  endWithPause(console, guidance);
}

void exportFromMenu(Console& console, TerminalStreams& streams, const Guidance& guidance) {
  std::ostream& out = console.out();
  out << "导出为 0.Excel 表格（.xlsx） 1.CSV 文本（.csv）（按 0 或 1，按其他键返回）";
  std::optional<char> kind = readChoice(console.in());
  if (kind != '0' && kind != '1') return;
  const std::string ending = kind == '0' ? ".xlsx" : ".csv";
  const std::string prompt =
      "请输入导出的文件名（按 Tab 补全，直接按 Enter 用「名册" + ending + "」）：";
  std::optional<std::string> typed = askFileName(console, prompt);
  if (!typed) return;
  std::string name = typed->empty() ? "名册" + ending : *typed;
  if (!hasEnding(name, ending)) name += ending;
  const std::string path = console.pathOf(name);
  struct stat existing;
  if (::stat(path.c_str(), &existing) == 0) {
    out << "「" << name << "」已经存在，要覆盖它吗？0.覆盖 1.不覆盖（按 0 覆盖，按其他键返回）";
  } else {
    out << "把名册写到「" << name << "」吗？0.写入 1.不写（按 0 写入，按其他键返回）";
  }
  if (readChoice(console.in()) != '0') return;
  out.flush();
  exportSpreadsheet(streams, path);
  endWithPause(console, guidance);
}

}  // namespace qingwu
