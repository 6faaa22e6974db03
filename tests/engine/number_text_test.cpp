#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <random>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/drawgraph.h"
#include "platform/FormatSettings.h"
#include "platform/NumberText.h"

namespace pv {
namespace {

// Every test here pins the separators, whatever locale the test runs in.
class NumberText : public ::testing::Test {
 protected:
  ScopedFormatSettings pin_{".", ","};
};

TEST_F(NumberText, GeneralFormatWith15Digits) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-2.5, "-2.5"},
      {1234.5, "1234.5"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123456789012345, "123456789012345"},
      {1e15, "1E15"},  // more integer digits than the precision
      {1e20, "1E20"},
      {-1.5e20, "-1.5E20"},
      {0.00001, "0.00001"},
      {0.0000099, "9.9E-6"},
      {1e-6, "1E-6"},
      {1.25e-7, "1.25E-7"},
      {0.0001234, "0.0001234"},
      {12345678901.2345, "12345678901.2345"},
      {999999999999999.9, "1E15"},  // rounds up to 16 integer digits
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStrGeneral(c.value, 15), c.text) << c.value;
}

TEST_F(NumberText, AxisKeysUseSevenDigits) {
  EXPECT_EQ(FloatToStrGeneral(1, 7), "1");
  EXPECT_EQ(FloatToStrGeneral(1.0 / 3, 7), "0.3333333");
  EXPECT_EQ(FloatToStrGeneral(12345678, 7), "1.234568E7");
  EXPECT_EQ(FloatToStrGeneral(1234567, 7), "1234567");
}

