// Date-time decoding (days since 1899-12-30 to a Gregorian date and a time of day) and the
// pattern formatter.
#include "platform/DateTimeFormat.h"

#include <cmath>
#include <cstdint>

namespace pv {

namespace {

constexpr std::int64_t kMSecsPerDay = 86400000;
// Days from 1970-01-01 back to 1899-12-30, the day a date-time value of 0 stands for.
constexpr std::int64_t kDaysTo1970 = 25569;

constexpr const char* kShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kLongMonths[12] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
constexpr const char* kShortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kLongDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};

// The civil date of a day counted from 1970-01-01 (proleptic Gregorian calendar).
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  // Shifts the day count to start on 1 March of year 0, 719468 days before 1970-01-01, and splits
  // it into 400-year eras of 146097 days, flooring for negative counts. Years start in March, so a
  // leap day falls at the end of its year.
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Worked for z = 0: era 4, doe 135080, yoe 369, doy 306 and mp 10, which give day 1, month 1 and
  // year 369 + 1600 + 1 = 1970.
  const std::int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

bool StartsWithNoCase(std::string_view text, std::size_t pos, std::string_view word) {
  // Callers pass a pos within text, so the subtraction does not wrap.
  if (text.size() - pos < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (Upper(text[pos + i]) != Upper(word[i])) return false;
  }
  return true;
}

// Pads with leading zeros up to digits and never truncates: (7, 2) gives "07" and (2023, 2) gives
// "2023".
void AppendNumber(std::string& out, int value, int digits) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) < digits)
    out.append(static_cast<std::size_t>(digits) - s.size(), '0');
  out += s;
}

// Whether the pattern, outside quoted text, names a half of the day: hours then count to 12.
bool UsesTwelveHourClock(std::string_view p) {
  // Quoted text is skipped; an unclosed quote ends the scan, because the formatter writes the rest
  // as text.
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i] == '\'' || p[i] == '"') {
      const std::size_t close = p.find(p[i], i + 1);
      if (close == std::string_view::npos) return false;
      i = close;
    } else if (StartsWithNoCase(p, i, "am/pm") || StartsWithNoCase(p, i, "a/p") ||
               StartsWithNoCase(p, i, "ampm")) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<TDateTimeParts> DecodeDateTime(double value) {
  // Written as a negated range test so that NaN fails too.
  if (!(value >= kMinDateTime && value < kMaxDateTime)) return std::nullopt;
  const double whole = std::trunc(value);
  std::int64_t days = static_cast<std::int64_t>(whole);
  // The whole part truncates toward zero and the time uses the fraction's size: -1.25 gives day -1
  // and 21600000 ms, which is 06:00.
  std::int64_t ms =
      static_cast<std::int64_t>(std::nearbyint(std::fabs(value - whole) * kMSecsPerDay));
  // A time that rounds up to a whole day is the next midnight.
  if (ms >= kMSecsPerDay) {
    ms -= kMSecsPerDay;
    // Moves one day away from zero, so the rounded time stays on the value's own side:
    // 0.9999999999 becomes day 1 at 00:00.
    days += value < 0 ? -1 : 1;
  }
  TDateTimeParts p;
  CivilFromDays(days - kDaysTo1970, p.Year, p.Month, p.Day);
  // Rounding can carry the last day of 9999 into year 10000, which is refused here.
  if (p.Year < 1 || p.Year > 9999) return std::nullopt;
  // 1899-12-30 was a Saturday.
  p.DayOfWeek = static_cast<int>(((days % 7) + 7 + 6) % 7) + 1;
  p.Hour = static_cast<int>(ms / 3600000);
  p.Minute = static_cast<int>(ms / 60000 % 60);
  p.Second = static_cast<int>(ms / 1000 % 60);
  p.MilliSecond = static_cast<int>(ms % 1000);
  return p;
}

