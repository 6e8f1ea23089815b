#include "spreadsheet/roster_import.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <new>
#include <optional>

#include "roster/roster_format.h"
#include "spreadsheet/csv_rows.h"
#include "spreadsheet/spreadsheet_text.h"

namespace qingwu {
namespace {

enum Field { kName, kNumber, kSex, kDorm, kBirth, kFields };

struct FieldName {
  const char* chinese;  // GBK, as the header and the reasons write it
  const char* english;
  bool isText;
};

constexpr FieldName kFieldNames[kFields] = {
    {"姓名", "name", true},   {"学号", "number", false}, {"性别", "sex", true},
    {"宿舍号", "dorm", false}, {"出生日期", "birth", false},
};

using Columns = std::array<size_t, kFields>;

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
  cell = trimmed(cell);
  for (int field = 0; field < kFields; ++field) {
    if (cell == kFieldNames[field].chinese || sameIgnoringCase(cell, kFieldNames[field].english)) {
      return static_cast<Field>(field);
    }
  }
  return std::nullopt;
}

bool isEmpty(const CsvRow& row) {
  return std::all_of(row.cells.begin(), row.cells.end(),
                     [](const std::string& cell) { return trimmed(cell).empty(); });
}

std::string reasonFor(Field field, const char* what) {
  return std::string(kFieldNames[field].chinese) + what;
}

// Why `cell` cannot be the field, or nothing; sets `number` for a number.
std::optional<std::string> checkCell(Field field, std::string_view cell, int32_t* number) {
  if (cell.empty()) return reasonFor(field, "为空");
  if (!kFieldNames[field].isText) {
    if (!parseNumberField(cell, number)) return reasonFor(field, "不是 32 位以内的整数");
    return std::nullopt;
  }
  if (std::any_of(cell.begin(), cell.end(), isBlankByte)) return reasonFor(field, "含有空白");
  if (cell.find(kNoGbkForm) != std::string_view::npos) {
    return reasonFor(field, "含有 GBK 中没有的字符");
  }
  if (cell.size() > kLongestField) return reasonFor(field, "超过 4096 字节");
  return std::nullopt;
}

class Importer {
 public:
  explicit Importer(ImportedRecords* result) : result_(result), tail_(result->records.head()) {}

  bool takeRow(const CsvRow& row) {
    if (isEmpty(row)) return true;
    if (!started_) {
      started_ = true;
      if (takeHeader(row)) return true;
    }
    takeRecord(row);
    return true;
  }

 private:
  // Matches the columns by name when the row is a header row.
  bool takeHeader(const CsvRow& row) {
    Columns named;
    named.fill(kUnmatched);
    bool header = false;
    for (size_t column = 0; column < row.cells.size(); ++column) {
      std::optional<Field> field = fieldNamed(row.cells[column]);
      if (!field) continue;
      header = true;
      if (named[*field] == kUnmatched) named[*field] = column;
    }
    if (!header) return false;
    columns_ = named;
    for (int field = 0; field < kFields; ++field) {
      if (named[field] == kUnmatched) {
        report(row.number, std::string("表头缺少“") + kFieldNames[field].chinese + "”一栏");
      }
    }
    return true;
  }

  void takeRecord(const CsvRow& row) {
    std::array<int32_t, kFields> numbers = {};
    std::array<std::string_view, kFields> cells;
    for (int field = 0; field < kFields; ++field) {
      const size_t column = columns_[field];
      cells[field] = column < row.cells.size() ? trimmed(row.cells[column]) : std::string_view();
      if (column == kUnmatched) return;  // the header said so already
      if (std::optional<std::string> reason =
              checkCell(static_cast<Field>(field), cells[field], &numbers[field])) {
        report(row.number, *reason);
        return;
      }
    }
    tail_ = result_->records.linkAfter(tail_, cells[kName], numbers[kNumber], cells[kSex],
                                       numbers[kDorm], numbers[kBirth]);
  }

  void report(uint64_t row, std::string reason) {
    if (result_->badRows.size() < ImportedRecords::kReportedBadRows) {
      result_->badRows.push_back({row, std::move(reason)});
    }
    ++result_->badRowCount;
  }

  static constexpr size_t kUnmatched = static_cast<size_t>(-1);

  ImportedRecords* result_;
  Student* tail_;
  bool started_ = false;
  Columns columns_ = {0, 1, 2, 3, 4};
};

}  // namespace

void importRecords(std::string_view bytes, ImportedRecords* result) {
  const std::string text = spreadsheetTextAsGbk(bytes);
  Importer importer(result);
  const bool read = readCsvRows(text, detectDelimiter(text),
                                [&importer](const CsvRow& row) { return importer.takeRow(row); });
  if (!read) throw std::bad_alloc();  // libcsv's only failure here
}

}  // namespace qingwu
