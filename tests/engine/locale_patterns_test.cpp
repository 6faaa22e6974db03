// Windows date and time pictures turned into our pattern letters (on every platform: the
// conversion is plain text work; the Windows build reads the pictures from the locale).
#include <gtest/gtest.h>

#include "platform/DateTimeFormat.h"
#include "platform/FormatSettings.h"

namespace pv {
namespace {

TEST(WindowsPictures, BecomeOurPatternLetters) {
  const struct {
    const char* picture;
    const char* pattern;
  } cases[] = {
      {"M/d/yyyy", "m/d/yyyy"},
      {"dd.MM.yyyy", "dd.mm.yyyy"},
      {"yyyy-MM-dd", "yyyy-mm-dd"},
      {"d MMM yy", "d mmm yy"},
      {"dddd, MMMM d, yyyy", "dddd, mmmm d, yyyy"},
      {"yyyyy", "yyyy"},
      {"h:mm:ss tt", "h:nn:ss AMPM"},
      {"HH:mm:ss", "hh:nn:ss"},
      {"H:mm t", "h:nn A/P"},
      {"gg yyyy", " yyyy"},                   // no eras here
      {"dd.MM.yyyy 'г.'", "dd.mm.yyyy \"г.\""},  // quoted text stays text
      {"h 'o''clock'", "h \"o'clock\""},      // a doubled quote is a quote
      {"HH''mm", "hh\"'\"nn"},
      {"d/M/yyyy z", "d/m/yyyy \"z\""},       // letters of ours only, not of Windows: text
      {"", ""},
      {"'unterminated", "\"unterminated\""},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowsPictureToPattern(c.picture), c.pattern) << c.picture;
}

TEST(WindowsPictures, FormatAsTheLocaleWould) {
  const double value = 45000.75;  // 15 March 2023, 18:00
  EXPECT_EQ(FormatDateTime(WindowsPictureToPattern("M/d/yyyy h:mm:ss tt"), value),
            "3/15/2023 6:00:00 PM");
  EXPECT_EQ(FormatDateTime(WindowsPictureToPattern("dd.MM.yyyy HH:mm"), value), "15.03.2023 18:00");
  EXPECT_EQ(FormatDateTime(WindowsPictureToPattern("d 'de' MMMM"), value), "15 de March");
}

}  // namespace
}  // namespace pv
