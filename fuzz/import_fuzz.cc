// Any bytes as a spreadsheet file: the import never crashes, and when it
// finds no bad row, every record it makes can be saved and read back as it
// is (the roster file takes every text it lets through). Text only: what
// looks like a workbook goes to liborcus and FreeXL, which are not this
// program's to fuzz.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "roster/roster_format.h"
#include "roster/saved_form.h"
#include "spreadsheet/roster_import.h"
#include "spreadsheet/workbook_cells.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (qingwu::workbookKindOf(bytes) != qingwu::WorkbookKind::kNone) return 0;
  qingwu::ImportedRecords imported;
  if (!qingwu::importRecords(bytes, &imported)) return 0;
  if (imported.badRowCount > 0) return 0;
  const std::string saved = qingwu::SavedForm::of(imported.records);
  qingwu::StudentList again;
  qingwu::RosterParser parser(again);
  if (!parser.feed(saved) || !parser.finish() || qingwu::SavedForm::of(again) != saved) std::abort();
  return 0;
}
