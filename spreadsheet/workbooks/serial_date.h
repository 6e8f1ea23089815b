#pragma once
// A workbook's date system: which day a day number counts from. .xlsx and
// .xls count from 1900 (with the day 1900-02-29 that never was, kept for
// the sake of old spreadsheets) or from 1904; an .ods names its null date.

#include <string>
#include <string_view>

namespace qingwu {

class DateSystem {
 public:
  // Day 1 is 1900-01-01, day 60 the 1900-02-29 that never was, day 61
  // 1900-03-01. Day 0 and below count back from 1899-12-30 as the
  // calendar does.
  static DateSystem from1900();
  // Day 0 is 1904-01-01.
  static DateSystem from1904();
  // Day 0 is the given day (an .ods's null date).
  static DateSystem fromNullDate(int year, int month, int day);

  // The day `serial` falls on (its time of day left out) as yyyymmdd; the
  // day that never was as 19000229. Empty for a number no calendar holds.
  std::string dateText(double serial) const;

 private:
  DateSystem(long dayZero, bool with19000229) : dayZero_(dayZero), with19000229_(with19000229) {}
  long dayZero_;  // in days since 1970-01-01
  bool with19000229_;
};

// yyyymmdd of a date written as ISO 8601 (2008-02-03, 2008-02-03T00:00:00),
// as .ods and .xlsx keep dates in text; empty when it is not one.
std::string isoDateText(std::string_view iso);

// yyyymmdd, the year in at least four digits.
std::string dateText(long year, int month, int day);

}  // namespace qingwu
