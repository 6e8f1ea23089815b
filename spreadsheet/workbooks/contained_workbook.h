#pragma once
// A workbook read in a contained reader (process/contained_child.h): a child
// reads the bytes with the reader of their format (workbook_formats.h) and
// sends its sheets down a pipe, and they become tables of cells here
// (cell_table.h), checked as they come.
// Whatever the file does to the reader (a crash, memory or time without
// end) ends the child, not the program.
//
// The reader's bounds, which no class list comes near:
//   memory       kReaderMemory beyond the bytes it is handed
//   CPU time     kReaderCpuSeconds (and as long again on the clock)
//   its cells    kReaderOutput bytes, each cell at most kLongestCell

#include <cstddef>
#include <string_view>
#include <vector>

#include "spreadsheet/cells/cell_table.h"

namespace qingwu {

constexpr size_t kReaderMemory = size_t{384} << 20;
constexpr int kReaderCpuSeconds = 8;
constexpr size_t kReaderOutput = size_t{192} << 20;
// A longer cell comes cut to this: it is too long for any field either way.
constexpr size_t kLongestCell = size_t{1} << 16;

enum class WorkbookRead {
  kRead,          // every cell was told, and end()
  kNotAWorkbook,  // the reader found no workbook it can read
  kReaderFailed,  // the reader crashed or sent what no reader sends
  kTooLarge,      // the reader ran out of memory, time or room for cells
};

// Reads the workbook `bytes` in a contained reader: a table for each sheet,
// in the workbook's order, in UTF-8. Unless kRead, `tables` are to be
// dropped.
WorkbookRead readWorkbookContained(std::string_view bytes, std::vector<CellTable>* tables);

}  // namespace qingwu
