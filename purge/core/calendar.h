// Day arithmetic for purging by age, and the guard against a wrong clock.
//
// Dates are texts mm-dd-yyyy. The arithmetic keeps the host's rules: years of
// 365 days, a fixed month table without 29 February, fields read by position
// with the number rule. Years are read with their century, so dates after
// 1999 count correctly; a stored two-digit year yy is 20yy for 00-79 and
// 19yy for 80-99.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "purge/core/run_state.h"

namespace purge {

inline constexpr std::array<int, 12> kDaysInMonth = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Days from one date text to another, negative when `to` is earlier: years
// x 365 + day number of `to` - day number of `from`. Fields by position:
// month 1-2, day 4-5, century 7-8, year 9-10; a field without digits is 0. A
// month above 12 counts the whole year's month lengths, one below 1 none.
// Computed in 32 bits, so it cannot overflow.
int32_t daysBetween(std::string_view from, std::string_view to);
// The count of days of a date text that daysBetween subtracts: years x 365
// + day number, so daysBetween(from, to) == dayCount(to) - dayCount(from).
int32_t dayCount(std::string_view date);
// dayCount(storedDateText(storedDate)); a stored date of digits in their
// places is counted without making the texts (the user purge asks for one
// per user). Fails as the texts' reading does.
int32_t storedDayCount(std::string_view storedDate);

// A system date as a date text, "mm-dd-yyyy".
std::string dateText(const dos::DateTime& date);

// A stored date "mm-dd-yy" as a date text: 20yy for 00-79, 19yy for 80-99
// (a year field without digits counts as 00).
std::string storedDateText(std::string_view storedDate);

// When today is before the build date 03-04-1989: deleteDays = 0 and the
// three warning lines on the console (not the log). Otherwise nothing.
void checkClock(RunState& state);

}  // namespace purge
