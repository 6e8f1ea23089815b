#pragma once
// A spreadsheet cell read as the value of a field, or the reason it is none.
// The cell, in its file's encoding, becomes GBK (toGbk: blanks GBK lacks
// become ASCII ones) and is then read by the field's rule (roster/field_rules.h,
// as an import: blanks around dropped, blanks inside a text removed,
// full-width digits taken, a line break in a text refused). A leading ' is a
// text mark, dropped from a text. The reason names the field by its header
// and shows the cell as it was: 学号「20240301005」超出范围（最大 2147483647）.

#include <cstdint>
#include <string>
#include <string_view>

#include "roster/field_rules.h"
#include "spreadsheet/cells/cell_charset.h"

namespace qingwu {

class CellValues {
 public:
  // REQUIRES: `text` outlives the reader.
  explicit CellValues(CellCharset& text) : text_(text) {}

  // Reads `cell` as a value of `field`: a text to `text`, a number to
  // `number`. False when it is none; reason() then says why, in GBK.
  bool read(Field field, std::string_view cell, std::string* text, int32_t* number,
            bool dropTextMark = true);

  const std::string& reason() const { return reason_; }

 private:
  bool refuse(Field field, std::string reason);

  CellCharset& text_;
  std::string gbk_;
  std::string reason_;
};

}  // namespace qingwu
