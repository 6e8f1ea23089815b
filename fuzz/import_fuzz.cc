// Any bytes as a spreadsheet file: the import never crashes, and when it
// finds no bad row, every record it makes can be saved and read back as it
// is (the roster file takes every text it lets through).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "roster/roster_format.h"
#include "spreadsheet/roster_import.h"

namespace {

std::string savedForm(const qingwu::StudentList& list) {
  std::string out;
  for (const qingwu::Student* r = list.first(); r != nullptr; r = r->next()) {
    qingwu::appendRecord(out, *r);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qingwu::ImportedRecords imported;
  qingwu::importRecords(std::string_view(reinterpret_cast<const char*>(data), size), &imported);
  if (imported.badRowCount > 0) return 0;
  const std::string saved = savedForm(imported.records);
  qingwu::StudentList again;
  qingwu::RosterParser parser(again);
  if (!parser.feed(saved) || !parser.finish() || savedForm(again) != saved) std::abort();
  return 0;
}
