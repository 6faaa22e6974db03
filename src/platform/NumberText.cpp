// Number texts. Everything goes through std::to_chars / std::from_chars (by way of
// DoubleFromChars): exact, locale-free and fast; the separators are put in and taken out by hand.
#include "platform/NumberText.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/FormatSettings.h"

namespace pv {

namespace {

// A finite value as significant digits and a decimal point position: value = 0.DIGITS x 10^point.
// Digits have no leading or trailing zeros; zero has no digits.
struct Decimal {
  bool negative = false;
  std::string digits;
  int point = 0;
};

Decimal ToDecimal(double value, int precision) {
  Decimal d;
  d.negative = std::signbit(value);
  if (value == 0) return d;
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                                 std::chars_format::scientific, precision - 1);
  const char* p = buf;
  for (; p < res.ptr && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') d.digits += *p;
  }
  int exponent = 0;
  if (p < res.ptr) {
    ++p;
    if (*p == '+') ++p;
    std::from_chars(p, res.ptr, exponent);
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  d.point = exponent + 1;
  return d;
}

std::string NonFiniteText(double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

// Adds one unit in the last place of a digit string; returns true when it carried out of the
// first digit (999 -> 000, the caller puts a 1 in front).
bool IncrementDigits(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

std::string GroupThousands(const std::string& integer, const std::string& separator) {
  std::string out;
  out.reserve(integer.size() + integer.size() / 3 * separator.size());
  const std::size_t n = integer.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += separator;
    out += integer[i];
  }
  return out;
}

}  // namespace

namespace {

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The value rounded to 15 significant digits by way of its text: print, then parse.
double RoundThroughText(double value) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  double parsed = 0;
  DoubleFromChars(buf, res.ptr, parsed);
  return parsed;
}

// The value nearest to a whole number t with 0 <= t < 2^52, ties to even: adding 2^52 leaves
// no fraction bits, so the addition itself rounds (in the default rounding mode, which the
// text route assumes as well). A library call to nearbyint would cost more than the rest.
inline double NearestWhole(double t) {
  constexpr double kTwo52 = 4503599627370496.0;
  return (t + kTwo52) - kTwo52;
}

// The binary exponent of a finite, non-zero magnitude: a = f x 2^e2 with 0.5 <= f < 1, as
// frexp gives it, read from the bits (subnormals are left to the caller).
inline int BinaryExponent(double a) {
  const auto bits = std::bit_cast<std::uint64_t>(a);
  return static_cast<int>((bits >> 52) & 0x7FF) - 1022;
}

// The same without any text, for magnitudes whose scale 10^k (0 <= k <= 22) is an exact double.
// With x = |value| x 10^k exactly, the nearest integer m to x is found from t = fl(x) and the
// product's exact error; m x 10^-k is then one correctly rounded operation on exact numbers,
// which is what parsing the 15-digit text gives.
bool RoundExactly(double value, double& rounded) {
  const double a = std::fabs(value);
  // Subnormal and tiny magnitudes need k > 22; the text route takes them.
  if (a < 1e-8) return false;
  const int e2 = BinaryExponent(a);
  // floor((e2 - 1) x log10(2)) in integers: an estimate of the decimal exponent that the digit
  // count below corrects. 78913 / 2^18 is log10(2) to within 2e-7, exact enough for |e2| < 2000,
  // and the arithmetic shift floors negative products.
  int e = ((e2 - 1) * 78913) >> 18;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int k = 14 - e;
    // Division is not error-free in this form; leave those magnitudes to the text route.
    if (k > 22 || k < 0) return false;
    const double scale = kPow10[k];
    const double t = a * scale;
    const double err = std::fma(a, scale, -t);
    double m = NearestWhole(t);
    const double frac = t - m;  // exact: t and m are close and below 2^53
    // The addition rounds ties to even on t; the exact error decides the true tie cases.
    if (frac == 0.5 && err > 0) m += 1;
    if (frac == -0.5 && err < 0) m -= 1;
    if (m >= 1e15) {
      ++e;
      continue;
    }
    if (m < 1e14) {
      --e;
      continue;
    }
    rounded = m / scale;
    if (value < 0) rounded = -rounded;
    return true;
  }
  return false;
}

}  // namespace

// The 32-bit Windows build's C++ library was compiled for the x87 unit. Its from_chars reads a
// significand below 2^53 times 10^0..10^22 (most data values) with one multiplication in the
// x87's extended precision, rounded to 64 bits and then again to 53: now and then one unit in
// the last place off ("828214249.5e20"). Those texts, and the ones with 10^-1..10^-22, are read
// here with one correctly rounded double operation on exact operands (SSE2 on every x86 build),
// which is the nearest double on every build; the rest go to the library's integer routes,
// which are exact everywhere.
std::from_chars_result DoubleFromChars(const char* first, const char* last, double& value) {
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  const char* p = first;
  const bool negative = p < last && *p == '-';
  if (negative) ++p;
  std::uint64_t m = 0;
  int digits = 0;  // significant digits taken into m
  int scale = 0;   // power of ten of m's last digit
  bool anyDigit = false;
  bool point = false;
  for (; p < last && (isDigit(*p) || (*p == '.' && !point)); ++p) {
    if (*p == '.') {
      point = true;
      continue;
    }
    anyDigit = true;
    if (point) --scale;
    if (m == 0 && *p == '0') continue;  // leading zeros
    if (++digits > 19) return std::from_chars(first, last, value);
    m = m * 10 + static_cast<std::uint64_t>(*p - '0');
  }
  if (!anyDigit) return std::from_chars(first, last, value);
  // An exponent counts only with a digit; "1e" and "1e+" read as "1".
  if (p < last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    bool minus = false;
    if (q < last && (*q == '+' || *q == '-')) minus = *q++ == '-';
    if (q < last && isDigit(*q)) {
      int e = 0;
      for (; q < last && isDigit(*q); ++q) {
        if (e > 100000) return std::from_chars(first, last, value);
        e = e * 10 + (*q - '0');
      }
      scale += minus ? -e : e;
      p = q;
    }
  }
  double v = 0;
  if (m != 0) {
    constexpr std::uint64_t kTwo53 = std::uint64_t{1} << 53;
    if (m > kTwo53 || scale < -22 || scale > 22) return std::from_chars(first, last, value);
    const double dm = static_cast<double>(m);
    v = scale < 0 ? dm / kPow10[-scale] : dm * kPow10[scale];
  }
  value = negative ? -v : v;
  return {p, std::errc{}};
}

