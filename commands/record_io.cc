#include "commands/record_io.h"

#include "commands/answers.h"
#include "commands/row_format.h"

namespace qingwu {
namespace {

struct EntryStep {
  const char* prompt;
  void (*set)(Student&, std::string&&);
};

constexpr EntryStep kEntrySteps[] = {
    {"请输入姓名：", [](Student& r, std::string&& w) { r.setName(w); }},
    {"请输入学号：", [](Student& r, std::string&& w) { r.setNumber(leadingDigits(w)); }},
    {"请输入性别：", [](Student& r, std::string&& w) { r.setSex(w); }},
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
  out.setf(std::ios::left, std::ios::adjustfield);
  std::string row(longestRow(record), '\0');
  row.resize(static_cast<size_t>(formatRow(row.data(), record) - row.data()));
  return out.write(row.data(), static_cast<std::streamsize>(row.size()));
}

}  // namespace qingwu
