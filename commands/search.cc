#include "commands/search.h"

#include "commands/answers.h"
#include "commands/edit_student.h"
#include "commands/guidance.h"
#include "commands/record_io.h"
#include "commands/table_lines.h"

namespace qingwu {
namespace {

// Returns true when the user deleted `record`, which is then freed.
bool askAbout(Session& session, SearchMode mode, Student* predecessor,
              Student& record) {
  if (mode == SearchMode::kDelete) {
    session.out() << "是否删除这条数据 0.是 1.否";
    hint(session.out(), session.guidance(), "（按 0 删除，按其他键保留）");
    if (readChoice(session.in()) != '0') return false;
    session.list().deleteAfter(predecessor);
    return true;
  }
  if (mode == SearchMode::kModify) {
    session.out() << "是否修该这条数据\t0.是\t\t1.否";
    hint(session.out(), session.guidance(), "（按 0 修改，按其他键跳过）");
    if (readChoice(session.in()) == '0') editStudent(session, record);
  }
  return false;
}

template <typename Matcher>
void listMatches(Session& session, SearchMode mode, const Matcher& matches) {
  std::ostream& out = session.out();
  writeSearchHeader(out);
  int matchCount = 0;
  Student* predecessor = session.list().head();
  while (Student* current = predecessor->next()) {
    if (matches(*current)) {
      writeRowPrefix(out, matchCount++);
      out << *current;
      if (askAbout(session, mode, predecessor, *current)) continue;
    }
    predecessor = current;
  }
  out << kSeparatorLine;
  if (matchCount == 0) out << "用点心叭，没有需要的数据\n";
}

}  // namespace

void searchByName(Session& session, SearchMode mode) {
  session.out() << "请输入要查找的姓名：";
  std::optional<std::string> key = readWord(session.in());
  listMatches(session, mode, [&key](const Student& record) {
    return key && record.name() == *key;
  });
}

void searchByNumber(Session& session, SearchMode mode) {
  session.out() << "请输入要查找的学号：";
  std::optional<std::string> word = readWord(session.in());
  std::optional<int32_t> key;
  if (word) key = leadingDigits(*word);
  listMatches(session, mode, [&key](const Student& record) {
    return key && record.number() == *key;
  });
}

DialogEnd search(Session& session, SearchMode mode) {
  std::optional<char> answer = '0';
  while (answer == '0') {
    session.out() << "选择查找方式：\t1.姓名\t 2.学号\t  0.返回";
    std::optional<char> method = readChoice(session.in());
    if (method == '1') {
      searchByName(session, mode);
    } else if (method == '2') {
      searchByNumber(session, mode);
    } else if (method == '0') {
      return DialogEnd::kLeftAlone;
    } else {
      session.out() << "选择错误！！！";
    }
    session.out() << "是否继续查找 0.继续 1.放弃  ";
    hint(session.out(), session.guidance(), "（按 0 继续查找，按其他键结束）");
    answer = readChoice(session.in());
  }
  return DialogEnd::kKept;
}

// Whichever way the search was left, what it deleted or changed is kept.
DialogEnd deleteStudent(Session& session) {
  search(session, SearchMode::kDelete);
  return DialogEnd::kKept;
}

DialogEnd modifyStudent(Session& session) {
  search(session, SearchMode::kModify);
  return DialogEnd::kKept;
}

}  // namespace qingwu
