#pragma once
// The roster as a spreadsheet reads it: CSV in UTF-8 with a byte-order mark
// (what spreadsheet programs look for to read UTF-8), CR LF line ends, a
// header row 姓名,学号,性别,宿舍号,出生日期 and one row per record in roster
// order. Made a block at a time, like the roster file's own saved form.

#include <string>
#include <string_view>

#include "charset/charset_converter.h"
#include "roster/student_list.h"

namespace qingwu {

class RosterCsv {
 public:
  // REQUIRES: `list` outlives the writer and does not change meanwhile.
  explicit RosterCsv(const StudentList& list);

  // The next block of UTF-8 bytes, the byte-order mark and the header first;
  // empty at the end. A view holds until the next call.
  std::string_view next();

  // How many GBK byte sequences had no Unicode form and became U+FFFD.
  size_t replacements() const { return toUtf8_.replacements(); }

 private:
  const Student* record_;
  bool started_ = false;
  CharsetConverter toUtf8_;
  std::string gbk_;
  std::string utf8_;
};

}  // namespace qingwu
