// The workbook reader alone, in this process, under the sanitizers and
// with the bounds the contained reader has (fuzz/run.sh gives libFuzzer
// the reader's memory and time): what it finds in the program's own code is
// a fault to fix; what it finds inside liborcus or FreeXL is what the
// contained reader is there for, and a crash file it leaves is a case for
// the hostile-workbook table (bench/hostile_inputs.sh).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "spreadsheet/spreadsheet_input.h"
#include "spreadsheet/workbook_cells.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (qingwu::spreadsheetKindOf(bytes) == qingwu::SpreadsheetKind::kText) return 0;
  qingwu::WorkbookSheets sheets;
  qingwu::readWorkbookSheets(bytes, &sheets);
  return 0;
}