TEST_F(NumberText, NonFiniteValues) {
  EXPECT_EQ(FloatToStrGeneral(std::numeric_limits<double>::quiet_NaN(), 15), "NAN");
  EXPECT_EQ(FloatToStrGeneral(-std::numeric_limits<double>::infinity(), 15), "-INF");
  EXPECT_EQ(RoundToGeneral(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(RoundToGeneral(std::numeric_limits<double>::infinity()), 0);
}

TEST_F(NumberText, StoredValuesReadBackAsTheirTexts) {
  // The stored number equals what parsing its 15-digit text gives, for values on both paths.
  for (double v : {0.1 + 0.2, 1.0 / 3, 2.675, 1e20, 123.456, -7.0, 1e-300, 5e-324, 1e308,
                   0.30000000000000004, 9007199254740993.0, 123456789.123456789}) {
    const auto parsed = TryStrToFloat(FloatToStrGeneral(v, 15));
    ASSERT_TRUE(parsed.has_value()) << v;
    EXPECT_EQ(RoundToGeneral(v), *parsed) << v;
  }
  EXPECT_EQ(RoundToGeneral(0.1 + 0.2), 0.3);

  // Against the parser, over random values of every magnitude and sign.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  std::uniform_int_distribution<int> exponent(-40, 40);
  for (int i = 0; i < 20000; ++i) {
    const double v = mantissa(rng) * std::pow(10.0, exponent(rng));
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    const double parsed = std::strtod(std::string(buf, end.ptr).c_str(), nullptr);
    ASSERT_EQ(RoundToGeneral(v), parsed) << std::string(buf, end.ptr);
  }
  // Exact halves at the fifteenth digit round to even, as the printed text does; values a
  // hair either side of a half go their own way.
  for (const double v : {123456789012345.5, 123456789012344.5, 12345678901234.25,
                         12345678901234.75, 0.1 + 0.2, 1.0000000000000004, 2.675, 1e-7 / 3,
                         9.999999999999995, 9.9999999999999953, 99999999999999.95}) {
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    const double parsed = std::strtod(std::string(buf, end.ptr).c_str(), nullptr);
    EXPECT_EQ(RoundToGeneral(v), parsed) << std::string(buf, end.ptr);
  }
}

// The fast route of RoundToGeneral (exact arithmetic, no text) must give what printing and
// parsing gives, bit for bit, wherever it is taken.
TEST_F(NumberText, FastRoundingAgreesWithTheTextRoute) {
  const auto same = [](double v) {
    const double fast = RoundToGeneral(v);
    const double text = RoundToGeneralThroughText(v);
    return std::bit_cast<std::uint64_t>(fast) == std::bit_cast<std::uint64_t>(text);
  };
  // Edge values: around powers of ten and the ends of the fast route (1e-8, 1e15, 2^52, 2^53),
  // subnormals, the largest values, signed zeros, non-finite values and 15th-digit halves.
  std::vector<double> edges = {0.0, -0.0, 5e-324, -5e-324, 2.2250738585072014e-308,
                               std::numeric_limits<double>::max(),
                               -std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(), 4503599627370496.0,
                               4503599627370495.5, 9007199254740993.0, 999999999999999.4,
                               999999999999999.5, 999999999999999.6, 99999999999999.95,
                               123456789012345.5, 0.000000012345678901234567, 1.0000000000000004,
                               2.675, 0.1 + 0.2, 1e-7 / 3};
  for (int p = -30; p <= 30; ++p) {
    const double ten = std::pow(10.0, p);
    for (const double v : {ten, std::nextafter(ten, 0.0), std::nextafter(ten, 1e300),
                           ten * 0.999999999999999, ten * 9.999999999999995,
                           ten * 1.000000000000005}) {
      edges.push_back(v);
      edges.push_back(-v);
    }
  }
  for (const double v : edges) EXPECT_TRUE(same(v)) << std::hexfloat << v;

  // Random bit patterns (every exponent, subnormals and non-finite values included), random
  // short decimals as data usually holds, and values a few units in the last place away from
  // 15-digit halves, where the tie handling decides.
  std::mt19937_64 rng(20261213);
  for (int i = 0; i < 200000; ++i) {
    const double v = std::bit_cast<double>(rng());
    ASSERT_TRUE(same(v)) << std::hexfloat << v;
  }
  std::uniform_int_distribution<std::int64_t> digits(1, 999999999999999999);
  std::uniform_int_distribution<int> exponent(-25, 25);
  std::uniform_int_distribution<int> ulps(-3, 3);
  for (int i = 0; i < 200000; ++i) {
    const double shortDecimal =
        static_cast<double>(digits(rng) % 100000) * std::pow(10.0, exponent(rng) % 6);
    ASSERT_TRUE(same(shortDecimal)) << std::hexfloat << shortDecimal;
    // 15 digits and a 5 after them: a half of the 15-digit rounding, then nudged.
    const double half = (static_cast<double>(digits(rng) % 1000000000000000) + 0.5) *
                        std::pow(10.0, exponent(rng));
    double nudged = half;
    for (int k = ulps(rng); k != 0; k += k < 0 ? 1 : -1) {
      nudged = std::nextafter(nudged, k < 0 ? -1e308 : 1e308);
    }
    ASSERT_TRUE(same(half)) << std::hexfloat << half;
    ASSERT_TRUE(same(nudged)) << std::hexfloat << nudged;
  }
}

TEST_F(NumberText, AddDataStoresValuesAsTheirNumberTextsRead) {
  TDrawGraph g;
  g.AddData("a", 0.1 + 0.2, "0");
  g.AddData("b", std::nan(""), "0");
  g.AddData("c", -std::numeric_limits<double>::infinity(), "0");
  g.AddData("z", -0.0, "0");
  g.AddStackedData("G", "d", -(0.1 + 0.2), "0");
  EXPECT_EQ(g.ReadValue(0), 0.3);
  EXPECT_EQ(g.ReadValue(1), 0);
  EXPECT_EQ(g.ReadValue(2), 0);
  EXPECT_FALSE(std::signbit(g.ReadValue(3))) << "-0 is stored as its text \"0\" reads";
  EXPECT_EQ(g.StackedValues()[0], 0.3) << "stacked values are stored positive";
}

TEST_F(NumberText, ParsingTakesTheDecimalSeparatorOnly) {
  EXPECT_EQ(TryStrToFloat(" 12.5 "), 12.5);
  EXPECT_EQ(TryStrToFloat("-1E-6"), -1e-6);
  EXPECT_EQ(TryStrToFloat("+3"), 3);
  for (const char* bad : {"", " ", "abc", "1,5", "1.2.3", "inf", "nan", "--1", "0x10", "1e"}) {
    EXPECT_FALSE(TryStrToFloat(bad).has_value()) << bad;
  }
}

// Every number text reads as the nearest double, on every build: checked against values worked
// out elsewhere and against the C library's strtod (this program never leaves the "C" locale).
TEST(DoubleFromChars, ReadsTheNearestDouble) {
  const auto bits = [](double d) { return std::bit_cast<std::uint64_t>(d); };
  const auto read = [](const std::string& text) {
    double d = -1;
    DoubleFromChars(text.data(), text.data() + text.size(), d);
    return d;
  };
  // A significand below 2^53 times a power of ten up to 10^22 is one multiplication; in the x87
  // unit's extended precision it rounds twice, and these texts came out one unit too large.
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"828214249.5e20", 0x1.0b9c46eaf4ee1p+96},
      {"4186194408169e17", 0x1.522878abbab85p+98},
      {"8096477302858107e10", 0x1.0be3d48ffe78bp+86},
      {"2699586e21", 0x1.172172499e4a9p+91},
      {"7094769782e22", 0x1.bfbe30122c3a3p+105},
      {"5179385668205136e19", 0x1.3f344c1e17c67p+115},
      {"9007199254740992e22", 0x1.0f0cf064dd592p+126},
      {"1e23", 0x1.52d02c7e14af6p+76},
      {"0.1", 0x1.999999999999ap-4},
      {"123456789012345678e-5", 0x1.1f71fb04cb74fp+40},
      {"5e-324", 0x0.0000000000001p-1022},
      {"1.7976931348623157e308", 0x1.fffffffffffffp+1023},
  };
  for (const auto& c : cases) EXPECT_EQ(bits(read(c.text)), bits(c.value)) << c.text;

  // The same texts as std::from_chars, the same end and error: signs, points, leading zeros,
  // an "e" without digits, overflow, underflow to zero, and what it is not.
  for (const char* text : {"-0", "0", "-0.0e5", "00012.500", ".5", "5.", "-.25e-3", "1.2.3",
                           "1e", "1e+", "1E-", "2e+3x", "0e99999999999", "1e400", "-1e400",
                           "1e-400", "123456789012345678901234e-3", "", "-", ".", "+1", "e5",
                           "inf", "-nan", "1,5"}) {
    const std::string s = text;
    double ours = -1, library = -1;
    const auto a = DoubleFromChars(s.data(), s.data() + s.size(), ours);
    const auto b = std::from_chars(s.data(), s.data() + s.size(), library);
    EXPECT_EQ(a.ptr - s.data(), b.ptr - s.data()) << text;
    EXPECT_EQ(a.ec, b.ec) << text;
    if (a.ec == std::errc{} && !std::isnan(library)) {
      EXPECT_EQ(bits(ours), bits(library)) << text;
    }
  }

  // Random texts of the short kind (up to 19 digits, 10^-30..10^30) and of every length.
  std::mt19937_64 rng(13);
  for (int i = 0; i < 200000; ++i) {
    std::string text = rng() % 2 ? "-" : "";
    const int digits = 1 + static_cast<int>(rng() % (i % 2 ? 19 : 30));
    const int point = static_cast<int>(rng() % static_cast<std::uint64_t>(digits + 1));
    for (int k = 0; k < digits; ++k) {
      if (k == point) text += '.';
      text += static_cast<char>('0' + rng() % 10);
    }
    text += "e" + std::to_string(static_cast<int>(rng() % 61) - 30);
    ASSERT_EQ(bits(read(text)), bits(std::strtod(text.c_str(), nullptr))) << text;
  }
}

