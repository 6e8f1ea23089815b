#pragma once
// The text of a spreadsheet file. The file is UTF-8, with or without a
// byte-order mark, or GBK, which is what a Chinese spreadsheet program saves
// as CSV by default: a file that is not valid UTF-8 is read as GBK. Either
// way its delimiters, quotes, line ends and blanks are ASCII, which no
// other character's bytes are, so the file is read as it is, and only the
// cells that become texts of the roster are turned into GBK.

#include <string>
#include <string_view>

#include "charset/charset_converter.h"

namespace qingwu {

class SpreadsheetText {
 public:
  // Finds the encoding of the file's `bytes`.
  // REQUIRES: `bytes` outlive the text.
  explicit SpreadsheetText(std::string_view bytes);

  // The bytes to read as CSV: the file's, less a byte-order mark.
  std::string_view csv() const { return csv_; }

  // Puts the GBK bytes of `cell` in `gbk`; false when a character of it has
  // no GBK form (or, in a GBK file, is no GBK character).
  bool toGbk(std::string_view cell, std::string* gbk);

 private:
  std::string_view csv_;
  bool utf8_;
  CharsetConverter fromUtf8_;
  CharsetConverter fromGbk_;  // only to check a GBK file's cells
};

}  // namespace qingwu
