// The workbook reader alone, in this process, under the sanitizers and
// with the bounds the contained reader has (fuzz/run.sh gives libFuzzer
// the reader's memory and time): what it finds in the program's own code is
// a fault to fix; what it finds inside liborcus or FreeXL is what the
// contained reader is there for, and a crash file it leaves is a case for
// the hostile-workbook table (bench/hostile_inputs.sh).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "spreadsheet/csv_rows.h"
#include "spreadsheet/workbook_cells.h"

namespace {

// Counts what it is told, as the import would be told it.
class CellCounter : public qingwu::CsvCells {
 public:
  void cell(size_t, std::string_view text) override { bytes += text.size(); }
  void rowEnd(uint64_t) override { ++rows; }
  size_t bytes = 0;
  size_t rows = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (qingwu::workbookKindOf(bytes) == qingwu::WorkbookKind::kNone) return 0;
  CellCounter counter;
  qingwu::readWorkbook(bytes, counter);
  return 0;
}
