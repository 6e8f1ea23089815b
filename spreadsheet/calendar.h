#pragma once
// Which birth dates are real dates: what the import takes from a typed date
// and what the workbook export writes as a date cell.

namespace qingwu {

// Whether `day`.`month`.`year` is a day of the Gregorian calendar.
constexpr bool isRealDate(int year, int month, int day) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month >= 1 && month <= 12 && day >= 1 &&
         day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

}  // namespace qingwu
