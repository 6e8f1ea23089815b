#include "commands/record_io.h"

#include <iomanip>

#include "commands/answers.h"

namespace qingwu {
namespace {

struct EntryStep {
  const char* prompt;
  void (*set)(Student&, std::string&&);
};

constexpr EntryStep kEntrySteps[] = {
    {"请输入姓名：", [](Student& r, std::string&& w) { r.setName(std::move(w)); }},
    {"请输入学号：", [](Student& r, std::string&& w) { r.setNumber(leadingDigits(w)); }},
    {"请输入性别：", [](Student& r, std::string&& w) { r.setSex(std::move(w)); }},
    {"请输入宿舍号：", [](Student& r, std::string&& w) { r.setDorm(leadingDigits(w)); }},
    {"请输入出生日期：", [](Student& r, std::string&& w) { r.setBirth(leadingDigits(w)); }},
};

}  // namespace

std::istream& operator>>(std::istream& in, Student& record) {
  std::ostream* console = in.tie();
  for (const EntryStep& step : kEntrySteps) {
    if (console != nullptr) *console << step.prompt;
    if (std::optional<std::string> word = readWord(in)) {
      step.set(record, std::move(*word));
    }
  }
  return in;
}

std::ostream& operator<<(std::ostream& out, const Student& record) {
  return out << std::left << std::setw(8) << record.name() << std::setw(15)
             << record.number() << std::setw(8) << record.sex()
             << std::setw(10) << record.dorm() << std::setw(10)
             << record.birth() << '\n';
}

}  // namespace qingwu
