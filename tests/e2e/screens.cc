/*
 * Builds the text the program is expected to print, from single table rows up to whole screens.
 * Small pieces are joined into larger ones: the banner makes the login screen, the menu makes a
 * menu pass, and teacherLogin chains both. Typed keys are not part of these strings, so a prompt
 * is followed directly by the next output. waitLineFor is the exception to fixed text, as it reads
 * the lock file and the clock when called.
 */
#include "e2e/screens.h"

#include <ctime>
#include <fstream>
#include <sstream>

namespace qingwu::test {

std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

namespace {

std::string blanks(int n) { return std::string(n, ' '); }
std::string tabs(int n) { return std::string(n, '\t'); }

// In GBK a Chinese character takes two bytes, so each choice row fills the same 18 bytes between
// its stars as the empty row: 4 + 10 + 4 for the first two, 4 + 4 + 3 + 2 + 5 for the last.
std::string banner() {
  const std::string frame = tabs(2) + repeat("▇", 11) + "\n";
  const std::string empty = tabs(2) + "★" + blanks(18) + "★\n";
  return tabs(2) + " ☆青梧簿☆\n" + frame + empty +
         tabs(2) + "★" + blanks(4) + "1.教师登录" + blanks(4) + "★\n" +
         tabs(2) + "★" + blanks(4) + "2.学生登录" + blanks(4) + "★\n" +
         tabs(2) + "★" + blanks(4) + "0.退" + blanks(3) + "出" + blanks(5) + "★\n" +
         empty + frame;
}

// The tail is invisible on screen but counts in a comparison, so its exact mix of tabs and blanks
// matters.
std::string menuItem(const std::string& label, const std::string& tail) {
  return blanks(28) + label + tail + "\n";
}

std::string menu() {
  const std::string pad = blanks(10);
  return blanks(2) + repeat("★", 5) + "所有苦难与背负的尽头都是行云流水般的此世光阴" +
         repeat("★", 5) + blanks(2) + "\n" +
         blanks(20) + repeat("▁", 16) + tabs(4) + " \n" +
         menuItem("1.显示信息", pad + tabs(3) + " " + tabs(2) + " ") +
         menuItem("2.添加信息", pad + tabs(4) + " " + tabs(1) + " ") +
         menuItem("3.查找信息", pad + tabs(5) + " ") +
         menuItem("4.删除信息", pad + tabs(4) + blanks(5)) +
         menuItem("5.修改信息", tabs(2) + blanks(3) + tabs(4) + " " + tabs(2) + " ") +
         menuItem("6.保存信息", pad + tabs(4) + blanks(5)) +
         menuItem("7.插入信息", pad + tabs(5) + " ") +
         menuItem("0.退出登陆", pad + tabs(4) + " " + tabs(1) + " ") +
         blanks(20) + repeat("▔", 16) + tabs(4) + " \n" +
         " " + repeat("★", 33) + " \n";
}

}  // namespace

std::string loginScreen() { return kClear + banner() + "请选择:"; }

std::string menuScreen() { return kClear + menu(); }

std::string menuPass() { return menuScreen() + kClear; }

std::string teacherLogin() { return loginScreen() + "请输入密码：" + menuPass(); }

std::string quitByZero() { return loginScreen() + "请按任意键退出"; }

std::string padded(const std::string& text, int width) {
  // Width counts bytes, not characters. The size test comes first because the unsigned subtraction
  // would wrap around for a longer text.
  return text + std::string(text.size() < static_cast<size_t>(width) ? width - text.size() : 0, ' ');
}

std::string recordRow(const std::string& name, int number, const std::string& sex,
                      int dorm, int birth) {
  return padded(name, 8) + padded(std::to_string(number), 15) + padded(sex, 8) +
         padded(std::to_string(dorm), 10) + padded(std::to_string(birth), 10) + "\n";
}

std::string tableHeader() {
  return "·序号·" " ·姓名·" " ·学号·" "·性别·" "·宿舍号·" "·出生日期·" "\n";
}

std::string searchHeader() {
  // This heading is already longer than 5 bytes and stays whole, whereas the student-number
  // heading is filled up to 15.
  return padded("·序号·", 5) + padded(" ·姓名·", 8) + padded(" ·学号·", 15) +
         padded("·性别·", 8) + padded("·宿舍号·", 10) + padded("·出生日期·", 10) + "\n";
}

std::string numberedRow(int number, const std::string& row) {
  // For numbers up to 999 the row starts after 10 bytes: 3 blanks, 3 for the number, 4 blanks.
  return "   " + padded(std::to_string(number), 3) + "    " + row;
}

std::string entryPrompts() {
  return "请输入姓名：请输入学号：请输入性别：请输入宿舍号：请输入出生日期：";
}

std::string waitLineFor(const std::string& directory, bool canGiveUp) {
  std::ifstream lock(directory + "/.Student.txt.lock");
  std::string line;
  std::getline(lock, line);
  std::istringstream words(line);
  std::string name, pid, terminal, date, time;
  // The words are split at white space; the pid is read only to reach the terminal behind it.
  words >> name >> pid >> terminal >> date >> time;
  char today[16];
  const std::time_t now = std::time(nullptr);
  std::strftime(today, sizeof today, "%Y-%m-%d", std::localtime(&now));
  // A time of 09:30:15 is shown as 09:30, with the date in front unless it is today's.
  const std::string since = (date == today ? "" : date + " ") + time.substr(0, 5) + " 起";
  // A lone hyphen stands for no terminal, and then only the time is shown.
  const std::string where = terminal == "-" ? since : "终端 " + terminal + "，" + since;
  return "名册正被 " + name + " 使用（" + where + "），请稍候" +
         (canGiveUp ? "（按 Enter 放弃）……\n" : "……\n");
}

}  // namespace qingwu::test
