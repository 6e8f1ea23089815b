#include "commands/table_lines.h"

#include "commands/field_prompts.h"
#include "commands/row_format.h"

namespace qingwu {
namespace {

constexpr const char* kRowNumberHeading = "·序号·";
constexpr size_t kRowNumberWidth = 5;
// The roster table puts every field's heading in a column of its own width;
// the search results table in the widths of the record row below it.
constexpr size_t kTableHeadingWidth = 8;

enum class HeadingWidths { kTable, kRecordRow };

void writeHeadings(std::ostream& out, HeadingWidths widths) {
  char line[128];  // six headings of 12 bytes at most, in fields of 15 at most
  char* end = formatPadded(line, kRowNumberHeading, kRowNumberWidth);
  for (const FieldPrompts& prompts : kFieldPrompts) {
    end = formatPadded(end, prompts.heading,
                       widths == HeadingWidths::kTable ? kTableHeadingWidth : prompts.width);
  }
  *end++ = '\n';
  out.write(line, end - line);
}

}  // namespace

void writeTableHeader(std::ostream& out) { writeHeadings(out, HeadingWidths::kTable); }

void writeSearchHeader(std::ostream& out) { writeHeadings(out, HeadingWidths::kRecordRow); }

void writeRowPrefix(std::ostream& out, int number) {
  char prefix[kLongestRowPrefix];
  out.write(prefix, formatRowPrefix(prefix, number) - prefix);
}

void writeTable(std::ostream& out, const StudentList& list) {
  constexpr size_t kTableBlock = 1 << 18;
  writeTableHeader(out);
  std::string block(kTableBlock + 4096, '\0');
  size_t used = 0;
  int number = 1;
  for (const Student* record = list.first(); record != nullptr; record = record->next()) {
    const size_t longest = longestTableRow(*record);
    if (block.size() < used + longest) block.resize(used + longest);
    char* end = formatTableRow(block.data() + used, number++, *record);
    used = static_cast<size_t>(end - block.data());
    if (used >= kTableBlock) {
      out.write(block.data(), static_cast<std::streamsize>(used));
      used = 0;
    }
  }
  out.write(block.data(), static_cast<std::streamsize>(used));
}

}  // namespace qingwu
