#include "commands/search.h"

#include <string>
#include <string_view>
#include <vector>

#include "charset/gbk_character.h"
#include "commands/answers.h"
#include "commands/edit_student.h"
#include "commands/guidance.h"
#include "commands/record_io.h"
#include "commands/table_lines.h"
#include "commands/table_pager.h"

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

// Whether the GBK text `whole` holds `part`, starting at a character.
bool holdsGbk(std::string_view whole, std::string_view part) {
  for (size_t at = 0; at + part.size() <= whole.size();) {
    if (whole.compare(at, part.size(), part) == 0) return true;
    at += gbkCharacterAt(whole, at);
  }
  return false;
}

// What a search looked for: guided, a part of a name or of a number, and
// the words when nothing holds it.
struct Sought {
  const char* field;  // "姓名" or "学号"
  std::string key;
};

void sayNothingHolds(std::ostream& out, const Sought& sought) {
  out << "没有" << sought.field << "含「" << sought.key << "」的学生\n";
}

// Guided viewing: the matches by their rows, in pages when they are more
// than the screen holds.
template <typename Matcher>
void listViewedMatches(Session& session, const Matcher& matches, const Sought& sought) {
  std::vector<NumberedRecord> found;
  int row = 0;
  for (const Student* record = session.list().first(); record != nullptr;
       record = record->next()) {
    ++row;
    if (matches(*record)) found.push_back({row, record});
  }
  std::ostream& out = session.out();
  if (needsPages(session.guidance(), found.size())) {
    showSearchPages(session.console(), found, session.guidance());
  } else {
    writeSearchHeader(out);
    for (const NumberedRecord& match : found) {
      writeRowPrefix(out, match.number);
      out << *match.record;
    }
  }
  out << kSeparatorLine;
  if (found.empty()) sayNothingHolds(out, sought);
}

// Lists the matches numbered from 0; guided, by their rows in the roster.
template <typename Matcher>
void listMatches(Session& session, SearchMode mode, const Matcher& matches,
                 const Sought& sought) {
  std::ostream& out = session.out();
  const bool guided = session.guidance().on;
  if (guided && mode == SearchMode::kView) {
    listViewedMatches(session, matches, sought);
    return;
  }
  writeSearchHeader(out);
  int matchCount = 0;
  int row = 0;
  Student* predecessor = session.list().head();
  while (Student* current = predecessor->next()) {
    ++row;
    if (matches(*current)) {
      writeRowPrefix(out, guided ? row : matchCount);
      ++matchCount;
      out << *current;
      if (askAbout(session, mode, predecessor, *current)) {
        --row;  // the next record stands at this row now
        continue;
      }
    }
    predecessor = current;
  }
  out << kSeparatorLine;
  if (matchCount != 0) return;
  if (guided) {
    sayNothingHolds(out, sought);
  } else {
    out << "用点心叭，没有需要的数据\n";
  }
}

}  // namespace

void searchByName(Session& session, SearchMode mode) {
  session.out() << "请输入要查找的姓名：";
  std::optional<std::string> key = readWord(session.in());
  const bool guided = session.guidance().on;
  listMatches(
      session, mode,
      [&key, guided](const Student& record) {
        return key && (guided ? holdsGbk(record.name(), *key) : record.name() == *key);
      },
      {"姓名", key.value_or("")});
}

void searchByNumber(Session& session, SearchMode mode) {
  session.out() << "请输入要查找的学号：";
  std::optional<std::string> word = readWord(session.in());
  std::optional<int32_t> key;
  if (word) key = leadingDigits(*word);
  const bool guided = session.guidance().on;
  listMatches(
      session, mode,
      [&](const Student& record) {
        if (guided) return word && std::to_string(record.number()).find(*word) != std::string::npos;
        return key && record.number() == *key;
      },
      {"学号", word.value_or("")});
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
