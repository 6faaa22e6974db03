// The date-time pattern formatter: the calendar checked day by day against the system's own
// (gmtime; on Windows, whose C library stops at 1970, the FILETIME calendar), the pattern
// letters, and values outside the calendar.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/DateTimeFormat.h"

namespace pv {
namespace {

// The system's calendar date of a whole day number (days since 30 December 1899).
bool SystemDate(double day, std::tm& tm) {
#ifdef _WIN32
  // FILETIME counts 100-nanosecond ticks from 1 January 1601, 109205 days before day 0.
  const auto ticks = static_cast<unsigned long long>((day + 109205) * 864000000000.0);
  const FILETIME ft{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME st{};
  if (!FileTimeToSystemTime(&ft, &st)) return false;
  tm.tm_year = st.wYear - 1900;
  tm.tm_mon = st.wMonth - 1;
  tm.tm_mday = st.wDay;
  tm.tm_wday = st.wDayOfWeek;
  return true;
#else
  const std::time_t t = static_cast<std::time_t>((day - 25569) * 86400);
  return gmtime_r(&t, &tm) != nullptr;
#endif
}

TEST(DateTimeFormat, CalendarAgreesWithTheSystems) {
  // Every tenth day from 1901 to 2100, and the weekday with it.
  for (double day = 366; day < 73051; day += 10) {
    std::tm tm{};
    ASSERT_TRUE(SystemDate(day, tm));
    const auto p = DecodeDateTime(day + 0.5);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->Year, tm.tm_year + 1900) << day;
    EXPECT_EQ(p->Month, tm.tm_mon + 1) << day;
    EXPECT_EQ(p->Day, tm.tm_mday) << day;
    EXPECT_EQ(p->DayOfWeek, tm.tm_wday + 1) << day;
    EXPECT_EQ(p->Hour, 12);
  }
}

TEST(DateTimeFormat, Patterns) {
  const struct {
    const char* pattern;
    double value;
    const char* text;
  } cases[] = {
      {"dd/mm/yyyy", 45000.75, "15/03/2023"},
      {"d/m/yy", 36530, "5/1/00"},
      {"ddd dddd", 45000, "Wed Wednesday"},
      {"mmm mmmm", 45000, "Mar March"},
      {"yyyy", 0, "1899"},
      {"hh:nn:ss", 45000.75, "18:00:00"},
      {"h:n:s", 0.5 + 61.0 / 86400, "12:1:1"},
      {"hh:mm", 0.5 + 5.0 / 1440, "12:05"},       // m after an hour is the minute
      {"mm hh", 31 + 0.5 + 5.0 / 1440, "01 12"},  // before it, the month
      {"h:nn am/pm", 0.25, "6:00 am"},
      {"h:nn AM/PM", 0.75, "6:00 PM"},
      {"hh a/p", 0, "12 a"},
      {"h ampm", 0.5, "12 PM"},
      {"ss.zzz", 1.5 / 86400, "01.500"},
      {"'Day' d \"of\" mmmm", 45000, "Day 15 of March"},
      {"YYYY-MM-DD", 45000, "2023-03-15"},  // letters in either case
      {"dd-'unclosed", 45000, "15-unclosed"},
      {"", 45000, ""},
      {"x", 45000, "x"},
      {"dd hh:nn", -1.25, "29 06:00"},         // before 1899-12-30: the day, then the time of day
      {"hh:nn:ss", 0.9999999999, "00:00:00"},  // rounds up to the next midnight
      {"dd/mm/yyyy", 0.9999999999, "31/12/1899"},
      {"dd/mm/yyyy", -693593, "01/01/0001"},
      {"dd/mm/yyyy", 2958465.5, "31/12/9999"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatDateTime(c.pattern, c.value), c.text) << c.pattern << " " << c.value;
  }
}

TEST(DateTimeFormat, ValuesOutsideTheCalendarGiveNothing) {
  for (double v : {-693594.0, 2958466.0, 1e300, -1e300, std::nan(""), HUGE_VAL}) {
    EXPECT_FALSE(DecodeDateTime(v).has_value()) << v;
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy", v), "") << v;
  }
}

}  // namespace
}  // namespace pv
