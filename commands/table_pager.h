#pragma once
// The roster table and the wait after it. A guided table longer than the
// screen comes in pages, each under the header line, with the rows numbered
// as in the whole table and the question
//   第1/3页：Enter 下一页，b 上一页，q 结束
// below it; Enter on the last page ends the table. Any other table is
// written whole and followed by the pause.

#include "commands/guidance.h"
#include "console/console.h"
#include "roster/student_list.h"

#include <functional>
#include <vector>

namespace qingwu {

void showTable(Console& console, const StudentList& list, const Guidance& guidance);

// A row of the search results: its number and its record.
struct NumberedRecord {
  int number;
  const Student* record;
};

// Whether `rows` rows under a header take more than one guided page.
bool needsPages(const Guidance& guidance, size_t rows);

// The search results in guided pages under the search header line, with
// the same question between pages. REQUIRES: needsPages(guidance, rows.size()).
void showSearchPages(Console& console, const std::vector<NumberedRecord>& rows,
                     const Guidance& guidance);

// How many rows of records a page of a screen of `screenRows` holds: all
// but the header line and the question's line, one at least.
int rowsPerPage(int screenRows);

}  // namespace qingwu
