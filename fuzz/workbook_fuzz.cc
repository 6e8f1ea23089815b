// The workbook reader alone, in this process, under the sanitizers and
// with the bounds the contained reader has (fuzz/run.sh gives libFuzzer
// the reader's memory and time): what it finds in the program's own code is
// a fault to fix; what it finds inside liborcus is what the
// contained reader is there for, and a crash file it leaves is a case for
// the hostile-workbook table (bench/hostile_inputs.py).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "spreadsheet/cells/cell_table.h"
#include "spreadsheet/workbooks/workbook_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!qingwu::beginsAsAWorkbook(bytes.substr(0, qingwu::kWorkbookStart))) return 0;
  // Every sheet, as the import gets them: the rows in order, inside the
  // largest sheet.
  std::vector<qingwu::CellTable> tables;
  if (!qingwu::readWorkbookTables(bytes, &tables)) return 0;
  if (tables.empty()) std::abort();
  for (const qingwu::CellTable& table : tables) {
    for (size_t row = 0; row < table.rowCount(); ++row) {
      if (table.rowNumber(row) > qingwu::kSheetRows || table.cellCount(row) > qingwu::kSheetColumns ||
          (row > 0 && table.rowNumber(row) <= table.rowNumber(row - 1))) {
        std::abort();
      }
    }
  }
  return 0;
}
