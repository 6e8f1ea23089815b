#include "spreadsheet/export/xlsx_export.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "charset/charset_converter.h"
#include "process/silenced_standard_error.h"
#include "roster/field_rules.h"
#include "spreadsheet/cells/csv_field.h"
#include "spreadsheet/cells/field_names.h"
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

// The roster's sheet as it is written: its cells, and the width each
// column needs for them.
class RosterSheet {
 public:
  RosterSheet(const XlsxWriterLibrary& lxw, lxw_workbook* book)
      : lxw_(lxw),
        sheet_(lxw.addWorksheet(book, kSheetName)),
        bold_(lxw.addFormat(book)),
        dateFormat_(lxw.addFormat(book)),
        toUtf8_("UTF-8", "GBK", kUtf8ReplacementCharacter) {
    lxw.setBold(bold_);
    lxw.setNumFormat(dateFormat_, "yyyy-mm-dd");
  }

  // The header row, bold.
  void writeHeader() {
    for (size_t column = 0; column < kFieldCount; ++column) {
      const std::string header = toUtf8_.convertAll(kFieldNames[column].header);
      lxw_.writeString(sheet_, 0, static_cast<lxw_col_t>(column), header.c_str(), bold_);
      widths_[column] = widthOf(header);
    }
    headerReplacements_ = toUtf8_.replacements();
  }

  // The record in row `row`; false when the library did not take a cell.
  bool writeRecord(lxw_row_t row, const Student& record) {
    bool taken = true;
    for (size_t column = 0; column < kFieldCount; ++column) {
      const FieldInfo& info = kFields[column];
      if (info.kind == FieldKind::kText) {
        const std::string text = withControlPictures(toUtf8_.convertAll(record.text(info.field)));
        taken = taken && writeString(row, column, text);
        widths_[column] = std::max(widths_[column], widthOf(text));
      } else {
        taken = taken && writeNumber(row, column, info.field, record.number(info.field));
      }
    }
    return taken;
  }

  // The columns' widths, the header frozen with a filter over `rows` rows,
  // and the page: A4, one page wide, the header on every page, page numbers.
  void lay(lxw_row_t rows) {
    for (size_t column = 0; column < kFieldCount; ++column) {
      const auto col = static_cast<lxw_col_t>(column);
      lxw_.setColumn(sheet_, col, col, widths_[column] + 2, nullptr);
    }
    lxw_.freezePanes(sheet_, 1, 0);
    lxw_.autofilter(sheet_, 0, 0, rows - 1, static_cast<lxw_col_t>(kFieldCount - 1));
    lxw_.setPaper(sheet_, kPaperA4);
    lxw_.repeatRows(sheet_, 0, 0);
    lxw_.fitToPages(sheet_, 1, 0);
    lxw_.setFooter(sheet_, "&C&P / &N");
  }

  // How many GBK sequences of the records had no Unicode form (U+FFFD).
  size_t replacements() const { return toUtf8_.replacements() - headerReplacements_; }

 private:
  bool writeString(lxw_row_t row, size_t column, const std::string& text) {
    return lxw_.writeString(sheet_, row, static_cast<lxw_col_t>(column), text.c_str(), nullptr) ==
           LXW_NO_ERROR;
  }

  // A birth date that is a real date as a date cell (before the 1900 date
  // system's first day, as its text); any other number as a number.
  bool writeNumber(lxw_row_t row, size_t column, Field field, int32_t value) {
    const auto col = static_cast<lxw_col_t>(column);
    std::optional<lxw_datetime> date = field == Field::kBirth ? realDate(value) : std::nullopt;
    if (!date) {
      widths_[column] = std::max(widths_[column], static_cast<double>(std::to_string(value).size()));
      return lxw_.writeNumber(sheet_, row, col, value, nullptr) == LXW_NO_ERROR;
    }
    widths_[column] = std::max(widths_[column], 10.0);
    if (value < kFirstSerialDate) return writeString(row, column, dateText(*date));
    return lxw_.writeDatetime(sheet_, row, col, &*date, dateFormat_) == LXW_NO_ERROR;
  }

  const XlsxWriterLibrary& lxw_;
  lxw_worksheet* sheet_;
  lxw_format* bold_;
  lxw_format* dateFormat_;
  CharsetConverter toUtf8_;
  size_t headerReplacements_ = 0;
  double widths_[kFieldCount] = {};
};

}  // namespace

ExportResult exportToXlsx(const StudentList& list, const std::string& path) {
  const RosterStatus writeFailed(RosterStatus::kWriteFailed, 0);
  const XlsxWriterLibrary* const loaded = XlsxWriterLibrary::get();
  if (loaded == nullptr) return {writeFailed, 0};
  FileLocation location;
  ReplacementFile replacement;
  const RosterStatus started = startReplacing(path, &location, &replacement);
  if (!started.ok()) return {started, 0};
  // The library writes to a name: the temporary file's, through its
  // descriptor. Its own messages (English, naming that path) are not shown:
  // a failure is said as every failed write is.
  const SilencedStandardError quiet;
  Workbook book(*loaded, "/proc/self/fd/" + std::to_string(replacement.fd()));
  if (book.get() == nullptr) return {writeFailed, 0};
  RosterSheet sheet(*loaded, book.get());
  sheet.writeHeader();
  bool taken = true;  // every cell went into the sheet
  lxw_row_t row = 1;
  for (const Student* record = list.first(); record != nullptr && taken;
       record = record->next(), ++row) {
    taken = sheet.writeRecord(row, *record);
  }
  sheet.lay(row);
  if (!taken) return {writeFailed, 0};
  if (!book.close() || !replacement.sync() || !replacement.replace()) return {writeFailed, 0};
  return {{}, sheet.replacements()};
}

}  // namespace qingwu
