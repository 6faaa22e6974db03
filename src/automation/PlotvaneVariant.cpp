// Sections: kind names and errors; reading numbers out of texts; the typed conversions;
// ChangeType; number texts.
#include "automation/PlotvaneVariant.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "engine/case_fold.h"
#include "platform/NumberText.h"

namespace pv {

// ---------------------------------------------------------------------------------------------
// Kind names and errors.

std::string_view VarTypeName(VarType type) {
  static constexpr std::array<std::string_view, 10> kNames = {
      "Empty",  "Boolean", "Integer", "Long",   "Single",
      "Double", "String",  "Color",   "Byte()", "Object"};
  return kNames[static_cast<std::size_t>(type)];
}

void ThrowTypeMismatch() {
  throw EOleError(kDispE_TypeMismatch, "Type mismatch.");
}
void ThrowOverflow() {
  throw EOleError(kDispE_Overflow, "Overflow.");
}

namespace {

// ---------------------------------------------------------------------------------------------
// Reading numbers out of texts: blanks around the number are allowed, as are a leading "+" and
// the "&H" hexadecimal form scripts write. Anything else left over makes the text no number.

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

double TextToNumber(std::string_view text) {
  std::string_view s = Trim(text);
  if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h')) {
    s.remove_prefix(2);
    if (!s.empty() && s.back() == '&') s.remove_suffix(1);
    std::uint32_t bits = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), bits, 16);
    if (ec == std::errc::result_out_of_range) ThrowOverflow();
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) ThrowTypeMismatch();
    // Hexadecimal constants are 32-bit patterns: &HFFFFFFFF is -1.
    return static_cast<double>(static_cast<std::int32_t>(bits));
  }
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // from_chars would also take "inf" and "nan"; automation texts are digits only.
  if (s.empty() || !((s.front() >= '0' && s.front() <= '9') || s.front() == '.')) {
    ThrowTypeMismatch();
  }
  double value = 0;
  const auto [end, ec] = DoubleFromChars(s.data(), s.data() + s.size(), value);
  if (ec == std::errc::result_out_of_range) ThrowOverflow();
  if (ec != std::errc() || end != s.data() + s.size()) ThrowTypeMismatch();
  return negative ? -value : value;
}

// Any value read as a double, the way automation widens before narrowing. Colours count as
// numbers; booleans are -1 and 0.
double AsNumber(const TVariant& value) {
  return value.Visit([](const auto& v) -> double {
    using T = std::decay_t<decltype(v)>;
    if constexpr (std::is_same_v<T, std::monostate>) {
      return 0;
    } else if constexpr (std::is_same_v<T, bool>) {
      return v ? -1 : 0;
    } else if constexpr (std::is_arithmetic_v<T>) {
      return static_cast<double>(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
      return TextToNumber(v);
    } else if constexpr (std::is_same_v<T, TOleColor>) {
      return v.Value;
    } else {
      ThrowTypeMismatch();
    }
  });
}

// Rounds to the nearest integer with halves to even and checks the range of T.
template <typename T>
T RoundTo(double d) {
  const double r = std::nearbyint(d);
  if (!(r >= static_cast<double>(std::numeric_limits<T>::min()) &&
        r <= static_cast<double>(std::numeric_limits<T>::max()))) {
    ThrowOverflow();
  }
  return static_cast<T>(r);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The typed conversions. Each takes the short way for the kind it is asked for most.

bool VariantToBool(const TVariant& value) {
  if (const bool* b = value.If<bool>()) return *b;
  if (const std::string* s = value.If<std::string>()) {
    if (SameAscii(Trim(*s), "True")) return true;
    if (SameAscii(Trim(*s), "False")) return false;
  }
  return AsNumber(value) != 0;
}

std::int16_t VariantToI2(const TVariant& value) {
  if (const std::int16_t* v = value.If<std::int16_t>()) return *v;
  return RoundTo<std::int16_t>(AsNumber(value));
}

std::int32_t VariantToI4(const TVariant& value) {
  if (const std::int32_t* v = value.If<std::int32_t>()) return *v;
  return RoundTo<std::int32_t>(AsNumber(value));
}

std::int32_t VariantToColor(const TVariant& value) {
  if (const TOleColor* c = value.If<TOleColor>()) return c->Value;
  if (const std::int32_t* v = value.If<std::int32_t>()) return *v;
  const double d = AsNumber(value);
  if (d >= 2147483647.5) return static_cast<std::int32_t>(RoundTo<std::uint32_t>(d));
  return RoundTo<std::int32_t>(d);
}

float VariantToR4(const TVariant& value) {
  if (const float* v = value.If<float>()) return *v;
  const double d = AsNumber(value);
  // Finite doubles beyond the float range do not fit; infinities and NaN carry over.
  if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
    ThrowOverflow();
  }
  return static_cast<float>(d);
}

double VariantToR8(const TVariant& value) {
  if (const double* v = value.If<double>()) return *v;
  return AsNumber(value);
}

std::string VariantToString(const TVariant& value) {
  return value.Visit([](const auto& v) -> std::string {
    using T = std::decay_t<decltype(v)>;
    if constexpr (std::is_same_v<T, std::monostate>) {
      return {};
    } else if constexpr (std::is_same_v<T, std::string>) {
      return v;
    } else if constexpr (std::is_same_v<T, bool>) {
      return v ? "True" : "False";
    } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
      return NumberToText(v);
    } else if constexpr (std::is_integral_v<T>) {
      return std::to_string(v);
    } else if constexpr (std::is_same_v<T, TOleColor>) {
      return std::to_string(v.Value);
    } else {
      ThrowTypeMismatch();
    }
  });
}

// ---------------------------------------------------------------------------------------------
// ChangeType.

TVariant ChangeType(const TVariant& value, VarType to) {
  if (value.Type() == to) return value;
  switch (to) {
    case VarType::Empty:
      return TVariant();
    case VarType::Bool:
      return VariantToBool(value);
    case VarType::I2:
      return VariantToI2(value);
    case VarType::I4:
      return VariantToI4(value);
    case VarType::R4:
      return VariantToR4(value);
    case VarType::R8:
      return VariantToR8(value);
    case VarType::String:
      return VariantToString(value);
    case VarType::Color:
      return TOleColor{VariantToColor(value)};
    case VarType::Bytes:
    case VarType::Object:
      break;
  }
  ThrowTypeMismatch();
}

// ---------------------------------------------------------------------------------------------
// Number texts.

namespace {
template <typename F>
std::string ShortestText(F value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  std::array<char, 64> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (ec != std::errc()) return "0";
  return std::string(buffer.data(), end);
}
}  // namespace

bool SameAscii(std::string_view a, std::string_view b) {
  return SameAsciiText(a, b);
}

std::string NumberToText(double value) {
  return ShortestText(value);
}
std::string NumberToText(float value) {
  return ShortestText(value);
}

}  // namespace pv
