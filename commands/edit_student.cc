/*
 * Runs the editing loop for one record: choose a field, read its value, set it, show the record,
 * ask whether to go on. With guidance on, the value is asked for until readCheckedValue() accepts
 * it; otherwise one word is taken. Both ways change the record through the list's set(), not
 * directly. Session::keep() is not called here.
 */
#include "commands/edit_student.h"

#include "commands/answers.h"
#include "commands/checked_answers.h"
#include "commands/field_prompts.h"
#include "commands/guidance.h"
#include "commands/record_io.h"
#include "commands/table_lines.h"

namespace qingwu {
namespace {

// "请选择修改选项   1.姓名 2.学号 3.性别 4.宿舍号 5.出生日期"
std::string editorQuestion() {
  std::string question = "请选择修改选项  ";
  // The digit offered is the index plus one, which fieldFor() undoes. The order of kFieldPrompts
  // must also match the values of Field, since promptsOf() indexes by them.
  for (size_t at = 0; at < kFieldCount; ++at) {
    question += ' ';
    question += static_cast<char>('1' + at);
    question += '.';
    question += kFieldPrompts[at].editorChoice;
  }
  return question;
}

// The field editor offers the fields as 1 to 5, in their order.
const FieldPrompts* fieldFor(std::optional<char> choice) {
  // With five fields, '1' to '5' are accepted, and '3' gives entry 2, the sex. The end of input
  // gives null like a wrong key.
  if (!choice || *choice < '1' || *choice >= static_cast<char>('1' + kFieldCount)) {
    return nullptr;
  }
  return &kFieldPrompts[static_cast<size_t>(*choice - '1')];
}

// Guided: the new value is asked for until it is one of the field.
void changeChecked(Session& session, Student& record, Field field) {
  std::string text;
  int32_t number = 0;
  if (!readCheckedValue(session.in(), session.out(), field, promptsOf(field).editorPrompt, &text,
                        &number)) {
    // The input has ended: the field keeps its value, and the next readChoice() in editStudent()
    // ends the loop.
    return;
  }
  if (infoOf(field).kind == FieldKind::kText) {
    session.list().set(&record, field, text);
  } else {
    session.list().set(&record, field, number);
  }
}

}  // namespace

void editStudent(Session& session, Student& record) {
  std::istream& in = session.in();
  std::ostream& out = session.out();
  std::optional<char> answer = '0';
  while (answer == '0') {
    out << kSeparatorLine << editorQuestion();
    const FieldPrompts* edit = fieldFor(readChoice(in));
    out << kSeparatorLine;
    if (edit != nullptr && session.guidance().on) {
      changeChecked(session, record, edit->field);
    } else if (edit != nullptr) {
      out << edit->editorPrompt;
      if (std::optional<std::string> word = readWord(in)) {
        if (infoOf(edit->field).kind == FieldKind::kText) {
          session.list().set(&record, edit->field, typedText(std::move(*word)));
        } else {
          session.list().set(&record, edit->field, leadingDigits(*word));
        }
      }
    } else {
      out << "笨蛋，输错啦\n";
    }
    out << record << kSeparatorLine << "是否继续修改其他选项 0.继续 1.不了";
    hint(out, session.guidance(), "（按 0 继续修改，按其他键结束）");
    // At the end of input the answer is empty, which does not equal '0', so the loop stops.
    answer = readChoice(in);
  }
}

}  // namespace qingwu
