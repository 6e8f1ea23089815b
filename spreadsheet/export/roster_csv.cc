#include "spreadsheet/export/roster_csv.h"

#include "charset/byte_order_mark.h"
#include "roster/decimal.h"
#include "spreadsheet/cells/csv_field.h"
#include "spreadsheet/cells/field_names.h"

namespace qingwu {
namespace {

constexpr size_t kCsvBlock = 1 << 18;

void appendRow(std::string& gbk, const Student& record) {
  for (const FieldInfo& info : kFields) {
    if (info.field != kFields.front().field) gbk += ',';
    if (info.kind == FieldKind::kText) {
      appendCsvField(gbk, record.text(info.field));
    } else {
      gbk += Decimal(record.number(info.field)).view();
    }
  }
  gbk += "\r\n";
}

bool holdsAControlCharacter(const Student& record) {
  for (const FieldInfo& info : kFields) {
    if (info.kind == FieldKind::kText && hasControlCharacter(record.text(info.field))) return true;
  }
  return false;
}

// The row of a record with a control character, in UTF-8: the mark is
// decided on the text as it is, the cells show each control character's
// picture, which GBK has no form for.
void appendRowWithControlPictures(std::string& utf8, const Student& record,
                                  CharsetConverter& toUtf8) {
  for (const FieldInfo& info : kFields) {
    if (info.field != kFields.front().field) utf8 += ',';
    if (info.kind == FieldKind::kText) {
      const std::string_view text = record.text(info.field);
      appendCsvField(utf8, withControlPictures(toUtf8.convertAll(text)), needsTextMark(text));
    } else {
      utf8 += Decimal(record.number(info.field)).view();
    }
  }
  utf8 += "\r\n";
}

// "姓名,学号,性别,宿舍号,出生日期" and the line end.
std::string headerRow() {
  std::string header;
  for (const FieldInfo& info : kFields) {
    if (!header.empty()) header += ',';
    header += headerOf(info.field);
  }
  return header + "\r\n";
}

}  // namespace

RosterCsv::RosterCsv(const StudentList& list)
    : record_(list.first()), toUtf8_("UTF-8", "GBK", kUtf8ReplacementCharacter) {
  gbk_.reserve(kCsvBlock + 8192);
  utf8_.reserve(2 * kCsvBlock);
}

std::string_view RosterCsv::next() {
  gbk_.clear();
  utf8_.clear();
  if (!started_) {
    started_ = true;
    utf8_ = kUtf8ByteOrderMark;
    gbk_ = headerRow();
  }
  for (; record_ != nullptr && gbk_.size() < kCsvBlock; record_ = record_->next()) {
    if (!holdsAControlCharacter(*record_)) {
      appendRow(gbk_, *record_);
      continue;
    }
    toUtf8_.convert(gbk_, utf8_, true);
    gbk_.clear();
    appendRowWithControlPictures(utf8_, *record_, toUtf8_);
  }
  // Every block ends with a row, so no character is cut between two blocks.
  toUtf8_.convert(gbk_, utf8_, true);
  return utf8_;
}

}  // namespace qingwu
