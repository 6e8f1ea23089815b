#include "spreadsheet/roster_import.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "roster/roster_format.h"
#include "spreadsheet/cell_value.h"
#include "spreadsheet/contained_workbook.h"
#include "spreadsheet/csv_field.h"
#include "spreadsheet/csv_rows.h"
#include "spreadsheet/field_names.h"
#include "spreadsheet/spreadsheet_text.h"
#include "spreadsheet/workbook_cells.h"

namespace qingwu {
namespace {

// The field a column holds, if any.
using Column = std::optional<Field>;

// The header is looked for in the first rows that are not empty, and names
// at least this many fields.
constexpr size_t kRowsBeforeTheHeader = 10;
constexpr size_t kNamedCellsOfAHeader = 3;

size_t indexOf(Field field) { return static_cast<size_t>(field); }

// What a row holds so far for a field: nothing, a good value, or a bad one
// (the first of the row's reasons is said).
enum class Cell { kMissing, kGood, kBad };

// The field a cell (in the file's encoding) names, if any.
Column fieldNamedBy(std::string_view cell, SpreadsheetText& text) {
  std::string gbk;
  return text.toGbk(cell, &gbk) ? fieldNamed(gbk) : std::nullopt;
}

class Importer : public CsvCells {
 public:
  Importer(SpreadsheetText& text, ImportedRecords* result)
      : text_(text), values_(text), result_(result), tail_(result->records.head()) {
    for (const FieldInfo& info : kFields) fieldOfColumn_.push_back(info.field);
  }

  void cell(size_t column, std::string_view text) override {
    const std::string_view value = text_.withoutBlanks(text);
    if (!value.empty()) rowHasText_ = true;
    if (!headerDecided_) {
      row_.emplace_back(value);
      return;
    }
    take(column, value);
  }

  void rowEnd(uint64_t row) override {
    if (!rowHasText_) {
      row_.clear();
      resetRow();
      return;  // an empty row is skipped
    }
    if (!headerDecided_) {
      // The header is the first of the first ten rows that names at least
      // three fields; the rows above it (a title) are skipped.
      if (takeHeader(row)) {
        headerDecided_ = true;
        pending_.clear();
      } else {
        pending_.push_back({row, std::move(row_)});
        if (pending_.size() == kRowsBeforeTheHeader) takePendingRows();
      }
      row_.clear();
      resetRow();
      return;
    }
    takeRecord(row);
    resetRow();
  }

  void end() override {
    if (!headerDecided_) takePendingRows();
  }

 private:

  struct PendingRow {
    uint64_t row;
    std::vector<std::string> cells;
  };

  // No header among the first rows: they are records, the first five
  // columns in order.
  void takePendingRows() {
    headerDecided_ = true;
    for (const PendingRow& pending : pending_) {
      for (size_t column = 0; column < pending.cells.size(); ++column) {
        take(column, pending.cells[column]);
      }
      takeRecord(pending.row);
      resetRow();
    }
    pending_.clear();
  }

  void take(size_t column, std::string_view value) {
    const Column field = column < fieldOfColumn_.size() ? fieldOfColumn_[column] : std::nullopt;
    if (!field || cells_[indexOf(*field)] != Cell::kMissing) return;
    const size_t at = indexOf(*field);
    if (values_.read(*field, value, &texts_[at], &numbers_[at])) {
      cells_[at] = Cell::kGood;
    } else {
      cells_[at] = Cell::kBad;
      reasons_[at] = values_.reason();
    }
  }

  // Matches the columns by name when the row just read is a header row.
  bool takeHeader(uint64_t row) {
    std::vector<Column> named(row_.size());
    std::array<bool, kFieldCount> found = {};
    for (size_t column = 0; column < row_.size(); ++column) {
      const Column field = fieldNamedBy(row_[column], text_);
      if (!field || found[indexOf(*field)]) continue;
      named[column] = *field;
      found[indexOf(*field)] = true;
    }
    if (static_cast<size_t>(std::count(found.begin(), found.end(), true)) < kNamedCellsOfAHeader) {
      return false;
    }
    fieldOfColumn_ = std::move(named);
    for (const FieldInfo& info : kFields) {
      if (!found[indexOf(info.field)]) {
        report(row, std::string("表头缺少“") + headerOf(info.field) + "”一栏");
        headerIncomplete_ = true;
      }
    }
    return true;
  }

  void takeRecord(uint64_t row) {
    if (headerIncomplete_) return;  // said once, at the header
    for (const FieldInfo& info : kFields) {
      const Cell cell = cells_[indexOf(info.field)];
      if (cell == Cell::kMissing) {
        report(row, std::string(headerOf(info.field)) + describeFault(ValueFault::kEmpty, ""));
        return;
      }
      if (cell == Cell::kBad) {
        report(row, reasons_[indexOf(info.field)]);
        return;
      }
    }
    auto text = [this](Field field) { return std::string_view(texts_[indexOf(field)]); };
    auto number = [this](Field field) { return numbers_[indexOf(field)]; };
    tail_ = result_->records.linkAfter(tail_, text(Field::kName), number(Field::kNumber),
                                       text(Field::kSex), number(Field::kDorm),
                                       number(Field::kBirth));
    ++result_->recordCount;
    result_->recordRows.push_back(row);
    result_->recordNumbers.push_back(number(Field::kNumber));
  }

