// The .xlsx and .ods readers on XML parts as they are, without a zip file
// (inflating would hide the XML from the fuzzer's mutations). The first
// byte chooses the kind; the rest, split at NUL bytes, are the parts in the
// order below. Whatever the parts hold, the readers end (or refuse the
// workbook past a limit), every cell lies inside the largest sheet and a
// sheet's table keeps its invariants.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "spreadsheet/workbooks/ods_reader.h"
#include "spreadsheet/workbooks/package_parts.h"
#include "spreadsheet/workbooks/workbook_file.h"
#include "spreadsheet/workbooks/workbook_limits.h"
#include "spreadsheet/workbooks/xlsx_reader.h"

namespace {

constexpr const char* kXlsxParts[] = {"_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                                      "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml"};
constexpr const char* kOdsParts[] = {"content.xml", "styles.xml", "META-INF/manifest.xml"};

void check(const qingwu::WorkbookSheets& sheets) {
  for (const qingwu::WorkbookSheet& sheet : sheets) {
    for (const auto& [row, cells] : sheet.rows) {
      if (row >= qingwu::kSheetRows) std::abort();
      for (const auto& [column, cell] : cells) {
        if (column >= qingwu::kSheetColumns || cell.text.empty()) std::abort();
      }
    }
    const qingwu::CellTable table = qingwu::tableOf(sheet);
    if (table.rowCount() > sheet.rows.size()) std::abort();
    for (size_t row = 1; row < table.rowCount(); ++row) {
      if (table.rowNumber(row) <= table.rowNumber(row - 1)) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool ods = data[0] & 1;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  qingwu::PartsInMemory parts;
  const size_t count = ods ? std::size(kOdsParts) : std::size(kXlsxParts);
  for (size_t at = 0; at < count && !rest.empty(); ++at) {
    const size_t end = rest.find('\0');
    parts.add(ods ? kOdsParts[at] : kXlsxParts[at], std::string(rest.substr(0, end)));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  qingwu::WorkbookSheets sheets;
  try {
    const qingwu::WorkbookFile file(parts);
    if (ods) {
      qingwu::isOpenDocumentSpreadsheet(file);
      qingwu::readOds(file, &sheets);
    } else {
      qingwu::readXlsx(file, &sheets);
    }
  } catch (const qingwu::WorkbookTooComplex&) {
    return 0;  // refused past a limit, as every caller of the readers takes it
  }
  check(sheets);
  return 0;
}
