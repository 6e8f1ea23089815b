/*
 * Turns a spreadsheet's content into roster records, bad rows, or a cause why it could not be
 * read. Text goes through readText() a table at a time, while a workbook's sheets are all held in
 * memory before one is chosen. Both ways feed a ListRows, which hands the columns and then each
 * record to a RecordReader, and that fills the shared ImportedRecords. From the import functions
 * false means that memory ran out; an unreadable file or bad rows still give true, so callers must
 * look at unreadable and badRowCount as well.
 */
#include "spreadsheet/import/roster_import.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "spreadsheet/cells/cell_charset.h"
#include "spreadsheet/cells/csv_field.h"
#include "spreadsheet/cells/field_names.h"
#include "spreadsheet/import/cell_value.h"
#include "spreadsheet/import/list_sheet.h"
#include "spreadsheet/text/byte_source.h"
#include "spreadsheet/text/charset_hint.h"
#include "spreadsheet/text/text_rows.h"
#include "spreadsheet/workbooks/contained_workbook.h"
#include "spreadsheet/workbooks/workbook_formats.h"

namespace qingwu {
namespace {

size_t indexOf(Field field) { return static_cast<size_t>(field); }

// Makes a record of each row of the list, or a bad row with its reason.
class RecordReader : public ListReader {
 public:
  // values_ refers to this object's own charset_, so a copied reader would still use the first
  // one's. tail_ starts at the list's head and moves with each record, so that appending needs no
  // walk through the list.
  RecordReader(CellEncoding encoding, ImportedRecords* result)
      : charset_(encoding), values_(charset_), result_(result), tail_(result->records.head()) {}

  void columns(const Columns& columnOf, std::optional<uint64_t> headerRow) override {
    columnOf_ = columnOf;
    headerFound_ = headerRow.has_value();
    if (!headerRow) return;
    result_->headerFound = true;
    for (const FieldInfo& info : kFields) {
      if (!columnOf_[indexOf(info.field)]) {
        // A missing column counts as a bad row at the header's own number, one for each field: a
        // header naming three of the five fields gives two bad rows and no records.
        report(*headerRow, std::string("表头缺少“") + headerOf(info.field) + "”一栏");
        headerIncomplete_ = true;
      }
    }
  }

  bool headerFound() const { return headerFound_; }

  void record(const CellTable& table, size_t row) override {
    if (headerIncomplete_) return;  // said once, at the header
    for (const FieldInfo& info : kFields) {
      const size_t field = indexOf(info.field);
      // Each field has a column by now: an incomplete header returned above, and without a header
      // ListRows gives every field one.
      const CellTable::Cell cell = table.cell(row, *columnOf_[field]);
      // A CSV cell's leading ' is a text mark; a workbook's text cell is
      // text by its type.
      if (!values_.read(info.field, cell.text, &texts_[field], &numbers_[field],
                        cell.kind == CellKind::kUntyped)) {
        // The first field that fails ends the row, so a row gives at most one bad row here, and
        // nothing of it reaches records or sources.
        report(table.rowNumber(row), values_.reason());
        return;
      }
    }
    auto text = [this](Field field) { return std::string_view(texts_[indexOf(field)]); };
    auto number = [this](Field field) { return numbers_[indexOf(field)]; };
    tail_ = result_->records.linkAfter(tail_, text(Field::kName), number(Field::kNumber),
                                       text(Field::kSex), number(Field::kDorm),
                                       number(Field::kBirth));
    // Added in step with records, one entry for each: mergeReport() walks the list and indexes
    // sources by the same position.
    result_->sources.push_back({table.rowNumber(row), number(Field::kNumber)});
  }

 private:
  void report(uint64_t row, std::string reason) {
    // Past the limit rows are still counted, only their reasons are dropped: 25 bad rows leave 20
    // entries and a count of 25.
    if (result_->badRows.size() < ImportedRecords::kReportedBadRows) {
      result_->badRows.push_back({row, std::move(reason)});
    }
    ++result_->badRowCount;
  }

