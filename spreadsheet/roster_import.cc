#include "spreadsheet/roster_import.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "roster/roster_format.h"
#include "spreadsheet/csv_rows.h"
#include "spreadsheet/spreadsheet_text.h"

namespace qingwu {
namespace {

enum Field { kName, kNumber, kSex, kDorm, kBirth, kFields, kIgnored = kFields };

struct FieldName {
  const char* chinese;  // GBK, as the header and the reasons write it
  const char* english;
  bool isText;
};

constexpr FieldName kFieldNames[kFields] = {
    {"姓名", "name", true},   {"学号", "number", false}, {"性别", "sex", true},
    {"宿舍号", "dorm", false}, {"出生日期", "birth", false},
};

// What a cell of the row holds for its field.
enum class Cell { kMissing, kEmpty, kGood, kNotANumber, kBlank, kNoGbkForm, kTooLong };

const char* reasonText(Cell cell) {
  switch (cell) {
    case Cell::kMissing:
    case Cell::kEmpty:
      return "为空";
    case Cell::kNotANumber:
      return "不是 32 位以内的整数";
    case Cell::kBlank:
      return "含有空白";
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

std::optional<Field> fieldNamed(std::string_view cell) {
  for (int field = 0; field < kFields; ++field) {
    if (cell == kFieldNames[field].chinese || sameIgnoringCase(cell, kFieldNames[field].english)) {
      return static_cast<Field>(field);
    }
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
  if (!text.toGbk(cell, gbk)) return Cell::kNoGbkForm;
  return gbk->size() > kLongestField ? Cell::kTooLong : Cell::kGood;
}

class Importer : public CsvCells {
 public:
  Importer(SpreadsheetText& text, ImportedRecords* result)
      : text_(text), result_(result), tail_(result->records.head()) {
    fieldOfColumn_ = {kName, kNumber, kSex, kDorm, kBirth};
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
    const Field field = column < fieldOfColumn_.size() ? fieldOfColumn_[column] : kIgnored;
    if (field == kIgnored || cells_[field] != Cell::kMissing) return;
    if (kFieldNames[field].isText) {
      cells_[field] = checkText(value, text_, field == kName ? &name_ : &sex_);
      return;
    }
    cells_[field] = value.empty()                               ? Cell::kEmpty
                    : parseNumberField(value, &numbers_[field]) ? Cell::kGood
                                                                 : Cell::kNotANumber;
  }

  // Matches the columns by name when the first row is a header row.
  bool takeHeader(uint64_t row) {
    std::vector<Field> named(firstRow_.size(), kIgnored);
    std::array<bool, kFields> found = {};
    for (size_t column = 0; column < firstRow_.size(); ++column) {
      std::string gbk;
      std::optional<Field> field =
          text_.toGbk(firstRow_[column], &gbk) ? fieldNamed(gbk) : std::nullopt;
      if (!field || found[*field]) continue;
      named[column] = *field;
      found[*field] = true;
    }
    if (std::none_of(found.begin(), found.end(), [](bool f) { return f; })) return false;
    fieldOfColumn_ = std::move(named);
    firstRow_.clear();
    for (int field = 0; field < kFields; ++field) {
      if (!found[field]) {
        report(row, std::string("表头缺少“") + kFieldNames[field].chinese + "”一栏");
        headerIncomplete_ = true;
      }
    }
    return true;
  }

  void takeRecord(uint64_t row) {
    if (headerIncomplete_) return;  // said once, at the header
    for (int field = 0; field < kFields; ++field) {
      if (cells_[field] != Cell::kGood) {
        report(row, std::string(kFieldNames[field].chinese) + reasonText(cells_[field]));
        return;
      }
    }
    tail_ = result_->records.linkAfter(tail_, name_, numbers_[kNumber], sex_, numbers_[kDorm],
                                       numbers_[kBirth]);
    ++result_->recordCount;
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
  std::vector<Field> fieldOfColumn_;
  bool headerDecided_ = false;
  bool headerIncomplete_ = false;
  std::vector<std::string> firstRow_;  // until it is known whether it names the fields
  // The row being read.
  bool rowHasText_ = false;
  std::array<Cell, kFields> cells_ = {};
  std::array<int32_t, kFields> numbers_ = {};
  std::string name_;
  std::string sex_;
};

}  // namespace

void importRecords(std::string_view bytes, ImportedRecords* result) {
  SpreadsheetText text(bytes);
  Importer importer(text, result);
  if (!readCsv(text.csv(), detectDelimiter(text.csv()), importer)) {
    throw std::bad_alloc();  // libcsv's only failure here
  }
}

}  // namespace qingwu