TEST(NumberTextLocale, SeparatorsComeFromTheFormatSettings) {
  ScopedFormatSettings pin(",", ".");
  EXPECT_EQ(FloatToStrGeneral(1234.5, 15), "1234,5");
  EXPECT_EQ(FloatToStrGeneral(1.5e-7, 15), "1,5E-7");
  EXPECT_EQ(TryStrToFloat("1234,5"), 1234.5);
  EXPECT_FALSE(TryStrToFloat("1.5").has_value()) << "the point is the thousands separator here";
  EXPECT_EQ(FormatFloat("#,##0.##", 1234567.891), "1.234.567,89");
  TDrawGraph g;
  g.AddXValue(2.5, "half");
  EXPECT_EQ(g.XAxisLabels()[0], "2,5=half");
}

TEST(NumberTextLocale, ScopedSettingsRestoreAndAreSafeAcrossThreads) {
  const TFormatSettings before = GetFormatSettings();
  {
    ScopedFormatSettings pin(TFormatSettings{"#", "_", "yyyy-mm-dd", "hh:nn"});
    EXPECT_EQ(GetFormatSettings().ShortDateFormat, "yyyy-mm-dd");
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
      readers.emplace_back([] {
        for (int i = 0; i < 2000; ++i) {
          const std::string s = FloatToStrGeneral(1.5, 15);
          ASSERT_TRUE(s == "1#5" || s == "1.5" || s == "1,5") << s;
        }
      });
    }
    for (int i = 0; i < 200; ++i) SetFormatSettings(TFormatSettings{"#", "_", "d", "h"});
    for (auto& r : readers) r.join();
  }
  EXPECT_EQ(GetFormatSettings(), before);
}

