/*
 * Turns a table's cell into a field's value: outer blanks go first, then the text mark, then the
 * text becomes GBK for readValue() to judge. A refusal leaves its reason, headed by the field's
 * name, in reason_.
 */
#include "spreadsheet/cell_value.h"

#include "spreadsheet/csv_field.h"
#include "spreadsheet/field_names.h"

namespace qingwu {
namespace {

bool isAscii(std::string_view cell) {
  for (char c : cell) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

bool CellValues::read(Field field, std::string_view cell, std::string* text, int32_t* number,
                      bool dropTextMark) {
  cell = text_.withoutBlanks(cell);
  // The mark counts only as the first character, so blanks before it must be gone by now.
  if (dropTextMark && infoOf(field).kind == FieldKind::kText) cell = withoutTextMark(cell);
  // ASCII is the same in every encoding a file is read in.
  std::string_view gbk = cell;
  if (!isAscii(cell)) {
    if (!text_.toGbk(cell, &gbk_)) {
      return refuse(field, describeFault(ValueFault::kNoGbkForm, text_.shownAsGbk(cell)));
    }
    gbk = gbk_;
  }
  const ValueFault fault = readValue(field, gbk, InnerBlanks::kRemoved, text, number);
  // refuse() returns false, so a fault makes the whole expression false.
  return fault == ValueFault::kNone || refuse(field, describeFault(fault, gbk));
}

bool CellValues::refuse(Field field, std::string reason) {
  reason_ = headerOf(field) + reason;
  return false;
}

}  // namespace qingwu
