// The locale settings on Windows, read with GetLocaleInfoEx.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/DateTimeFormat.h"
#include "platform/FormatSettings.h"

namespace pv {
namespace {

TEST(WindowsLocale, SeparatorsAndPatternsOfNamedLocales) {
  // A date and a time as each locale writes them (15 March 2023, 18:00). Locale data differ a
  // little between Windows versions and Wine (a German day with or without its leading zero).
  const double value = 45000.75;
  const struct {
    const char* locale;
    const char* decimal;
    const char* thousand;
    std::vector<std::string> dates;
    const char* time;
  } cases[] = {
      {"en-US", ".", ",", {"3/15/2023"}, "6:00:00 PM"},
      {"de-DE", ",", ".", {"15.03.2023", "15.3.2023"}, "18:00:00"},
      {"de_DE.UTF-8", ",", ".", {"15.03.2023", "15.3.2023"}, "18:00:00"},  // the POSIX spelling
      {"fr-FR", ",", nullptr, {"15/03/2023"}, "18:00:00"},  // a space of one width or another
  };
  for (const auto& c : cases) {
    const TFormatSettings fs = LocaleFormatSettings(c.locale);
    EXPECT_EQ(fs.DecimalSeparator, c.decimal) << c.locale;
    if (c.thousand != nullptr) {
      EXPECT_EQ(fs.ThousandSeparator, c.thousand) << c.locale;
    }
    EXPECT_NE(fs.ThousandSeparator, fs.DecimalSeparator) << c.locale;
    const std::string date = FormatDateTime(fs.ShortDateFormat, value);
    EXPECT_NE(std::find(c.dates.begin(), c.dates.end(), date), c.dates.end())
        << c.locale << ": " << fs.ShortDateFormat << " gives " << date;
    EXPECT_EQ(FormatDateTime(fs.LongTimeFormat, value), c.time) << c.locale;
  }
  const TFormatSettings plain = LocaleFormatSettings("C");
  EXPECT_EQ(plain, (TFormatSettings{".", ",", "dd/mm/yyyy", "hh:nn:ss"}));
  EXPECT_EQ(LocaleFormatSettings("xx-NOWHERE"), plain);
}

TEST(WindowsLocale, TheProcessStartsFromTheUsersLocale) {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  ASSERT_GT(GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH), 1);
  std::string narrow;
  for (const wchar_t* c = name; *c != 0; ++c) narrow += static_cast<char>(*c);
  EXPECT_EQ(LocaleFormatSettings(""), LocaleFormatSettings(narrow.c_str())) << narrow;
}

}  // namespace
}  // namespace pv
