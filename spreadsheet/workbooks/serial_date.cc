/*
 * Converts between day numbers and calendar dates, and writes dates as yyyymmdd. A DateSystem
 * holds its day zero as days since 1970-01-01, worked out by daysFromCivil; its dateText adds the
 * serial to that and civilText turns the sum back into year, month and day. isoDateText takes a
 * written date apart without day arithmetic, and both ways end in the free dateText.
 */
#include "spreadsheet/workbooks/serial_date.h"

#include <cmath>
#include <cstdio>

namespace qingwu {
namespace {

// Days since 1970-01-01 of a day of the (proleptic) Gregorian calendar.
long daysFromCivil(long year, int month, int day) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last, where it shifts no other month.
  year -= month <= 2 ? 1 : 0;
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long yoe = year - era * 400;
  // (153 * m + 2) / 5 is the number of days before month m counted from March: 0, 31, 61 and so
  // on.
  const long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year era has 146097 days. For 1970-01-01, era is 4 and doe 135080, so 584388 + 135080 -
  // 719468 gives 0.
  return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil, with the same eras and March-based years.
std::string civilText(long days) {
  const long z = days + 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  // Leap days are taken out before dividing by 365. The last term keeps an era's final day, doe
  // 146096, in year 399 instead of 400.
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return dateText(yoe + era * 400 + (month <= 2 ? 1 : 0), month, day);
}

}  // namespace

// Counting from 1899-12-30 puts serial 61 on 1900-03-01, so only the serials before it need
// mending in dateText.
DateSystem DateSystem::from1900() { return DateSystem(daysFromCivil(1899, 12, 30), true); }

DateSystem DateSystem::from1904() { return DateSystem(daysFromCivil(1904, 1, 1), false); }

DateSystem DateSystem::fromNullDate(int year, int month, int day) {
  return DateSystem(daysFromCivil(year, month, day), false);
}

std::string DateSystem::dateText(double serial) const {
  // Past any year a calendar program shows (9999) by far.
  if (!std::isfinite(serial) || std::fabs(serial) > 1e8) return "";
  // The bound above keeps this cast within long's range. Floor, unlike truncation, puts -0.25 on
  // day -1.
  long day = static_cast<long>(std::floor(serial));
  // Serial 59 moves to 60 and gives 19000228, serial 60 is answered directly, and 61 onwards needs
  // no shift.
  if (with19000229_ && day >= 1 && day <= 60) {
    if (day == 60) return "19000229";
    ++day;  // 1900-01-01 is day 1, not day 2 of a calendar with no 1900-02-29
  }
  return civilText(dayZero_ + day);
}

std::string isoDateText(std::string_view iso) {
  // [-]yyyy-mm-dd, the year in four digits or more.
  size_t at = iso.substr(0, 1) == "-" ? 1 : 0;
  const size_t dash = iso.find('-', at);
  // Once the size is known to reach dash + 6, the fixed offsets read below all lie inside the
  // text; in "2008-02-03" dash is 4 and the size exactly 10.
  if (dash == std::string_view::npos || dash - at < 4 || iso.size() < dash + 6 ||
      iso[dash + 3] != '-') {
    return "";
  }
  long year = 0;
  for (; at < dash; ++at) {
    // Checking the year before it is multiplied keeps a long run of digits from overflowing it.
    if (iso[at] < '0' || iso[at] > '9' || year > 1000000) return "";
    year = year * 10 + (iso[at] - '0');
  }
  if (iso[0] == '-') year = -year;
  auto twoDigits = [&](size_t from, int* value) {
    if (iso[from] < '0' || iso[from] > '9' || iso[from + 1] < '0' || iso[from + 1] > '9') return false;
    *value = (iso[from] - '0') * 10 + (iso[from + 1] - '0');
    return true;
  };
  int month = 0;
  int day = 0;
  if (!twoDigits(dash + 1, &month) || !twoDigits(dash + 4, &day)) return "";
  // The date may end the text or be followed by a time, which is not looked at.
  if (iso.size() > dash + 6 && iso[dash + 6] != 'T' && iso[dash + 6] != ' ') return "";
  return dateText(year, month, day);
}

std::string dateText(long year, int month, int day) {
  char text[32];
  // The sign is written apart so that the padding counts digits only: year -44 gives "-0044",
  // where %04ld alone would give "-044".
  std::snprintf(text, sizeof text, "%s%04ld%02d%02d", year < 0 ? "-" : "", year < 0 ? -year : year,
                month, day);
  return text;
}

}  // namespace qingwu
