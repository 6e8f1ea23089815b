/*
 * Reads guided answers in loops that end only with an acceptable value or the end of input.
 * readAnswerLine() supplies the text, and readValue() or positionOf() judges it; a refusal is
 * explained and the question asked again. readCheckedRecord() chains the five fields and a
 * confirmation, and touches the caller's record only once the user has answered 0.
 */
#include "commands/checked_answers.h"

#include <cctype>

#include "commands/answers.h"
#include "commands/field_prompts.h"

namespace qingwu {
namespace {

constexpr const char* kAskAgain = "，请重新输入\n";

// A position is a whole number of ASCII digits, as many as typed.
std::optional<int64_t> positionOf(const std::string& answer) {
  int64_t position = 0;
  for (char c : answer) {
    // A sign or a blank is refused as well, even after the digits: "12 " is no position.
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    // From 2^40 on, further digits are still checked but no longer added, so a very long answer
    // cannot overflow and still counts as a huge row.
    if (position < (int64_t{1} << 40)) position = position * 10 + (c - '0');
  }
  return answer.empty() ? std::nullopt : std::optional<int64_t>(position);
}

}  // namespace

std::optional<std::string> readAnswerLine(std::istream& in) {
  // Enter alone is skipped along with the blanks, so an answer that is returned has at least one
  // character.
  if (!(in >> std::ws) || in.peek() == std::char_traits<char>::eof()) return std::nullopt;
  std::string line;
  for (int c; (c = in.peek()) != std::char_traits<char>::eof() && c != '\n';) {
    line += static_cast<char>(in.get());
  }
  // A last line without a line end makes peek() set eofbit. It is cleared so that this answer
  // counts as usual and the next read meets the end itself.
  in.clear(in.rdstate() & ~std::ios::eofbit);
  return line;
}

bool readCheckedValue(std::istream& in, std::ostream& out, Field field, const char* prompt,
                      std::string* text, int32_t* number) {
  for (;;) {
    out << prompt;
    std::optional<std::string> answer = readAnswerLine(in);
    if (!answer) return false;
    const ValueFault fault = readValue(field, *answer, InnerBlanks::kRefused, text, number);
    if (fault == ValueFault::kNone) return true;
    out << promptsOf(field).editorChoice << describeFault(fault, *answer) << kAskAgain;
  }
}

bool readCheckedRecord(std::istream& in, std::ostream& out, Student* record) {
  for (;;) {
    // Declared inside the loop, so a record that is typed again starts from nothing.
    std::string texts[kFieldCount];
    int32_t numbers[kFieldCount] = {};
    for (const FieldInfo& info : kFields) {
      const auto at = static_cast<size_t>(info.field);
      if (!readCheckedValue(in, out, info.field, promptsOf(info.field).entryPrompt, &texts[at],
                            &numbers[at])) {
        return false;
      }
    }
    auto text = [&texts](Field field) { return texts[static_cast<size_t>(field)]; };
    auto number = [&numbers](Field field) { return numbers[static_cast<size_t>(field)]; };
    Student typed(text(Field::kName), number(Field::kNumber), text(Field::kSex),
                  number(Field::kDorm), number(Field::kBirth));
    // The values are read back from the built Student, so the user confirms what will be stored
    // rather than what was typed.
    out << "这条记录将保存为：姓名：" << typed.name() << " 学号：" << typed.number()
        << " 性别：" << typed.sex() << " 宿舍号：" << typed.dorm() << " 出生日期："
        << typed.birth() << "\n保存这条记录吗？0.保存 1.重新输入（按 0 保存，按其他键重新输入）";
    std::optional<char> keep = readChoice(in);
    if (!keep) return false;
    if (*keep == '0') {
      *record = std::move(typed);
      return true;
    }
    out << '\n';
  }
}

std::optional<int64_t> readCheckedPosition(std::istream& in, std::ostream& out, int64_t count) {
  for (;;) {
    out << "请选择插入位置：（输入 1 到 " << count + 1 << " 的行号）";
    std::optional<std::string> answer = readAnswerLine(in);
    if (!answer) return std::nullopt;
    std::optional<int64_t> position = positionOf(*answer);
    if (!position) {
      out << "行号「" << *answer << "」不是正整数" << kAskAgain;
    } else if (*position == 0) {
      out << "行号从 1 开始" << kAskAgain;
    } else if (*position > count + 1) {
      // The answer is echoed as typed, because positionOf() may have stopped adding digits. With 3
      // records, 4 is accepted as it stands, while 9 brings this notice and gives 4.
      out << "名册只有" << count << "条记录，第" << *answer << "行在最后之后：这条记录放在最后（第"
          << count + 1 << "行）\n";
      return count + 1;
    } else {
      return position;
    }
  }
}

}  // namespace qingwu
