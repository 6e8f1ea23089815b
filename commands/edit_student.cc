#include "commands/edit_student.h"

#include "commands/answers.h"
#include "commands/record_io.h"
#include "commands/table_lines.h"

namespace qingwu {
namespace {

struct FieldEdit {
  char choice;
  const char* prompt;
  void (*set)(Student&, std::string&&);
};

constexpr FieldEdit kFieldEdits[] = {
    {'1', "输入名字：", [](Student& r, std::string&& w) { r.setName(w); }},
    {'2', "输入学号：", [](Student& r, std::string&& w) { r.setNumber(leadingDigits(w)); }},
    {'3', "输入性别：", [](Student& r, std::string&& w) { r.setSex(w); }},
    {'4', "输入宿舍号：", [](Student& r, std::string&& w) { r.setDorm(leadingDigits(w)); }},
    {'5', "请输入出生日期：", [](Student& r, std::string&& w) { r.setBirth(leadingDigits(w)); }},
};

const FieldEdit* fieldFor(std::optional<char> choice) {
  for (const FieldEdit& edit : kFieldEdits) {
    if (choice == edit.choice) return &edit;
  }
  return nullptr;
}

}  // namespace

void editStudent(Session& session, Student& record) {
  std::istream& in = session.in();
  std::ostream& out = session.out();
  std::optional<char> answer = '0';
  while (answer == '0') {
    out << kSeparatorLine
        << "请选择修改选项   1.姓名 2.学号 3.性别 4.宿舍号 5.出生日期";
    const FieldEdit* edit = fieldFor(readChoice(in));
    out << kSeparatorLine;
    if (edit != nullptr) {
      out << edit->prompt;
      if (std::optional<std::string> word = readWord(in)) {
        edit->set(record, std::move(*word));
      }
    } else {
      out << "笨蛋，输错啦\n";
    }
    out << record << kSeparatorLine << "是否继续修改其他选项 0.继续 1.不了";
    answer = readChoice(in);
  }
}

}  // namespace qingwu
