#include "purge/core/calendar.h"

#include <cstdio>

#include "purge/core/options.h"
#include "purge/core/output.h"
#include "purge/core/trap.h"

namespace purge {

namespace {

int field(std::string_view text, size_t position, size_t width) {
  if (position > text.size()) return 0;
  return readNumberField(text.substr(position, width));
}

int dayNumber(int month, int day) {
  int total = day;
  for (int m = 1; m < month && m <= 12; ++m) total += kDaysInMonth[m - 1];
  return total;
}

int32_t dayCount(std::string_view date) {
  int32_t year = field(date, 6, 2) * 100 + field(date, 8, 2);
  return year * 365 + dayNumber(field(date, 0, 2), field(date, 3, 2));
}

}  // namespace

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
