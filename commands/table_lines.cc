#include "commands/table_lines.h"

#include "commands/padded_field.h"

namespace qingwu {
namespace {

constexpr const char* kHeadings[] = {"·序号·",   " ·姓名·",    " ·学号·",
                                     "·性别·",   "·宿舍号·", "·出生日期·"};

void writeHeadings(std::ostream& out, const int (&widths)[6]) {
  for (int i = 0; i < 6; ++i) writePadded(out, kHeadings[i], widths[i]);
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
  writePadded(out, " ", 3);
  writePadded(out, number, 3);
  out << "    ";
}

}  // namespace qingwu
