#include "commands/table_pager.h"

#include <cctype>
#include <limits>
#include <string>
#include <vector>

#include "commands/answers.h"
#include "commands/record_io.h"
#include "commands/table_lines.h"

namespace qingwu {
namespace {

// The first record of every page, in order.
std::vector<const Student*> pageStarts(const StudentList& list, int perPage) {
  std::vector<const Student*> starts;
  int row = 0;
  for (const Student* record = list.first(); record != nullptr; record = record->next()) {
    if (row++ % perPage == 0) starts.push_back(record);
  }
  return starts;
}

void writePage(std::ostream& out, const Student* record, int firstNumber, int perPage) {
  writeTableHeader(out);
  for (int row = 0; row < perPage && record != nullptr; ++row, record = record->next()) {
    writeRowPrefix(out, firstNumber + row);
    out << *record;
  }
}

// The first key of the answer line: '\n' for an empty line, 0 at the end.
char pageAnswer(std::istream& in) {
  std::string line;
  if (!std::getline(in, line)) return 0;
  for (char c : line) {
    if (!std::isspace(static_cast<unsigned char>(c))) {
      return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return '\n';
}

// Shows page after page, written by `writePage` from the top of a cleared
// screen, each followed by the question, until q, the end of the input, or
// Enter on the last page.
void pageThrough(Console& console, int pages, const std::function<void(int)>& writePage) {
  std::ostream& out = console.out();
  std::istream& in = console.in();
  // The answer that led here left the rest of its line, which is no answer
  // to the first page.
  in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  for (int page = 0; page < pages;) {
    console.clearScreen();
    writePage(page);
    out << "第" << page + 1 << '/' << pages << "页：Enter 下一页，b 上一页，q 结束";
    const char answer = pageAnswer(in);
    if (answer == 0 || answer == 'q') return;
    if (answer == 'b' && page > 0) --page;
    if (answer == '\n') ++page;  // any other key shows the page again
  }
}

}  // namespace

bool needsPages(const Guidance& guidance, size_t rows) {
  return guidance.on && guidance.screenRows > 0 &&
         rows > static_cast<size_t>(rowsPerPage(guidance.screenRows));
}

void showSearchPages(Console& console, const std::vector<NumberedRecord>& rows,
                     const Guidance& guidance) {
  const size_t perPage = static_cast<size_t>(rowsPerPage(guidance.screenRows));
  const int pages = static_cast<int>((rows.size() + perPage - 1) / perPage);
  pageThrough(console, pages, [&](int page) {
    writeSearchHeader(console.out());
    for (size_t at = static_cast<size_t>(page) * perPage; at < rows.size() && at < (page + 1) * perPage; ++at) {
      writeRowPrefix(console.out(), rows[at].number);
      console.out() << *rows[at].record;
    }
  });
}

int rowsPerPage(int screenRows) { return screenRows > 3 ? screenRows - 2 : 1; }

void showTable(Console& console, const StudentList& list, const Guidance& guidance) {
  std::ostream& out = console.out();
  std::istream& in = console.in();
  const int perPage = rowsPerPage(guidance.screenRows);
  std::vector<const Student*> starts;
  if (guidance.on && guidance.screenRows > 0) starts = pageStarts(list, perPage);
  if (starts.size() < 2) {
    writeTable(out, list);
    pause(in, out, guidance);
    return;
  }
  pageThrough(console, static_cast<int>(starts.size()), [&](int page) {
    writePage(out, starts[static_cast<size_t>(page)], page * perPage + 1, perPage);
  });
}

}  // namespace qingwu
