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

#include "roster/decimal.h"
#include "roster/field_rules.h"
#include "roster/roster_status.h"
#include "roster/student_list.h"

namespace qingwu {

// Where blanks stand in the roster text, and so which blanks a save writes
// there (savedGap).
enum class Gap { kBeforeTheFirstField, kBetweenFields, kAfterARecord };

// The saved form's blanks at `gap`: nothing before the first field, a tab
// between two fields of a record, an empty line after each record.
constexpr std::string_view savedGap(Gap gap) {
  return gap == Gap::kBeforeTheFirstField ? "" : gap == Gap::kBetweenFields ? "\t" : "\n\n";
}

// Appends the records of a roster text to a list, piece by piece, so that a
// large file never has to be held whole. A field that a piece cuts off is kept
// until the next piece completes it.
class RosterParser {
 public:
  // How records are read: a record that lies whole in a piece at once (the
  // fast way, for the roster's usual shape), or every record field by field
  // (the plain way, which the fast way falls back to and is checked against).
  enum class Reading { kWholeRecords, kFieldByField };

  // REQUIRES: `list` outlives the parser. Records go after its last node.
  explicit RosterParser(StudentList& list, Reading reading = Reading::kWholeRecords);

  // Returns false at the first format fault (a number field that is no
  // 32-bit integer, a field longer than kLongestField); `status()` then says
  // on which line the field starts.
  bool feed(std::string_view piece);
  // The end of the text. A record it cuts off keeps the blank values of the
  // fields it lacks.
  bool finish();

  const RosterStatus& status() const { return status_; }

  // After finish(): whether the text was exactly the form a save writes, so
  // that saving the records read would write the same bytes again.
  bool canonical() const { return canonical_; }

 private:
  // Reads the record that starts at `*at` when it lies whole before `end`
  // with a blank after it, as field by field; returns false, having read
  // nothing, for a record that the piece cuts off or that has a fault.
  bool takeWholeRecord(const char** at, const char* end);
  // takeWholeRecord, then the records after it for as long as each follows
  // the one before with the saved gap.
  bool takeWholeRecords(const char** at, const char* end);
  bool takeField(std::string_view field, uint64_t line);
  bool fault(uint64_t line);
  // Links the record read so far; the fields it lacks keep the blank values.
  void linkRecord();
  // Notes the blank bytes before the next field, and compares them with the
  // saved form's where the field starts, for canonical().
  void noteBlanks(const char* from, const char* to);
  void checkGap(Gap gap);
  Gap gapBeforeNextField() const;

  StudentList& list_;
  Reading reading_;
  Student* tail_;
  int fieldIndex_ = 0;
  uint64_t line_ = 1;
  std::string carry_;
  uint64_t carryLine_ = 0;
  // The record being read: it becomes one node when its last field is in.
  std::string name_;
  int32_t number_ = 0;
  std::string sex_;
  int32_t dorm_ = 0;
  int32_t birth_ = 0;
  // The blank bytes since the last field (their first three are enough to
  // tell a saved gap from anything else), and what was seen.
  char blanks_[3] = {};
  size_t blankCount_ = 0;
  bool fieldSeen_ = false;
  bool canonical_ = true;
  RosterStatus status_;
};

// The bytes a record takes in the saved form besides its fields: a tab
// between two fields and two line ends.
inline constexpr size_t kRecordSeparators = kFieldCount - 1 + 2;

// The most bytes that writeRecord() writes for `record`.
inline size_t longestRecord(const Student& record) {
  size_t longest = kRecordSeparators;
  for (const FieldInfo& info : kFields) {
    longest += info.kind == FieldKind::kText ? record.text(info.field).size() : kLongestDecimal;
  }
  return longest;
}

// Writes one record in the form `save` writes at `out`, which has room for
// longestRecord() bytes, and returns the end of it.
char* writeRecord(char* out, const Student& record);

}  // namespace qingwu
