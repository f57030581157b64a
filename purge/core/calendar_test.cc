/*
 * Checks the day arithmetic against hand-computed counts, the stored-year century rule, agreement
 * between both storedDayCount paths, and checkClock's console output and deleteDays around the
 * build date on a fake platform.
 */
#include "purge/core/calendar.h"

#include <gtest/gtest.h>

#include "platform/fake_platform.h"

namespace purge {
namespace {

// First case traced: (1990 x 365 + 15) - (1989 x 365 + 63) = 365 - 48 = 317. Last case: month 13
// counts 365 + 1 = 366 against 334 + 31 = 365, giving -1.
TEST(CalendarTest, DaysBetween) {
  struct Case {
    const char* from;
    const char* to;
    int days;
  } cases[] = {
      {"03-04-1989", "01-15-1990", 317},
      {"12-31-1988", "01-01-1989", 1},
      {"02-28-1988", "03-01-1988", 1},  // no 29 February
      {"03-04-1989", "03-04-1989", 0},
      {"03-04-1989", "03-03-1989", -1},
      {"11-01-2026", "12-12-2026", 41},
      {"12-31-1999", "01-01-2000", 1},                // across the century
      {"01-01-1900", "12-12-2026", 126 * 365 + 345},  // far past 16 bits, no overflow
      {"01-10-2026", "12-12-2026", 336},              // month 1 adds no month lengths
      {"12-01-2026", "12-12-2026", 11},
      {"  -  -    ", "  -  -    ", 0},   // blank fields read as 0
      {"13-01-2026", "12-31-2026", -1},  // month 13 counts the whole year
  };
  for (const Case& c : cases) EXPECT_EQ(daysBetween(c.from, c.to), c.days) << c.from << " -> " << c.to;
}

TEST(CalendarTest, StoredYearsBefore80AreThisCentury) {
  EXPECT_EQ(storedDateText("11-01-26"), "11-01-2026");
  EXPECT_EQ(storedDateText("12-31-99"), "12-31-1999");
  EXPECT_EQ(storedDateText("01-01-00"), "01-01-2000");
  EXPECT_EQ(storedDateText("06-30-79"), "06-30-2079");
  EXPECT_EQ(storedDateText("06-30-80"), "06-30-1980");
  // Converted stored dates must line up with full texts, so 26 lands in 2026 and 99 in 1999 across
  // the century boundary.
  EXPECT_EQ(daysBetween(storedDateText("11-01-26"), "12-12-2026"), 41);
  EXPECT_EQ(daysBetween(storedDateText("12-31-99"), "01-01-2000"), 1);
}

// The direct digit path and the text path must agree, so the list mixes all-digit dates with
// blanks, slashes, letters and a short date that only the text path can read.
TEST(CalendarTest, StoredDayCountIsTheCountOfTheStoredDateText) {
  // Digits in their places (the direct count), months out of range, and
  // fields that are not all digits (read by the number rule).
  for (std::string_view stored : {"11-01-26", "12-31-99", "01-01-00", "02-29-80", "00-15-50", "13-40-79", "99-99-99",
                                  " 1-05-26", "1/ 5/26 ", "ab-cd-ef", "03-04-8"}) {
    EXPECT_EQ(storedDayCount(stored), dayCount(storedDateText(stored))) << stored;
  }
  EXPECT_EQ(dayCount("12-12-2026") - storedDayCount("11-01-26"), daysBetween("11-01-2026", "12-12-2026"));
}

TEST(CalendarTest, DateTextOfTheSystemDate) {
  EXPECT_EQ(dateText(dos::DateTime{2026, 3, 4}), "03-04-2026");
  EXPECT_EQ(dateText(dos::DateTime{1989, 12, 31}), "12-31-1989");
}

struct ClockCase {
  dos::DateTime today;
  bool warns;
};

class CheckClockTest : public ::testing::TestWithParam<ClockCase> {};

// Remote output makes the line ends "\r\n", and deleteDays starts at 30 so an untouched value can
// be told from the zero the warning sets.
TEST_P(CheckClockTest, WarnsOnlyForADateBeforeTheBuildDate) {
  dos::FakePlatform fake;
  fake.clock = GetParam().today;
  RunState state;
  state.platform = &fake;
  state.output.remote = true;
  state.output.lineEnd = "\r\n";
  common::consoleOpen(state.console, fake, common::ScreenKind::lines, 24);
  state.settings.deleteDays = 30;
  checkClock(state);
  common::consoleClose(state.console);
  if (GetParam().warns) {
    EXPECT_EQ(state.settings.deleteDays, 0);
    EXPECT_EQ(fake.output,
              " ---  WARNING.... The System Clock Contains the Wrong Date      ---\r\n"
              " ---  TODAY IS NOT  " +
                  dateText(GetParam().today) + ",  OLD MESSAGES or USERS won't be deleted  ---\r\n\r\n");
  } else {
    EXPECT_EQ(state.settings.deleteDays, 30);
    EXPECT_EQ(fake.output, "");
  }
}

// The build date itself gives 0 days and does not warn, one day before it warns, and 2088 is read
// with its full year, so it stays after the build date.
INSTANTIATE_TEST_SUITE_P(Days, CheckClockTest,
                         ::testing::Values(ClockCase{{1989, 3, 3}, true}, ClockCase{{1989, 3, 4}, false},
                                           ClockCase{{1988, 12, 31}, true}, ClockCase{{2026, 12, 12}, false},
                                           ClockCase{{2000, 1, 1}, false}, ClockCase{{2088, 6, 1}, false}));

}  // namespace
}  // namespace purge
