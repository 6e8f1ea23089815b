#include "spreadsheet/import/cell_value.h"

#include "spreadsheet/cells/csv_field.h"
#include "spreadsheet/cells/field_names.h"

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
  std::string_view gbk = cell;
  if (infoOf(field).kind == FieldKind::kText) {
    if (dropTextMark) cell = withoutTextMark(cell);
    if (!text_.toGbk(cell, text)) {
      return refuse(field, describeFault(ValueFault::kNoGbkForm, text_.shownAsGbk(cell)));
    }
    // Most names are read as they stand, without a second look.
    if (isPlainText(*text)) return true;
    gbk_.swap(*text);
    gbk = gbk_;
  } else {
    // Most numbers are ASCII digits, which are the same bytes in every
    // encoding a file is read in (and no second byte of a GBK pair).
    if (parseNumberField(cell, number)) return true;
    if (!isAscii(cell)) {
      if (!text_.toGbk(cell, &gbk_)) {
        return refuse(field, describeFault(ValueFault::kNoGbkForm, text_.shownAsGbk(cell)));
      }
      gbk = gbk_;
    }
  }
  const ValueFault fault = readValue(field, gbk, InnerBlanks::kRemoved, text, number);
  return fault == ValueFault::kNone || refuse(field, describeFault(fault, gbk));
}

bool CellValues::refuse(Field field, std::string reason) {
  reason_ = headerOf(field) + reason;
  return false;
}

}  // namespace qingwu
