// The locale settings on Windows, read with GetLocaleInfoEx.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/FormatSettings.h"

namespace pv {
namespace {

TEST(WindowsLocale, SeparatorsAndPatternsOfNamedLocales) {
  const struct {
    const char* locale;
    TFormatSettings settings;
  } cases[] = {
      {"en-US", {".", ",", "m/d/yyyy", "h:nn:ss AMPM"}},
      {"de-DE", {",", ".", "dd.mm.yyyy", "hh:nn:ss"}},
      {"de_DE.UTF-8", {",", ".", "dd.mm.yyyy", "hh:nn:ss"}},  // the POSIX spelling works too
      {"C", {".", ",", "dd/mm/yyyy", "hh:nn:ss"}},
  };
  for (const auto& c : cases) EXPECT_EQ(LocaleFormatSettings(c.locale), c.settings) << c.locale;
  EXPECT_EQ(LocaleFormatSettings("xx-NOWHERE"), LocaleFormatSettings("C"));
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
