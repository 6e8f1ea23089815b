#include "commands/add_insert.h"

#include "commands/answers.h"
#include "commands/checked_answers.h"
#include "commands/display.h"
#include "commands/guidance.h"
#include "commands/record_io.h"
#include "commands/table_lines.h"

namespace qingwu {
namespace {

int64_t countOf(const StudentList& list) {
  int64_t count = 0;
  for (const Student* record = list.first(); record != nullptr; record = record->next()) ++count;
  return count;
}

// The node after which a record goes to stand at row `position`. A position
// outside 1 to the number of records gives the last node.
Student* nodeBeforeRow(StudentList& list, int64_t position) {
  Student* current = list.head();
  int64_t count = 0;
  while (current->next() != nullptr) {
    if (++count == position) break;
    current = current->next();
  }
  return current;
}

// False when the list could not be kept.
bool placeAtChosenRow(Session& session, Student&& record) {
  if (!showAndKeep(session)) return false;
  session.out() << kHyphenLine;
  StudentList& list = session.list();
  int64_t position = 0;
  if (session.guidance().on) {
    std::optional<int64_t> row = readCheckedPosition(session.in(), session.out(), countOf(list));
    if (row) position = *row;
  } else {
    session.out() << "请选择插入位置：";
    std::optional<char> answer = readChoice(session.in());
    position = answer ? *answer - '0' : 0;
  }
  list.linkAfter(nodeBeforeRow(list, position), std::move(record));
  return showAndKeep(session);
}

}  // namespace

DialogEnd add(Session& session) { return insert(session, InsertMode::kAtChosenRow); }

DialogEnd insert(Session& session, InsertMode mode) {
  std::istream& in = session.in();
  std::ostream& out = session.out();
  std::optional<char> answer = '0';
  if (mode == InsertMode::kAskToClear) {
    // The question fills most of 80 columns: its hint stands on the line above.
    hint(out, session.guidance(), "（按 0 清空后输入新记录，按 1 在原有记录前增加，按其他键返回）\n");
    out << "是否清空原来数据 0.是的\t1.否，增加信息\t\t3.返回 ";
    answer = readChoice(in);
    if (answer == '1') {
      if (!session.keepStoredRecords()) return DialogEnd::kLeftAlone;
      return insert(session, InsertMode::kInFront);
    }
    if (answer != '0') return DialogEnd::kLeftAlone;
    session.startFromNoRecords();
  }
  for (int counter = 1; answer == '0'; ++counter) {
    out << counter << '\n';
    Student record;
    // Input that ends inside the entry leaves a half-typed record: it is
    // dropped, and the records finished before it are saved.
    if (session.guidance().on ? !readCheckedRecord(in, out, &record) : !(in >> record)) break;
    if (mode == InsertMode::kAtChosenRow) {
      if (!placeAtChosenRow(session, std::move(record))) return DialogEnd::kLeftAlone;
    } else {
      session.list().linkAfter(session.list().head(), std::move(record));
    }
    out << "请问是要继续么？（0.是\t\t1.否） ";
    hint(out, session.guidance(), "（按 0 再输入一条，按其他键结束）");
    out << '\n';
    answer = readChoice(in);
    out << kHyphenLine;
  }
  return DialogEnd::kKept;
}

}  // namespace qingwu
