/*
 * Holds the table of workbook formats and answers from it which files are workbooks, what the
 * formats are called and which reader takes a file. WorkbookReading works in two steps over the
 * same rows: prepare() makes converters, one slot a row, and readSheets() chooses a row, lends its
 * converter to the file and calls its reader. The free functions at the end run both steps and
 * turn WorkbookTooComplex into false.
 */
#include "spreadsheet/workbooks/workbook_formats.h"

#include <string>

#include "files/file_name.h"
#include "spreadsheet/export/xlsx_export.h"
#include "spreadsheet/workbooks/ods_reader.h"
#include "spreadsheet/workbooks/workbook_limits.h"
#include "spreadsheet/workbooks/xls_reader.h"
#include "spreadsheet/workbooks/xlsx_reader.h"

namespace qingwu {
namespace {

constexpr std::string_view kZipStart("PK\x03\x04", 4);
constexpr std::string_view kCompoundFileStart("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

bool beginsAsAZip(std::string_view start) { return start.substr(0, kZipStart.size()) == kZipStart; }

bool beginsAsACompoundFile(std::string_view start) {
  return start.substr(0, kCompoundFileStart.size()) == kCompoundFileStart;
}

}  // namespace

const std::vector<WorkbookFormat>& workbookFormats() {
  // Built once, on the first call, and never changed, so the pointers formatEndingAs returns stay
  // good and a row's index means the same in prepared_.
  static const std::vector<WorkbookFormat> formats = {
      {".xlsx", beginsAsAZip, nullptr, nullptr, readXlsx, ".xlsx", exportToXlsx},
      {".ods", beginsAsAZip, isOpenDocumentSpreadsheet, nullptr, readOds, ".ods", nullptr},
      {".xls", beginsAsACompoundFile, nullptr, xlsByteCharset, readXls, ".xls", nullptr},
  };
  return formats;
}

bool beginsAsAWorkbook(std::string_view start) {
  for (const WorkbookFormat& format : workbookFormats()) {
    if (format.begins(start)) return true;
  }
  return false;
}

std::string formatNames(std::string_view beforeTheLast, bool writtenOnly) {
  std::vector<std::string_view> names;
  for (const WorkbookFormat& format : workbookFormats()) {
    if (!writtenOnly || format.write != nullptr) names.push_back(format.name);
  }
  std::string joined;
  for (size_t at = 0; at < names.size(); ++at) {
    // No joiner goes before the first name. With writtenOnly just .xlsx has a writer, so the
    // result is ".xlsx" and beforeTheLast goes unused.
    if (at > 0) joined += at + 1 == names.size() ? beforeTheLast : "、";
    joined += names[at];
  }
  return joined;
}

const WorkbookFormat* formatEndingAs(std::string_view path) {
  for (const WorkbookFormat& format : workbookFormats()) {
    if (hasEnding(path, format.ending)) return &format;
  }
  return nullptr;
}

// Each row starts with a null converter, which is what its reader gets if prepare() makes none.
WorkbookReading::WorkbookReading(std::string_view bytes)
    : file_(bytes), prepared_(workbookFormats().size()) {}

WorkbookReading::~WorkbookReading() = default;

void WorkbookReading::prepare() {
  const std::string_view start = file_.bytes().substr(0, kWorkbookStart);
  for (size_t row = 0; row < workbookFormats().size(); ++row) {
    const WorkbookFormat& format = workbookFormats()[row];
    // The row is not chosen yet, so every row whose beginning fits is prepared. For a compound
    // file only the .xls row passes here, and xlsByteCharset is asked for its charset.
    if (!format.begins(start) || format.byteStringsCharset == nullptr) continue;
    const std::string charset = format.byteStringsCharset(file_.bytes());
    if (charset.empty()) continue;
    auto converter = std::make_unique<CharsetConverter>("UTF-8", charset.c_str(), kUtf8ReplacementCharacter);
    if (converter->valid()) prepared_[row] = std::move(converter);
  }
}

bool WorkbookReading::readSheets(WorkbookSheets* sheets) {
  sheets->clear();
  const std::string_view start = file_.bytes().substr(0, kWorkbookStart);
  const std::vector<WorkbookFormat>& formats = workbookFormats();
  // The rows whose parts claim the file first; then the one that takes
  // what no other row of its beginning claims.
  size_t chosen = formats.size();
  for (size_t row = 0; row < formats.size() && chosen == formats.size(); ++row) {
    // The beginning is tested before the claim, which may have to open the zip file. For an .ods
    // the .xlsx row is passed over, having no claim of its own, and the .ods row is chosen.
    if (formats[row].claims != nullptr && formats[row].begins(start) && formats[row].claims(file_)) {
      chosen = row;
    }
  }
  // Runs only when nothing claimed the file. An .xlsx, refused by the .ods row, falls to the first
  // row here; in a single pass that row would take every .ods as well.
  for (size_t row = 0; row < formats.size() && chosen == formats.size(); ++row) {
    if (formats[row].claims == nullptr && formats[row].begins(start)) chosen = row;
  }
  // Text and empty files end here, as no row's beginning fits them.
  if (chosen == formats.size()) return false;
  // The file only borrows the converter; prepared_ keeps owning it.
  file_.setByteStrings(prepared_[chosen].get());
  return formats[chosen].read(file_, sheets);
}

bool readWorkbookSheets(std::string_view bytes, WorkbookSheets* sheets) {
  WorkbookReading reading(bytes);
  sheets->clear();
  // Both steps stand inside the try, since a claim that opens the zip file can throw as well as a
  // reader.
  try {
    reading.prepare();
    return reading.readSheets(sheets);
  } catch (const WorkbookTooComplex&) {
    sheets->clear();
    return false;
  }
}

bool readWorkbookTables(std::string_view bytes, std::vector<CellTable>* tables) {
  tables->clear();
  WorkbookSheets sheets;
  if (!readWorkbookSheets(bytes, &sheets)) return false;
  for (const WorkbookSheet& sheet : sheets) tables->push_back(tableOf(sheet));
  return true;
}

}  // namespace qingwu