  void report(uint64_t row, std::string reason) {
    // The list stops at twenty while the count goes on: 25 bad rows leave 20 reasons and a
    // badRowCount of 25.
    if (result_->badRows.size() < ImportedRecords::kReportedBadRows) {
      result_->badRows.push_back({row, std::move(reason)});
    }
    ++result_->badRowCount;
  }

  void resetRow() {
    cells_.fill(Cell::kMissing);
    rowHasText_ = false;
  }

  SpreadsheetText& text_;
  CellValues values_;
  ImportedRecords* result_;
  Student* tail_;
  std::vector<Column> fieldOfColumn_;
  bool headerDecided_ = false;
  bool headerIncomplete_ = false;
  std::vector<std::string> row_;       // until it is known whether it names the fields
  std::vector<PendingRow> pending_;    // rows before the header is found
  // The row being read.
  bool rowHasText_ = false;
  std::array<Cell, kFieldCount> cells_ = {};
  std::array<int32_t, kFieldCount> numbers_ = {};
  std::array<std::string, kFieldCount> texts_;
  std::array<std::string, kFieldCount> reasons_;
};

// The delimiter of the header row: the first of the first ten non-empty
// lines whose cells, split at commas or at tabs, name three fields. Without
// such a line, the delimiter the first row uses.
char headerDelimiter(std::string_view csv, SpreadsheetText& text) {
  size_t lines = 0;
  for (size_t start = 0; start < csv.size() && lines < kRowsBeforeTheHeader;) {
    size_t end = csv.find('\n', start);
    if (end == std::string_view::npos) end = csv.size();
    const std::string_view line = text.withoutBlanks(csv.substr(start, end - start));
    start = end + 1;
    if (line.empty()) continue;
    ++lines;
    for (char delimiter : {',', '\t'}) {
      std::array<bool, kFieldCount> named = {};
      for (size_t from = 0; from <= line.size();) {
        size_t to = line.find(delimiter, from);
        if (to == std::string_view::npos) to = line.size();
        std::string_view cell = text.withoutBlanks(line.substr(from, to - from));
        if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') {
          cell = cell.substr(1, cell.size() - 2);
        }
        if (const Column field = fieldNamedBy(cell, text)) named[indexOf(*field)] = true;
        from = to + 1;
      }
      if (static_cast<size_t>(std::count(named.begin(), named.end(), true)) >=
          kNamedCellsOfAHeader) {
        return delimiter;
      }
    }
  }
  return detectDelimiter(csv);
}

// Text has few control bytes; any other file (an image, a program, random
// bytes) has many.
bool looksLikeText(std::string_view bytes) {
  const std::string_view start = bytes.substr(0, 1 << 16);
  const size_t controls = static_cast<size_t>(std::count_if(start.begin(), start.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f';
  }));
  // A few in a short file are a mistake in a cell, which its row is told.
  return controls <= std::max<size_t>(4, start.size() / 32);
}

using Unreadable = ImportedRecords::Unreadable;

// What a reader told before it failed is dropped.
void nothingRead(ImportedRecords* result, Unreadable why) {
  result->records.clear();
  result->recordCount = 0;
  result->recordRows.clear();
  result->recordNumbers.clear();
  result->badRows.clear();
  result->badRowCount = 0;
  result->unreadable = why;
}

}  // namespace

bool importRecords(std::string_view bytes, ImportedRecords* result,
                   SpreadsheetText::Encoding encoding) {
  try {
    if (workbookKindOf(bytes) != WorkbookKind::kNone) {
      SpreadsheetText cells("", SpreadsheetText::Encoding::kUtf8);
      Importer importer(cells, result);
      switch (readWorkbookContained(bytes, importer)) {
        case WorkbookRead::kRead: break;
        case WorkbookRead::kNotAWorkbook: nothingRead(result, Unreadable::kNotASpreadsheet); break;
        case WorkbookRead::kReaderFailed: nothingRead(result, Unreadable::kReaderFailed); break;
        case WorkbookRead::kTooLarge: nothingRead(result, Unreadable::kTooLarge); break;
      }
      return true;
    }
    const bool utf16 = hasUtf16Mark(bytes) || encoding == SpreadsheetText::Encoding::kUtf16;
    if (!utf16 && !looksLikeText(bytes)) {
      nothingRead(result, Unreadable::kNotASpreadsheet);
      return true;
    }
    SpreadsheetText text(bytes, encoding);
    Importer importer(text, result);
    return readCsv(text.csv(), headerDelimiter(text.csv(), text), importer);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace qingwu
