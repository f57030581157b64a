/*
 * Turns mm-dd-yyyy texts and stored mm-dd-yy dates into day counts of 365-day years with a fixed
 * month table, reading each field by position through readNumberField. storedDayCount counts
 * all-digit stored dates directly and sends any other date through storedDateText and dayCount,
 * with the same result either way. checkClock compares the platform clock with kBuildDate and
 * zeroes deleteDays when the clock is earlier.
 */
#include "purge/core/calendar.h"

#include <algorithm>
#include <cstdio>

#include "purge/core/options.h"
#include "purge/core/output.h"
#include "purge/core/trap.h"

namespace purge {

namespace {

int field(std::string_view text, size_t position, size_t width) {
  // A start past the end reads as 0, and substr trims a field that runs off the end, so for "12-0"
  // the day field is "0" and the year fields are 0.
  if (position > text.size()) return 0;
  return readNumberField(text.substr(position, width));
}

// By month 0-13: the days of the months before it (month 13 and above: all
// twelve; 1 and below: none).
constexpr auto kDaysBeforeMonth = [] {
  std::array<int32_t, 14> days{};
  // Each entry adds the previous month's length: days[3] = 31 + 28 = 59 and days[13] = 365, while
  // entries 0 and 1 stay 0.
  for (size_t month = 2; month <= 13; ++month) days[month] = days[month - 1] + kDaysInMonth[month - 2];
  return days;
}();

// Example: month 3, day 4 gives 59 + 4 = 63; the day itself is never range-checked.
int32_t dayNumber(int month, int day) { return kDaysBeforeMonth[static_cast<size_t>(std::clamp(month, 0, 13))] + day; }

}  // namespace

int32_t dayCount(std::string_view date) {
  int32_t year = field(date, 6, 2) * 100 + field(date, 8, 2);
  return year * 365 + dayNumber(field(date, 0, 2), field(date, 3, 2));
}

int32_t storedDayCount(std::string_view storedDate) {
  auto digit = [&](size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(storedDate[at]) - '0'); };
  if (storedDate.size() == 8) {
    const unsigned m1 = digit(0), m2 = digit(1), d1 = digit(3), d2 = digit(4), y1 = digit(6), y2 = digit(7);
    // A character other than a digit wraps the unsigned subtraction to a huge value, which fails
    // this test and sends the date to the text path; positions 2 and 5 are never examined.
    if (std::max({m1, m2, d1, d2, y1, y2}) <= 9) {
      const auto yy = static_cast<int32_t>(y1 * 10 + y2);
      const int32_t year = (yy >= 80 ? 1900 : 2000) + yy;
      return year * 365 + dayNumber(static_cast<int>(m1 * 10 + m2), static_cast<int>(d1 * 10 + d2));
    }
  }
  return dayCount(storedDateText(storedDate));
}

int32_t daysBetween(std::string_view from, std::string_view to) { return dayCount(to) - dayCount(from); }

std::string dateText(const dos::DateTime& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.month, date.day, date.year);
  return text;
}

std::string storedDateText(std::string_view storedDate) {
  std::string date(storedDate.substr(0, 8));
  date.resize(8, ' ');
  // Two characters read as at most 99 either way: no overflow to fear.
  const int year = readNumberField(date.substr(6, 2));
  return date.substr(0, 6) + (year >= 80 ? "19" : "20") + date.substr(6, 2);
}

void checkClock(RunState& state) {
  std::string today;
  int32_t days = 0;
  bool known = guarded(DriverTrap{state}, DriverTrap::driver, [&] {
    today = dateText(state.platform->now());
    days = daysBetween(kBuildDate, today);
  });
  if (!known || days >= 0) return;
  state.settings.deleteDays = 0;
  consoleLine(state, " ---  WARNING.... The System Clock Contains the Wrong Date      ---");
  consoleLine(state, " ---  TODAY IS NOT  " + today + ",  OLD MESSAGES or USERS won't be deleted  ---");
  consoleLine(state, "");
  diagnoseWarning(
      state, state.command.fileSpec,
      "the system clock reads " + today + ", before " + std::string(kBuildDate) + "; nothing is purged for its age");
}

}  // namespace purge