// A thread that has formatted numbers before sees settings replaced by another thread from its
// next number on, and their restoring too: nothing it read earlier sticks to it.
TEST(NumberTextLocale, AThreadSeesSettingsReplacedElsewhereFromItsNextNumber) {
  std::mutex m;
  std::condition_variable cv;
  int asked = 0, answered = 0;
  std::vector<std::string> seen;
  std::thread reader([&] {
    for (int step = 1; step <= 3; ++step) {
      std::unique_lock lock(m);
      cv.wait(lock, [&] { return asked == step; });
      seen.push_back(FloatToStrGeneral(1234.5, 15) + " " + FormatFloat("#,##0.0", 1234.5));
      answered = step;
      cv.notify_all();
    }
  });
  const auto ask = [&](int step) {
    std::unique_lock lock(m);
    asked = step;
    cv.notify_all();
    cv.wait(lock, [&] { return answered == step; });
  };
  {
    ScopedFormatSettings pin(".", ",");
    ask(1);
    {
      ScopedFormatSettings comma(",", ".");
      ask(2);
    }
    ask(3);
  }
  reader.join();
  EXPECT_EQ(seen, (std::vector<std::string>{"1234.5 1,234.5", "1234,5 1.234,5", "1234.5 1,234.5"}));
}

TEST(NumberTextLocale, LocalePatternsAndTheCDefaults) {
  const TFormatSettings c = LocaleFormatSettings("C");
  EXPECT_EQ(c, (TFormatSettings{".", ",", "dd/mm/yyyy", "hh:nn:ss"}));
  EXPECT_EQ(LocaleFormatSettings("no_SUCH.locale"), c);
  EXPECT_EQ(StrftimeToPattern("%d.%m.%Y"), "dd.mm.yyyy");
  EXPECT_EQ(StrftimeToPattern("%m/%d/%y"), "mm/dd/yy");
  EXPECT_EQ(StrftimeToPattern("%H:%M:%S"), "hh:nn:ss");
  EXPECT_EQ(StrftimeToPattern("%r"), "hh:nn:ss AMPM");
  EXPECT_EQ(StrftimeToPattern("%Y-%m-%d %Z"), "yyyy-mm-dd ");
}

// ---------------------------------------------------------------------------------------------
// Number patterns.

TEST_F(NumberText, FormatFloatPatterns) {
  const struct {
    const char* pattern;
    double value;
    const char* text;
  } cases[] = {
      {"0.##", 1234.5, "1234.5"},
      {"#,##0.##", 1234.5, "1,234.5"},
      {"0.00", 1234.5, "1234.50"},
      {"0.", 1234.5, "1235"},
      {"0.", 2.5, "3"},
      {"0.", -2.5, "-3"},
      {"0.", 0.5, "1"},
      {"0.##", 0.5, "0.5"},
      {"0.##", -0.456, "-0.46"},
      {"0.##", 2.675, "2.68"},   // 2.675 is stored a little below; its 15-digit text is 2.675
      {"0.##", 1.005, "1.01"},
      {"0.###", 2, "2"},
      {"0.000", 2, "2.000"},
      {"0.##", 0.001, "0"},
      {"0.##", -0.001, "0"},     // rounds to zero: no sign
      {"0.##", 9.999, "10"},
      {"0.", 999.5, "1000"},
      {"#,##0.", 999.5, "1,000"},
      {"#,##0.", -1234567, "-1,234,567"},
      {"#,##0.", 123, "123"},
      {"#,##0.##", 0.25, "0.25"},
      {"0.", 0, "0"},
      {"0.00", 0, "0.00"},
      {"0.", 1e17, "100000000000000000"},
      {"0.", 1e18, "1E18"},  // beyond 18 integer digits: the general format
      {"0.##", 33.333333333333336, "33.33"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFloat(c.pattern, c.value), c.text) << c.pattern << " " << c.value;
  }
}

