#pragma once
// The roster file's text form.
//
// `save` writes each record as name, number, sex, dorm and birth separated by
// tabs, then two line ends, so that every second line is empty. The reader
// ignores lines: blank bytes (space and 0x09 to 0x0D) separate fields, and
// every five fields make one record, so hand-made files with spaces, CR LF or
// several records on one line read the same.

#include <cstdint>
#include <string>
#include <string_view>

#include "roster/roster_status.h"
#include "roster/student_list.h"

namespace qingwu {

inline bool isBlankByte(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A field longer than this is a format fault: no record of the program has
// one, and a damaged file (one giant field, a sparse file of zeros) then
// fails at once instead of filling the memory.
inline constexpr size_t kLongestField = 4096;

// A number field: an optional sign and one or more ASCII digits, whose value
// lies in the 32-bit signed range.
bool parseNumberField(std::string_view field, int32_t* value);

// Appends the records of a roster text to a list, piece by piece, so that a
// large file never has to be held whole. A field that a piece cuts off is kept
// until the next piece completes it.
class RosterParser {
 public:
  // REQUIRES: `list` outlives the parser. Records go after its last node.
  explicit RosterParser(StudentList& list);

  // Returns false at the first format fault (a number field that is no
  // 32-bit integer, a field longer than kLongestField); `status()` then says
  // on which line the field starts.
  bool feed(std::string_view piece);
  // The end of the text. A record it cuts off keeps the blank values of the
  // fields it lacks.
  bool finish();

  const RosterStatus& status() const { return status_; }

 private:
  bool takeField(std::string_view field, uint64_t line);
  bool fault(uint64_t line);

  StudentList& list_;
  Student* tail_;
  int fieldIndex_ = 0;
  uint64_t line_ = 1;
  std::string carry_;
  uint64_t carryLine_ = 0;
  RosterStatus status_;
};

// Appends one record in the form `save` writes.
void appendRecord(std::string& out, const Student& record);

}  // namespace qingwu
