/*
 * Turns a student list into UTF-8 CSV block by block: each call gathers GBK rows from where the
 * last one stopped, then converts them together. The returned view points into a buffer that the
 * next call overwrites.
 */
#include "spreadsheet/roster_csv.h"

#include "roster/decimal.h"
#include "spreadsheet/csv_field.h"

namespace qingwu {
namespace {

constexpr size_t kBlockSize = 1 << 18;
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

void appendRow(std::string& gbk, const Student& record) {
  appendCsvField(gbk, record.name());
  gbk += ',';
  gbk += Decimal(record.number()).view();
  gbk += ',';
  appendCsvField(gbk, record.sex());
  gbk += ',';
  gbk += Decimal(record.dorm()).view();
  gbk += ',';
  gbk += Decimal(record.birth()).view();
  gbk += "\r\n";
}

}  // namespace

RosterCsv::RosterCsv(const StudentList& list)
    : record_(list.first()), toUtf8_("UTF-8", "GBK", kReplacementCharacter) {
  gbk_.reserve(kBlockSize + 8192);
  utf8_.reserve(2 * kBlockSize);
}

std::string_view RosterCsv::next() {
  gbk_.clear();
  utf8_.clear();
  // The mark is already UTF-8, so it bypasses the converter; an empty list still gets its header.
  if (!started_) {
    started_ = true;
    utf8_ = kByteOrderMark;
    gbk_ = "姓名,学号,性别,宿舍号,出生日期\r\n";
  }
  // Size is checked before each row, so the last may pass kBlockSize.
  for (; record_ != nullptr && gbk_.size() < kBlockSize; record_ = record_->next()) {
    appendRow(gbk_, *record_);
  }
  // Every block ends with a row, so no character is cut between two blocks.
  toUtf8_.convert(gbk_, utf8_, true);
  return utf8_;
}

}  // namespace qingwu
