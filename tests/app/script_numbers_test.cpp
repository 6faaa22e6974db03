// Number values read straight into doubles, and member names remembered between lines: both
// must give exactly what the general routes give.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>

#include "automation/PlotvaneImpl1.h"
#include "platform/NumberText.h"
#include "plotvane/ScriptHost.h"

namespace pv::script {
namespace {

// The double a value text reads as, through the parser; NaN when it is not a double.
double Parsed(const std::string& text) {
  TStatement st;
  TScriptError error;
  if (!ParseLine("X = " + text, st, error) || st.args.size() != 1) return std::nan("");
  const double* d = st.args[0].If<double>();
  return d != nullptr ? *d : std::nan("");
}

// What the general conversion (the one every number text goes through) makes of the same text.
double Reference(const std::string& text) {
  std::string_view digits = text;
  const bool negative = digits.front() == '-';
  if (negative || digits.front() == '+') digits.remove_prefix(1);
  double d = 0;
  DoubleFromChars(digits.data(), digits.data() + digits.size(), d);
  return negative ? -d : d;
}

void ExpectSame(const std::string& text) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(Parsed(text)), std::bit_cast<std::uint64_t>(Reference(text)))
      << text;
}

TEST(ScriptNumbers, DecimalsReadAsTheGeneralConversionReadsThem) {
  // Edge cases: 15 and 16 significant digits, leading and trailing zeros, exponents at the
  // ends of exact powers of ten and beyond, halfway cases, zeros with signs.
  for (const char* text :
       {"0.0", "-0.0", "+0.5", ".5", "0.05", "000123.4500", "123456789012345.6",
        "1234567890123456.7", "9007199254740993.0", "0.1", "0.3", "2.675", "1e22", "1e23",
        "1.5e-22", "1.5e-23", "123456789012345e-22", "123456789012345e-30", "5e-324",
        "1.7976931348623157e308", "0.000000000000000000000000001", "4.35", "1.000000000000001",
        "8.5E+2", "8.5e-0", "0e999", "100.0000000000000000001", "99999999999999.99"}) {
    ExpectSame(text);
  }
  // Random texts as data files hold them: up to 20 digits, a point anywhere, an exponent.
  std::mt19937_64 rng(1213);
  for (int i = 0; i < 100000; ++i) {
    std::string text = (rng() % 4 == 0) ? "-" : "";
    const int digits = 1 + static_cast<int>(rng() % 20);
    const int point = static_cast<int>(rng() % static_cast<std::uint64_t>(digits + 1));
    bool hasPoint = false;
    for (int k = 0; k < digits; ++k) {
      if (k == point && k > 0) {
        text += '.';
        hasPoint = true;
      }
      text += static_cast<char>('0' + rng() % 10);
    }
    if (!hasPoint) text += ".5";
    if (rng() % 3 == 0) text += "e" + std::to_string(static_cast<int>(rng() % 61) - 30);
    ExpectSame(text);
    if (HasFailure()) break;
  }
}

TEST(ScriptNumbers, MemberNamesInAnyCaseKeepWorkingAcrossLines) {
  TPlotvane draw;
  std::ostringstream out, err;
  TScriptHost host(draw, out, err);
  std::string script;
  // More spellings than the host remembers, each used twice.
  const std::string name = "ADDPOINT";
  for (int variant = 0; variant < 1200; ++variant) {
    std::string spelled = name;
    for (std::size_t k = 0; k < spelled.size(); ++k) {
      if ((variant >> k) & 1) spelled[k] = static_cast<char>(spelled[k] - 'A' + 'a');
    }
    for (int twice = 0; twice < 2; ++twice) {
      script += spelled + " " + std::to_string(variant) + ", 1.5, &HFF, \"s\"\n";
    }
  }
  EXPECT_TRUE(host.RunText(script, "names.pv")) << err.str();
  EXPECT_EQ(err.str(), "");
  // A name that is not a member fails every time, cached or not.
  EXPECT_FALSE(host.RunText("NoSuchMember 1\n", "n.pv"));
  EXPECT_FALSE(host.RunText("NoSuchMember 1\n", "n.pv"));
  EXPECT_NE(err.str().find("Unknown name 'NoSuchMember'"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace pv::script
