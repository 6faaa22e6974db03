// Date-time values and their pattern formatting, in the pattern letters hosts know from the
// locale's date and time formats ("dd/mm/yyyy", "hh:nn:ss").
//
//   pv::FormatDateTime("dd mmm yyyy hh:nn", 45000.75)  -> "15 Mar 2023 18:00"
//   pv::FormatDateTime("h:nn am/pm", 0.25)              -> "6:00 am"
//
// A date-time value counts days since 30 December 1899; its fraction is the time of day. For
// values before that day the whole part is the day and the fraction's size the time, so -1.25 is
// 29 December 1899, 06:00.
//
// Pattern letters (either case): d dd (day), ddd dddd (short and long day name), m mm (month),
// mmm mmmm (short and long month name), yy (two-digit year; y too), yyy yyyy (four digits),
// h hh (hour), n nn (minute; m and mm right after an hour mean minutes too), s ss (second),
// z zzz (milliseconds), am/pm and a/p (the half of the day as written, and a 12-hour clock for
// every hour in the pattern), ampm ("AM" or "PM"), / and : (written as they are), text in single
// or double quotes (written without the quotes). Anything else is written as it is. Names are
// English.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pv {

struct TDateTimeParts {
  int Year = 1899, Month = 12, Day = 30;  // Gregorian calendar, Year 1 .. 9999
  int DayOfWeek = 7;                      // 1 Sunday .. 7 Saturday
  int Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

// The first and last day of the supported calendar: 1 January 0001 and 31 December 9999.
inline constexpr double kMinDateTime = -693593.0;
inline constexpr double kMaxDateTime = 2958466.0;  // exclusive

// The parts of a value, its time rounded to the millisecond; nothing for NaN, infinities and
// values outside the years 1 .. 9999.
std::optional<TDateTimeParts> DecodeDateTime(double value);

// The value formatted with the pattern; "" when the value cannot be decoded.
std::string FormatDateTime(std::string_view pattern, double value);

}  // namespace pv