std::string FormatDateTime(std::string_view pattern, double value) {
  const std::optional<TDateTimeParts> parts = DecodeDateTime(value);
  if (!parts) return {};
  const TDateTimeParts& t = *parts;
  // Decided once for the whole pattern, so every hour in it uses the same clock.
  const bool twelve = UsesTwelveHourClock(pattern);
  std::string out;
  char last_letter = 0;
  std::size_t i = 0;
  // The length of the run of the letter at i (either case), moving i past it.
  auto run = [&](char letter) {
    std::size_t n = 0;
    while (i < pattern.size() && Upper(pattern[i]) == letter) {
      ++i;
      ++n;
    }
    return n;
  };
  while (i < pattern.size()) {
    const char c = pattern[i];
    char token = Upper(c);
    if (token >= 'A' && token <= 'Z') {
      // An M whose nearest letter before it is an hour letter means minutes, so "hh:mm" writes
      // minutes while "mm/dd hh" writes a month.
      if (token == 'M' && last_letter == 'H') token = 'N';
      last_letter = token;
    }
    switch (token) {
      case 'Y': {
        const std::size_t n = run('Y');
        // One or two letters give the year modulo 100 in two digits; three or more give four
        // digits.
        if (n <= 2)
          AppendNumber(out, t.Year % 100, 2);
        else
          AppendNumber(out, t.Year, 4);
        break;
      }
      case 'M': {
        const std::size_t n = run('M');
        if (n <= 2)
          AppendNumber(out, t.Month, static_cast<int>(n));
        else
          out += (n == 3 ? kShortMonths : kLongMonths)[t.Month - 1];
        break;
      }
      case 'D': {
        std::size_t n = run('D');
        // Runs longer than four are a long day name and the letters left over.
        while (n > 0) {
          // "dddddd" writes the long day name, then a two-digit day.
          const std::size_t k = n > 4 ? 4 : n;
          if (k <= 2)
            AppendNumber(out, t.Day, static_cast<int>(k));
          else
            out += (k == 3 ? kShortDays : kLongDays)[t.DayOfWeek - 1];
          n -= k;
        }
        break;
      }
      case 'H': {
        const std::size_t n = run('H');
        int hour = t.Hour;
        if (twelve) {
          // Hour 0 becomes 12 and hour 13 becomes 1.
          hour %= 12;
          if (hour == 0) hour = 12;
        }
        AppendNumber(out, hour, n >= 2 ? 2 : 1);
        break;
      }
      case 'N': {
        // "m" after an hour arrives here as well.
        const std::size_t n = run(Upper(c));
        AppendNumber(out, t.Minute, n >= 2 ? 2 : 1);
        break;
      }
      case 'S': {
        const std::size_t n = run('S');
        AppendNumber(out, t.Second, n >= 2 ? 2 : 1);
        break;
      }
      case 'Z': {
        const std::size_t n = run('Z');
        // z and zz write the milliseconds unpadded; three or more letters pad them to three
        // digits.
        AppendNumber(out, t.MilliSecond, n >= 3 ? 3 : 1);
        break;
      }
      case 'A': {
        const bool pm = t.Hour >= 12;
        if (StartsWithNoCase(pattern, i, "am/pm")) {
          // Written in the pattern's own letter case.
          out += pm ? pattern.substr(i + 3, 2) : pattern.substr(i, 2);
          i += 5;
        } else if (StartsWithNoCase(pattern, i, "a/p")) {
          // The a or p exactly as the pattern writes it.
          out += pm ? pattern[i + 2] : pattern[i];
          i += 3;
        } else if (StartsWithNoCase(pattern, i, "ampm")) {
          out += pm ? "PM" : "AM";
          i += 4;
        } else {
          // A lone a or A is plain text.
          out += c;
          ++i;
        }
        break;
      }
      case '\'':
      case '"': {
        const std::size_t close = pattern.find(c, i + 1);
        // An unclosed quote takes the rest of the pattern as text.
        const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
        out += pattern.substr(i + 1, end - i - 1);
        i = close == std::string_view::npos ? pattern.size() : close + 1;
        break;
      }
      default:
        out += c;
        ++i;
        break;
    }
  }
  return out;
}

}  // namespace pv
