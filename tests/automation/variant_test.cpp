// Conversions between variant kinds, as automation converts arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "automation/PlotvaneVariant.h"

namespace pv {
namespace {

// The automation code a conversion fails with, or kS_OK.
HResult CodeOf(const TVariant& v, VarType to) {
  // ChangeType signals failure by throwing EOleError, and its code is returned here. Any other
  // exception still propagates and fails the test.
  try {
    ChangeType(v, to);
    return kS_OK;
  } catch (const EOleError& e) {
    return e.ErrorCode;
  }
}

TEST(VariantChangeType, ToLong) {
  struct Case {
    TVariant from;
    std::int32_t to;
  };
  // Halves round to even: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2, and "-1.5" gives -2. True is
  // -1. An "&H" prefix reads hex and wraps to 32 bits, so FFFFFFFF gives -1, and a trailing & is
  // accepted.
  const Case cases[] = {
      {TVariant(2.5), 2},
      {TVariant(3.5), 4},
      {TVariant(-2.5), -2},
      {TVariant(2.4999), 2},
      {TVariant(true), -1},
      {TVariant(false), 0},
      {TVariant("  42 "), 42},
      {TVariant("+7"), 7},
      {TVariant("-1.5"), -2},
      {TVariant("1e3"), 1000},
      {TVariant("&HFF"), 255},
      {TVariant("&hFFFFFFFF"), -1},
      {TVariant("&H10&"), 16},
      {TVariant(), 0},
      {TVariant(std::int16_t(-3)), -3},
      {TVariant(TOleColor{0xFF}), 255},
      {TVariant(2147483647.0), 2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(VariantToString(c.from));
    EXPECT_EQ(ChangeType(c.from, VarType::I4).I4(), c.to);
  }
}

TEST(VariantChangeType, Failures) {
  const auto bytes = TByteArray{std::make_shared<const std::vector<std::uint8_t>>(3, 0), 1};
  struct Case {
    TVariant from;
    VarType to;
    HResult code;
  };
  // Text that is not a number is a type mismatch, while a number out of the target's range is an
  // overflow. "&H1FFFFFFFF" needs 33 bits, and 2147483648.0 is one past the largest long.
  const Case cases[] = {
      {TVariant("abc"), VarType::I4, kDispE_TypeMismatch},
      {TVariant(""), VarType::R8, kDispE_TypeMismatch},
      {TVariant("12abc"), VarType::I4, kDispE_TypeMismatch},
      {TVariant("inf"), VarType::R8, kDispE_TypeMismatch},
      {TVariant("nan"), VarType::R4, kDispE_TypeMismatch},
      {TVariant("&H"), VarType::I4, kDispE_TypeMismatch},
      {TVariant("&H1FFFFFFFF"), VarType::I4, kDispE_Overflow},
      {TVariant("maybe"), VarType::Bool, kDispE_TypeMismatch},
      {TVariant(bytes), VarType::I4, kDispE_TypeMismatch},
      {TVariant(bytes), VarType::String, kDispE_TypeMismatch},
      {TVariant(1), VarType::Bytes, kDispE_TypeMismatch},
      {TVariant(1), VarType::Object, kDispE_TypeMismatch},
      {TVariant(2147483648.0), VarType::I4, kDispE_Overflow},
      {TVariant(40000), VarType::I2, kDispE_Overflow},
      {TVariant(std::numeric_limits<double>::quiet_NaN()), VarType::I4, kDispE_Overflow},
      {TVariant(std::numeric_limits<double>::infinity()), VarType::I2, kDispE_Overflow},
      {TVariant(1e300), VarType::R4, kDispE_Overflow},
      {TVariant(4294967296.0), VarType::Color, kDispE_Overflow},
      {TVariant("1e400"), VarType::R8, kDispE_Overflow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.to));
    EXPECT_EQ(CodeOf(c.from, c.to), c.code);
  }
}

TEST(VariantChangeType, OtherKinds) {
  // Conversion of text to bool ignores case and surrounding spaces. Any nonzero number is true,
  // and the text "0" is false.
  EXPECT_TRUE(ChangeType(TVariant("TRUE"), VarType::Bool).Bool());
  EXPECT_FALSE(ChangeType(TVariant(" false "), VarType::Bool).Bool());
  EXPECT_TRUE(ChangeType(TVariant(0.1), VarType::Bool).Bool());
  EXPECT_FALSE(ChangeType(TVariant("0"), VarType::Bool).Bool());
  EXPECT_EQ(ChangeType(TVariant(true), VarType::String).String(), "True");
  // Both a double and a float 0.1 print as "0.1", the shortest text that reads back to the same
  // value. At 1e21 the form switches to an exponent.
  EXPECT_EQ(ChangeType(TVariant(0.1), VarType::String).String(), "0.1");
  EXPECT_EQ(ChangeType(TVariant(0.1f), VarType::String).String(), "0.1");
  EXPECT_EQ(ChangeType(TVariant(1e21), VarType::String).String(), "1e+21");
  EXPECT_EQ(ChangeType(TVariant(-7), VarType::String).String(), "-7");
  EXPECT_EQ(ChangeType(TVariant(), VarType::String).String(), "");
  EXPECT_EQ(ChangeType(TVariant(0.1), VarType::R4).R4(), 0.1f);
  // -1e300 * 1e300 is already negative infinity as a double, and narrowing keeps it infinite
  // instead of reporting an overflow.
  EXPECT_TRUE(std::isinf(ChangeType(TVariant(-1e300 * 1e300), VarType::R4).R4()));
  EXPECT_EQ(ChangeType(TVariant(3000000000.0), VarType::Color).Color().Value,
            static_cast<std::int32_t>(3000000000u));
  EXPECT_EQ(ChangeType(TVariant(-5), VarType::Color).Color().Value, -5);
  EXPECT_EQ(ChangeType(TVariant("2.5"), VarType::R8).Double(), 2.5);
}

TEST(VariantKinds, DirectReadsOfAnotherKindAreMismatches) {
  const TVariant v = 5;
  EXPECT_EQ(v.Type(), VarType::I4);
  EXPECT_EQ(v.I4(), 5);
  // Typed accessors throw on a variant of another kind rather than converting it. Conversion is
  // left to ChangeType.
  EXPECT_THROW(v.String(), EOleError);
  EXPECT_THROW(v.Object(), EOleError);
  EXPECT_EQ(VarTypeName(VarType::Bytes), "Byte()");
  // Copies share the bytes of an array.
  const TVariant a = TByteArray{std::make_shared<const std::vector<std::uint8_t>>(1000, 7), 1};
  const TVariant b = a;
  // Copying a variant that holds a byte array copies the shared pointer, so both copies point at
  // the same 1000 bytes.
  EXPECT_EQ(a.Bytes().Data.get(), b.Bytes().Data.get());
}

}  // namespace
}  // namespace pv
