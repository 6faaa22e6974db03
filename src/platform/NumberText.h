// Number texts: how the engine writes numbers as text and reads them back.
//
//   pv::FloatToStrGeneral(1234.5, 15)     -> "1234.5"  (decimal separator of the settings)
//   pv::FloatToStrGeneral(1e20, 15)       -> "1E20"
//   pv::RoundToGeneral(0.1 + 0.2)         -> 0.3, the number its 15-digit text reads back as
//   pv::FormatFloat("#,##0.##", 1234.5)   -> "1,234.5"
//
// The general format: at most `precision` significant digits, no trailing zeros, no separator
// without a fraction, and scientific notation (mantissa, "E", exponent with "-" only when
// negative) when the value has more integer digits than the precision or is not zero and smaller
// than 0.00001 in magnitude.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace pv {

// The value a number text of 15 significant digits reads back as. NaN and infinities become 0,
// the value a failed conversion stores.
double RoundToGeneral(double value);
// The same by printing the 15-digit text and reading it back: the reference the fast route of
// RoundToGeneral must always agree with.
double RoundToGeneralThroughText(double value);

// The general-format text. NaN and infinities give "NAN", "INF" and "-INF".
std::string FloatToStrGeneral(double value, int precision);

// std::from_chars for a double in the general format: the same texts, the same result, and the
// nearest double on every build. Every reading of a number text goes through it.
std::from_chars_result DoubleFromChars(const char* first, const char* last, double& value);

// Parses a number text written with the current decimal separator (a point is accepted too when
// it is not the thousands separator). Leading and trailing blanks are allowed, nothing else.
std::optional<double> TryStrToFloat(std::string_view text);

// Formats with a number pattern of the forms the engine builds: an optional "#,##" in front
// (thousands grouping), "0." and then only "#" places (up to that many fraction digits) or
// only "0" places (exactly that many). The value is rounded, halves away from zero, as its
// 15-digit text reads (2.675 with two places gives 2.68). A value with more than 18 integer
// digits is written in the general format instead.
std::string FormatFloat(std::string_view pattern, double value);

}  // namespace pv
