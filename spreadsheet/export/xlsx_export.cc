#include "spreadsheet/export/xlsx_export.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "charset/charset_converter.h"
#include "process/silenced_standard_error.h"
#include "roster/field_rules.h"
#include "spreadsheet/cells/field_names.h"
#include "spreadsheet/cells/csv_field.h"
#include "spreadsheet/export/xlsx_writer_library.h"

namespace qingwu {
namespace {

constexpr const char* kSheetName = "\xE5\x90\x8D\xE5\x86\x8C";  // 名册, in UTF-8 as the format wants
constexpr uint8_t kPaperA4 = 9;

// yyyymmdd when it is a real date.
std::optional<lxw_datetime> realDate(int32_t value) {
  if (value < 10000101 || value > 99991231) return std::nullopt;
  const int year = value / 10000, month = value / 100 % 100, day = value % 100;
  if (!isRealDate(year, month, day)) return std::nullopt;
  return lxw_datetime{year, month, day, 0, 0, 0.0};
}

// The first day the 1900 date system shows as it is: before it lie day 0
// (1900-01-00) and the 1900-02-29 that never was, and no day before 1900.
constexpr int32_t kFirstSerialDate = 19000301;

// A date the 1900 date system cannot show, as the text an import reads back.
std::string dateText(const lxw_datetime& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

// Columns as wide as their widest text: a Chinese character (three bytes in
// UTF-8) takes two columns, as in the roster table.
double widthOf(const std::string& utf8) {
  double width = 0;
  for (unsigned char c : utf8) {
    if (c < 0x80) width += 1;
    else if ((c & 0xC0) != 0x80) width += 2;
  }
  return width;
}

class Workbook {
 public:
  Workbook(const XlsxWriterLibrary& lxw, const std::string& path)
      : lxw_(lxw), book_(lxw.workbookNew(path.c_str())) {}
  ~Workbook() {
    if (book_ != nullptr) lxw_.workbookClose(book_);
  }
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  lxw_workbook* get() { return book_; }
  // Writes the file; false when it could not.
  bool close() {
    lxw_workbook* book = book_;
    book_ = nullptr;
    return lxw_.workbookClose(book) == LXW_NO_ERROR;
  }

 private:
  const XlsxWriterLibrary& lxw_;
  lxw_workbook* book_;
};

}  // namespace

ExportResult exportToXlsx(const StudentList& list, const std::string& path) {
  const RosterStatus writeFailed(RosterStatus::kWriteFailed, 0);
  const XlsxWriterLibrary* const loaded = XlsxWriterLibrary::get();
  if (loaded == nullptr) return {writeFailed, 0};
  const XlsxWriterLibrary& lxw = *loaded;
  FileLocation location;
  ReplacementFile replacement;
  const RosterStatus started = startReplacing(path, &location, &replacement);
  if (!started.ok()) return {started, 0};
  // The library writes to a name: the temporary file's, through its
  // descriptor. Its own messages (English, naming that path) are not shown:
  // a failure is said as every failed write is.
  const SilencedStandardError quiet;
  Workbook book(lxw, "/proc/self/fd/" + std::to_string(replacement.fd()));
  if (book.get() == nullptr) return {writeFailed, 0};
  lxw_worksheet* sheet = lxw.addWorksheet(book.get(), kSheetName);
  lxw_format* bold = lxw.addFormat(book.get());
  lxw.setBold(bold);
  lxw_format* dateFormat = lxw.addFormat(book.get());
  lxw.setNumFormat(dateFormat, "yyyy-mm-dd");

  CharsetConverter toUtf8("UTF-8", "GBK", kUtf8ReplacementCharacter);
  double widths[kFieldCount] = {};
  for (size_t column = 0; column < kFieldCount; ++column) {
    const std::string header = toUtf8.convertAll(kFieldNames[column].header);
    lxw.writeString(sheet, 0, static_cast<lxw_col_t>(column), header.c_str(), bold);
    widths[column] = widthOf(header);
  }
  const size_t headerReplacements = toUtf8.replacements();
  bool taken = true;  // every cell went into the sheet
  lxw_row_t row = 1;
  for (const Student* record = list.first(); record != nullptr && taken;
       record = record->next(), ++row) {
    for (size_t column = 0; column < kFieldCount; ++column) {
      const FieldInfo& info = kFields[column];
      const auto col = static_cast<lxw_col_t>(column);
      if (info.kind == FieldKind::kText) {
        const std::string text = withControlPictures(toUtf8.convertAll(record->text(info.field)));
        taken = taken && lxw.writeString(sheet, row, col, text.c_str(), nullptr) == LXW_NO_ERROR;
        widths[column] = std::max(widths[column], widthOf(text));
        continue;
      }
      const int32_t value = record->number(info.field);
      std::optional<lxw_datetime> date;
      if (info.field == Field::kBirth) date = realDate(value);
      if (date && value < kFirstSerialDate) {
        taken = taken && lxw.writeString(sheet, row, col, dateText(*date).c_str(), nullptr) ==
                             LXW_NO_ERROR;
        widths[column] = std::max(widths[column], 10.0);
      } else if (date) {
        taken = taken && lxw.writeDatetime(sheet, row, col, &*date, dateFormat) == LXW_NO_ERROR;
        widths[column] = std::max(widths[column], 10.0);
      } else {
        taken = taken && lxw.writeNumber(sheet, row, col, value, nullptr) == LXW_NO_ERROR;
        widths[column] = std::max(widths[column], static_cast<double>(std::to_string(value).size()));
      }
    }
  }
  for (size_t column = 0; column < kFieldCount; ++column) {
    const auto col = static_cast<lxw_col_t>(column);
    lxw.setColumn(sheet, col, col, widths[column] + 2, nullptr);
  }
  lxw.freezePanes(sheet, 1, 0);
  lxw.autofilter(sheet, 0, 0, row - 1, static_cast<lxw_col_t>(kFieldCount - 1));
  lxw.setPaper(sheet, kPaperA4);
  lxw.repeatRows(sheet, 0, 0);
  lxw.fitToPages(sheet, 1, 0);
  lxw.setFooter(sheet, "&C&P / &N");
  if (!taken) return {writeFailed, 0};
  if (!book.close() || !replacement.sync() || !replacement.replace()) return {writeFailed, 0};
  return {{}, toUtf8.replacements() - headerReplacements};
}

}  // namespace qingwu
