#include "commands/table_lines.h"

#include <iomanip>

namespace qingwu {
namespace {

constexpr const char* kHeadings[] = {"·序号·",   " ·姓名·",    " ·学号·",
                                     "·性别·",   "·宿舍号·", "·出生日期·"};

void writeHeadings(std::ostream& out, const int (&widths)[6]) {
  out << std::left;
  for (int i = 0; i < 6; ++i) out << std::setw(widths[i]) << kHeadings[i];
  out << '\n';
}

}  // namespace

void writeTableHeader(std::ostream& out) {
  writeHeadings(out, {5, 8, 8, 8, 8, 8});
}

void writeSearchHeader(std::ostream& out) {
  writeHeadings(out, {5, 8, 15, 8, 10, 10});
}

void writeRowPrefix(std::ostream& out, int number) {
  out << std::left << std::setw(3) << " " << std::setw(3) << number << "    ";
}

}  // namespace qingwu
