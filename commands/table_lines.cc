#include "commands/table_lines.h"

#include "commands/row_format.h"

namespace qingwu {
namespace {

constexpr const char* kHeadings[] = {"·序号·",   " ·姓名·",    " ·学号·",
                                     "·性别·",   "·宿舍号·", "·出生日期·"};

void writeHeadings(std::ostream& out, const size_t (&widths)[6]) {
  char line[128];  // six headings of 12 bytes at most, in fields of 15 at most
  char* end = line;
  for (int i = 0; i < 6; ++i) end = formatPadded(end, kHeadings[i], widths[i]);
  *end++ = '\n';
  out.write(line, end - line);
}

}  // namespace

void writeTableHeader(std::ostream& out) {
  writeHeadings(out, {5, 8, 8, 8, 8, 8});
}

void writeSearchHeader(std::ostream& out) {
  writeHeadings(out, {5, 8, 15, 8, 10, 10});
}

void writeRowPrefix(std::ostream& out, int number) {
  char prefix[kLongestRowPrefix];
  out.write(prefix, formatRowPrefix(prefix, number) - prefix);
}

void writeTable(std::ostream& out, const StudentList& list) {
  constexpr size_t kBlockSize = 1 << 18;
  writeTableHeader(out);
  std::string block(kBlockSize + 4096, '\0');
  size_t used = 0;
  int number = 1;
  for (const Student* record = list.first(); record != nullptr; record = record->next()) {
    const size_t longest = kLongestRowPrefix + longestRow(*record);
    if (block.size() < used + longest) block.resize(used + longest);
    char* end = formatRow(formatRowPrefix(block.data() + used, number++), *record);
    used = static_cast<size_t>(end - block.data());
    if (used >= kBlockSize) {
      out.write(block.data(), static_cast<std::streamsize>(used));
      used = 0;
    }
  }
  out.write(block.data(), static_cast<std::streamsize>(used));
}

}  // namespace qingwu
