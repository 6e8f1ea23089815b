#include "spreadsheet/roster_import.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "roster/roster_format.h"
#include "spreadsheet/csv_field.h"
#include "spreadsheet/csv_rows.h"
#include "spreadsheet/spreadsheet_text.h"

namespace qingwu {
namespace {

// The field a column holds, if any.
using Column = std::optional<Field>;

size_t indexOf(Field field) { return static_cast<size_t>(field); }

// What a cell of the row holds for its field.
enum class Cell { kMissing, kEmpty, kGood, kNotANumber, kBlank, kControl, kNoGbkForm, kTooLong };

const char* reasonText(Cell cell) {
  switch (cell) {
    case Cell::kMissing:
    case Cell::kEmpty:
      return "为空";
    case Cell::kNotANumber:
      return "不是 32 位以内的整数";
    case Cell::kBlank:
      return "含有空白";
    case Cell::kControl:
      return "含有控制字符";
    case Cell::kNoGbkForm:
      return "含有 GBK 中没有的字符";
    case Cell::kTooLong:
      return "超过 4096 字节";
    case Cell::kGood:
      break;
  }
  return "";
}

std::string_view trimmed(std::string_view cell) {
  while (!cell.empty() && isBlankByte(cell.front())) cell.remove_prefix(1);
  while (!cell.empty() && isBlankByte(cell.back())) cell.remove_suffix(1);
  return cell;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

Column fieldNamed(std::string_view cell) {
  for (const FieldInfo& info : kFields) {
    if (cell == info.header || sameIgnoringCase(cell, info.englishName)) return info.field;
  }
  return std::nullopt;
}

// A text cell: not empty, no blank, every character with a GBK form, no
// longer than the roster file's longest field. Its GBK bytes go to `gbk`.
Cell checkText(std::string_view cell, SpreadsheetText& text, std::string* gbk) {
  if (cell.empty()) return Cell::kEmpty;
  for (char c : cell) {
    if (isBlankByte(c)) return Cell::kBlank;
  }
  for (char c : cell) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') return Cell::kControl;
  }
  if (!text.toGbk(cell, gbk)) return Cell::kNoGbkForm;
  return gbk->size() > kLongestField ? Cell::kTooLong : Cell::kGood;
}

class Importer : public CsvCells {
 public:
  Importer(SpreadsheetText& text, ImportedRecords* result)
      : text_(text), result_(result), tail_(result->records.head()) {
    for (const FieldInfo& info : kFields) fieldOfColumn_.push_back(info.field);
  }

  void cell(size_t column, std::string_view text) override {
    const std::string_view value = trimmed(text);
    if (!value.empty()) rowHasText_ = true;
    if (!headerDecided_) {
      firstRow_.emplace_back(value);
      return;
    }
    take(column, value);
  }

  void rowEnd(uint64_t row) override {
    if (!rowHasText_) {
      firstRow_.clear();
      resetRow();
      return;  // an empty row is skipped
    }
    if (!headerDecided_) {
      headerDecided_ = true;
      if (takeHeader(row)) {
        resetRow();
        return;
      }
      for (size_t column = 0; column < firstRow_.size(); ++column) take(column, firstRow_[column]);
      firstRow_.clear();
    }
    takeRecord(row);
    resetRow();
  }

 private:
  void take(size_t column, std::string_view value) {
    const Column field = column < fieldOfColumn_.size() ? fieldOfColumn_[column] : std::nullopt;
    if (!field || cells_[indexOf(*field)] != Cell::kMissing) return;
    Cell& cell = cells_[indexOf(*field)];
    if (infoOf(*field).kind == FieldKind::kText) {
      cell = checkText(withoutTextMark(value), text_, &texts_[indexOf(*field)]);
      return;
    }
    cell = value.empty()                                        ? Cell::kEmpty
           : parseNumberField(value, &numbers_[indexOf(*field)]) ? Cell::kGood
                                                                  : Cell::kNotANumber;
  }

  // Matches the columns by name when the first row is a header row.
  bool takeHeader(uint64_t row) {
    std::vector<Column> named(firstRow_.size());
    std::array<bool, kFieldCount> found = {};
    for (size_t column = 0; column < firstRow_.size(); ++column) {
      std::string gbk;
      const Column field = text_.toGbk(firstRow_[column], &gbk) ? fieldNamed(gbk) : std::nullopt;
      if (!field || found[indexOf(*field)]) continue;
      named[column] = *field;
      found[indexOf(*field)] = true;
    }
    if (std::none_of(found.begin(), found.end(), [](bool f) { return f; })) return false;
    fieldOfColumn_ = std::move(named);
    firstRow_.clear();
    for (const FieldInfo& info : kFields) {
      if (!found[indexOf(info.field)]) {
        report(row, std::string("表头缺少“") + info.header + "”一栏");
        headerIncomplete_ = true;
      }
    }
    return true;
  }

  void takeRecord(uint64_t row) {
    if (headerIncomplete_) return;  // said once, at the header
    for (const FieldInfo& info : kFields) {
      const Cell cell = cells_[indexOf(info.field)];
      if (cell != Cell::kGood) {
        report(row, std::string(info.header) + reasonText(cell));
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
  }

  void report(uint64_t row, std::string reason) {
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
  ImportedRecords* result_;
  Student* tail_;
  std::vector<Column> fieldOfColumn_;
  bool headerDecided_ = false;
  bool headerIncomplete_ = false;
  std::vector<std::string> firstRow_;  // until it is known whether it names the fields
  // The row being read.
  bool rowHasText_ = false;
  std::array<Cell, kFieldCount> cells_ = {};
  std::array<int32_t, kFieldCount> numbers_ = {};
  std::array<std::string, kFieldCount> texts_;
};

}  // namespace

bool importRecords(std::string_view bytes, ImportedRecords* result) {
  try {
    SpreadsheetText text(bytes);
    Importer importer(text, result);
    return readCsv(text.csv(), detectDelimiter(text.csv()), importer);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace qingwu
