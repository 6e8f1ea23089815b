#pragma once
// A table's cells in GBK, the roster's character set: a UTF-8 cell is
// converted, a GBK one checked; and the blanks around a cell, in either.

#include <string>
#include <string_view>

#include "charset/charset_converter.h"
#include "charset/gbk_of_utf8.h"
#include "spreadsheet/cells/cell_table.h"

namespace qingwu {

class CellCharset {
 public:
  explicit CellCharset(CellEncoding encoding);

  // Puts the GBK bytes of `cell` in `gbk`; false when a character of it has
  // no GBK form (or, in a GBK table, is no GBK character). Blanks that GBK has
  // no form for (a no-break space, the other Unicode spaces, a zero-width
  // space) become spaces, and Unicode's line and paragraph separators line
  // ends: a list typed with them reads as one typed with ASCII blanks.
  bool toGbk(std::string_view cell, std::string* gbk);

  // `cell` without the blanks around it: ASCII blanks, Unicode's blanks in a
  // UTF-8 text (the ideographic space among them), ideographic spaces in a
  // GBK one.
  std::string_view withoutBlanks(std::string_view cell) const;

  // `cell` as a message can show it, in GBK: what toGbk() gives, with a '?'
  // for each character that has no GBK form (or is none).
  std::string shownAsGbk(std::string_view cell);

 private:
  bool utf8_;
  GbkOfUtf8 fromUtf8_;
  CharsetConverter fromGbk_;  // only to check a GBK table's cells
};

}  // namespace qingwu