double RoundToGeneralThroughText(double value) {
  if (!std::isfinite(value) || value == 0) return 0;
  return RoundThroughText(value);
}

double RoundToGeneral(double value) {
  // Non-finite values have no number text and store as 0; -0 reads back from "0" as +0.
  if (!std::isfinite(value) || value == 0) return 0;
  // Whole numbers below 1e15 have at most 15 digits already. The conversion truncates; a
  // library call to trunc would cost more.
  if (std::fabs(value) < 1e15 && value == static_cast<double>(static_cast<std::int64_t>(value))) {
    return value;
  }
  double rounded = 0;
  if (RoundExactly(value, rounded)) return rounded;
  return RoundThroughText(value);
}

std::string FloatToStrGeneral(double value, int precision) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  if (precision < 1) precision = 1;
  if (precision > 17) precision = 17;
  const Decimal d = ToDecimal(value, precision);
  if (d.digits.empty()) return "0";
  const std::string sep = FormatSettingsSnapshot()->DecimalSeparator;
  std::string out = d.negative ? "-" : "";
  if (d.point > precision || d.point < -4) {
    out += d.digits[0];
    if (d.digits.size() > 1) out += sep + d.digits.substr(1);
    out += 'E';
    out += std::to_string(d.point - 1);
    return out;
  }
  if (d.point <= 0) {
    out += "0" + sep + std::string(static_cast<std::size_t>(-d.point), '0') + d.digits;
    return out;
  }
  const auto point = static_cast<std::size_t>(d.point);
  if (d.digits.size() <= point) {
    out += d.digits + std::string(point - d.digits.size(), '0');
  } else {
    out += d.digits.substr(0, point) + sep + d.digits.substr(point);
  }
  return out;
}

std::optional<double> TryStrToFloat(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  const auto fs = FormatSettingsSnapshot();
  std::string s;
  s.reserve(text.size());
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const std::string& dec = fs->DecimalSeparator;
  for (std::size_t i = 0; i < text.size();) {
    if (!dec.empty() && text.substr(i, dec.size()) == dec) {
      s += '.';
      i += dec.size();
    } else if (text[i] == '.') {
      if (fs->ThousandSeparator == ".") return std::nullopt;  // grouping is not read back
      s += '.';
      ++i;
    } else {
      s += text[i++];
    }
  }
  // from_chars would also take "inf" and "nan"; number texts never hold them.
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) {
      return std::nullopt;
    }
  }
  if (s.empty() || s.front() == '+' || s.front() == '-') return std::nullopt;
  double value = 0;
  const auto res = DoubleFromChars(s.data(), s.data() + s.size(), value);
  if (res.ec != std::errc{} || res.ptr != s.data() + s.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::string FormatFloat(std::string_view pattern, double value) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  bool grouping = false;
  int required = 0;  // "0" places after the point
  int optional = 0;  // "#" places after the point
  bool after_point = false;
  for (char c : pattern) {
    if (c == '.') {
      after_point = true;
    } else if (c == ',' && !after_point) {
      grouping = true;
    } else if (after_point && c == '0') {
      ++required;
    } else if (after_point && c == '#') {
      ++optional;
    }
  }
  const int places = required + optional;

  Decimal d = ToDecimal(value, 15);
  if (d.point > 18) return FloatToStrGeneral(value, 15);

  // Round to `places` decimals, halves away from zero, on the 15-digit digits.
  const int kept = d.point + places;
  if (kept < 0) {
    d.digits.clear();
  } else if (static_cast<std::size_t>(kept) < d.digits.size()) {
    const bool up = d.digits[static_cast<std::size_t>(kept)] >= '5';
    d.digits.resize(static_cast<std::size_t>(kept));
    if (up) {
      if (IncrementDigits(d.digits)) {
        d.digits.insert(d.digits.begin(), '1');
        ++d.point;
      }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  }
  if (d.digits.empty()) d.point = 0;

  const auto fs = FormatSettingsSnapshot();
  std::string integer;
  if (d.point <= 0) {
    integer = "0";
  } else {
    const auto point = static_cast<std::size_t>(d.point);
    integer = d.digits.substr(0, std::min(point, d.digits.size()));
    if (integer.size() < point) integer.append(point - integer.size(), '0');
  }
  std::string fraction;
  for (int i = 0; i < places; ++i) {
    const int index = d.point + i;  // position of the digit in d.digits
    char c = '0';
    if (index >= 0 && static_cast<std::size_t>(index) < d.digits.size()) {
      c = d.digits[static_cast<std::size_t>(index)];
    }
    fraction += c;
  }
  while (fraction.size() > static_cast<std::size_t>(required) && fraction.back() == '0') {
    fraction.pop_back();
  }

  std::string out;
  // A value that rounds to zero is written without a sign.
  if (d.negative && !d.digits.empty()) out += '-';
  out += grouping ? GroupThousands(integer, fs->ThousandSeparator) : integer;
  if (!fraction.empty()) out += fs->DecimalSeparator + fraction;
  return out;
}

}  // namespace pv