// ---------------------------------------------------------------------------------------------
// The engine's value texts.

class ValueTexts : public NumberText {
 protected:
  TDrawGraph g;
};

TEST_F(ValueTexts, PatternsFollowDecimalsAndTheSeparatorSettings) {
  const struct {
    std::int32_t decimals;
    bool sep, sep_x, sep_y;
    const char *value, *x, *y;
  } cases[] = {
      {2, false, false, false, "0.##", "0.##", "0.##"},
      {-2, false, false, false, "0.00", "0.00", "0.00"},
      {0, false, false, false, "0.", "0.", "0."},
      {2, true, false, false, "#,##0.##", "#,##0.##", "#,##0.##"},
      {1, false, true, false, "0.#", "#,##0.#", "0.#"},
      {1, false, false, true, "0.#", "0.#", "#,##0.#"},
  };
  for (const auto& c : cases) {
    g.SetDecimals(c.decimals);
    g.SetShowSeparator(c.sep);
    g.SetShowSeparatorX(c.sep_x);
    g.SetShowSeparatorY(c.sep_y);
    EXPECT_EQ(g.ValueFormatPattern(), c.value);
    EXPECT_EQ(g.XValueFormatPattern(), c.x);
    EXPECT_EQ(g.YValueFormatPattern(), c.y);
  }
}

TEST_F(ValueTexts, DecimalsPositiveTrimNegativeFix) {
  g.SetDecimals(3);
  EXPECT_EQ(g.ValueText(2), "2");
  g.SetDecimals(-3);
  EXPECT_EQ(g.ValueText(2), "2.000");
}

TEST_F(ValueTexts, TheMinusSignStaysInFrontOfThePrefix) {
  g.SetPrefix("$");
  EXPECT_EQ(g.ValueText(-5), "-$5");
  EXPECT_EQ(g.ValueText(5), "$5");
  g.SetPrefix("");
  g.SetSuffix(" kg");
  EXPECT_EQ(g.ApplyAffixes("-12"), "-12 kg");
  EXPECT_EQ(g.ApplyAffixes(""), " kg");
}

TEST_F(ValueTexts, GeneralAffixesWinOverAxisOnesEachOnItsOwn) {
  g.SetPrefixY("£");
  g.SetSuffix("k");
  g.SetSuffixY("m");
  g.SetPrefixX("x");
  g.SetSuffixX("y");
  EXPECT_EQ(g.YValueText(12), "£12k");
  EXPECT_EQ(g.XValueText(-12), "-x12k");
  g.SetPrefix("P");
  g.SetSuffix("");
  EXPECT_EQ(g.ApplyYAffixes("1"), "P1m");
  EXPECT_EQ(g.ApplyXAffixes("1"), "P1y");
}

TEST_F(ValueTexts, SeparatorForAxisNumbersOnly) {
  g.SetShowSeparatorY(true);
  EXPECT_EQ(g.YValueText(1234567), "1,234,567");
  EXPECT_EQ(g.ValueText(1234567), "1234567");
}

TEST_F(ValueTexts, PercentTextHasNoAffixes) {
  g.SetDecimals(1);
  g.SetPrefix("$");
  g.SetSuffix("!");
  EXPECT_EQ(g.PercentText(-1, 100.0 / 3), "33.3%");
  EXPECT_EQ(g.PercentText(1, 100.0 / 4), "25%");
}

}  // namespace
}  // namespace pv