  CellCharset charset_;
  CellValues values_;
  ImportedRecords* result_;
  Student* tail_;
  Columns columnOf_ = {};
  bool headerIncomplete_ = false;
  bool headerFound_ = false;
  std::array<int32_t, kFieldCount> numbers_ = {};
  std::array<std::string, kFieldCount> texts_;
};

// A sheet's name in GBK, for the notice that names it.
std::string gbkName(const CellTable& table) {
  CellCharset charset(table.encoding);
  std::string gbk;
  // The name serves only a notice, so one that toGbk() refuses is converted another way instead of
  // failing the import.
  if (charset.toGbk(table.sheetName, &gbk)) return gbk;
  return CharsetConverter("GBK", table.encoding == CellEncoding::kUtf8 ? "UTF-8" : "GBK")
      .convertAll(table.sheetName);
}

using Unreadable = ImportedRecords::Unreadable;

// Reads a text from its source to the end, unless it is no text or memory runs out. True says only
// that the reading came to a conclusion, which may be a cause in unreadable.
bool readText(TextSource& source, SpreadsheetText::Encoding encoding, ImportedRecords* result,
              size_t rowsAtATime = TextRows::kRowsAtATime, size_t piece = kTextPiece) {
  TextRows text(source, encoding, rowsAtATime, piece);
  if (!text.isText()) {
    result->unreadable = text.failed() ? Unreadable::kReadFailed : Unreadable::kNotASpreadsheet;
    return true;
  }
  RecordReader reader(text.encoding(), result);
  ListRows list(text.encoding(), reader, &result->notices);
  // One table is used again for every batch, which ListRows allows because it copies the rows it
  // has to keep past a call of take().
  CellTable rows;
  while (!text.done()) {
    if (!text.next(&rows)) return false;
    list.take(rows);
  }
  list.end();
  // Asked again after the loop, as the source may fail partway. The records made until then stay
  // in result, so unreadable has to be checked before they are used.
  if (text.failed()) {
    result->unreadable = Unreadable::kReadFailed;
    return true;
  }
  // Without a header its rows would be taken in the first five columns,
  // and in another character set wrong, or as question marks.
  if (!reader.headerFound() && !text.utf16() && readsLikeAnotherCharset(text.head())) {
    result->unreadable = Unreadable::kAnotherCharset;
    return true;
  }
  // The rows too wide to keep are bad rows too, in their place.
  const CsvReader& csv = text.reader();
  if (csv.tooWideRowCount() == 0) return true;
  const std::string manyCells = "这一行超过 " + std::to_string(kMostCellsOfARow) + " 个单元格";
  const std::string manyBytes = "这一行超过 " + std::to_string(kLongestRow >> 10) + " KiB";
  for (const TooWideRow& wide : csv.tooWideRows()) {
    result->badRows.push_back({wide.row, wide.manyCells ? manyCells : manyBytes});
  }
  result->badRowCount += csv.tooWideRowCount();
  // Sorted before it is cut, so that the lowest rows are the ones kept. With bad rows 30 to 49 and
  // a too wide row 5, row 5 comes first and row 49 drops out, while the count is 21.
  std::stable_sort(result->badRows.begin(), result->badRows.end(),
                   [](const BadRow& a, const BadRow& b) { return a.row < b.row; });
  if (result->badRows.size() > ImportedRecords::kReportedBadRows) {
    result->badRows.resize(ImportedRecords::kReportedBadRows);
  }
  return true;
}

bool readTables(std::string_view bytes, bool workbook, SpreadsheetText::Encoding encoding,
                ImportedRecords* result) {
  try {
    if (!workbook) {
      BytesSource source(bytes);
      return readText(source, encoding, result);
    }
    std::vector<CellTable> sheets;
    switch (readWorkbookContained(bytes, &sheets)) {
      case WorkbookRead::kRead: break;
      case WorkbookRead::kNotAWorkbook: result->unreadable = Unreadable::kNotASpreadsheet; break;
      case WorkbookRead::kReaderFailed: result->unreadable = Unreadable::kReaderFailed; break;
      case WorkbookRead::kTooLarge: result->unreadable = Unreadable::kTooLarge; break;
    }
    // The breaks above leave only the switch, so a failed workbook ends here, with its cause set,
    // before its sheets are looked at.
    if (result->unreadable != Unreadable::kNo) return true;
    if (sheets.empty()) {
      result->unreadable = Unreadable::kNotASpreadsheet;
      return true;
    }
    return importRecords(sheets, result);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

bool importRecords(const std::vector<CellTable>& sheets, ImportedRecords* result) {
  try {
    const CellTable& sheet = sheets[listSheet(sheets)];
    if (!sheet.sheetName.empty()) result->sheetName = gbkName(sheet);
    RecordReader reader(sheet.encoding, result);
    ListRows list(sheet.encoding, reader, &result->notices);
    list.take(sheet);
    list.end();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool importText(std::string_view bytes, ImportedRecords* result, size_t rowsAtATime,
                size_t piece) {
  try {
    BytesSource source(bytes, piece);
    return readText(source, SpreadsheetText::Encoding::kGuess, result, rowsAtATime, piece);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool importRecords(const SpreadsheetInput& input, ImportedRecords* result,
                   SpreadsheetText::Encoding encoding) {
  // A file over the bounds is a finding about the file and not a failure of the import, hence
  // true.
  if (input.tooLarge) {
    result->unreadable = Unreadable::kTooLarge;
    return true;
  }
  // Without an open file the whole content is in input.bytes, as text or a workbook. With one it
  // is text, read in pieces between textStart and textEnd.
  if (!input.file.valid()) return readTables(input.bytes, input.workbook, encoding, result);
  try {
    FileSource source(input.file.get(), input.textStart, input.textEnd, input.piece);
    return readText(source, encoding, result, TextRows::kRowsAtATime, input.piece);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool readSpreadsheetInput(int fd, SpreadsheetInput* input, SpreadsheetText::Encoding encoding,
                          TextReading reading, size_t piece) {
  TextRules rules;
  rules.utf16 = encoding == SpreadsheetText::Encoding::kUtf16;
  // Whatever follows, nothing of a file with a bad row is kept, and a file is
  // read to its end so that every bad row is counted: where its first rows
  // name no header and hold a bad row, no row that follows changes that.
  rules.refused = [encoding](std::string_view start) {
    // The start is imported into a result of its own, which is then thrown away. If memory runs
    // out here nothing is refused, and the reading goes on.
    ImportedRecords probe;
    return importRecords(start, &probe, encoding) && !probe.headerFound && probe.badRowCount > 0;
  };
  return readInput(fd, input, rules, reading, piece);
}

bool importRecords(std::string_view bytes, ImportedRecords* result,
                   SpreadsheetText::Encoding encoding) {
  // The kind is told by the first kWorkbookStart bytes at most; substr() takes what there is of
  // shorter content, even none.
  return readTables(bytes, beginsAsAWorkbook(bytes.substr(0, kWorkbookStart)), encoding, result);
}

}  // namespace qingwu
