// TWideInt, the 128-bit integer of 32-bit builds, against the arithmetic it stands in for.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "surface/WideInt.h"

namespace pv {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// The high and low 64 bits of a value, taken apart with its own arithmetic.
struct THalves {
  std::int64_t hi;
  std::int64_t lo;
  bool operator==(const THalves&) const = default;
};
THalves Halves(TWideInt v) {
  const TWideInt two32 = std::int64_t{1} << 32;
  TWideInt hi = v / two32 / two32;
  if (v < TWideInt(0) && hi * two32 * two32 != v) hi = hi - 1;  // floor
  return {static_cast<std::int64_t>(hi), static_cast<std::int64_t>(v)};
}

std::vector<std::int64_t> Samples() {
  std::vector<std::int64_t> v = {0, 1, -1, 2, -2, 3, 7, -7, 0xFFFFFFFF, -0xFFFFFFFFLL,
                                 std::int64_t{1} << 32, std::int64_t{1} << 62, kMax, kMin,
                                 kMax - 1, kMin + 1};
  std::mt19937_64 random(20201);
  for (int i = 0; i < 40; ++i) {
    const auto x = static_cast<std::int64_t>(random());
    v.push_back(x);
    v.push_back(x >> (i % 60));
  }
  return v;
}

// Exact products of two 64-bit values divide back, and quotient and remainder recombine with
// C++'s signs (toward zero, the remainder taking the dividend's sign).
TEST(WideInt, ProductsDivideBackAndRemaindersRecombine) {
  const auto samples = Samples();
  for (std::int64_t a : samples) {
    for (std::int64_t b : samples) {
      if (b == 0) continue;
      const TWideInt p = TWideInt(a) * TWideInt(b);
      ASSERT_EQ(p / b, TWideInt(a)) << a << " * " << b;
      ASSERT_EQ(p % b, TWideInt(0)) << a << " * " << b;
      const TWideInt n = p + TWideInt(a) + 1;
      const TWideInt q = n / b, r = n % b;
      ASSERT_EQ(q * b + r, n) << a << ", " << b;
      ASSERT_TRUE(r == TWideInt(0) || (r < TWideInt(0)) == (n < TWideInt(0))) << a << ", " << b;
      ASSERT_LT(r < TWideInt(0) ? -r : r, b < 0 ? -TWideInt(b) : TWideInt(b));
    }
  }
}

TEST(WideInt, KnownValuesAndOrdering) {
  // 2^63 * 2^63 = 2^126; (2^64 - 1)^2 = 2^128 - 2^65 + 1.
  EXPECT_EQ(Halves(TWideInt(kMin) * kMin), (THalves{std::int64_t{1} << 62, 0}));
  const TWideInt all = TWideInt(0xFFFFFFFF) * (TWideInt(std::int64_t{1} << 32) + 1);  // 2^64 - 1
  EXPECT_EQ(Halves(all), (THalves{0, -1}));
  EXPECT_EQ(Halves(all * all), (THalves{-2, 1}));
  EXPECT_EQ(Halves(TWideInt(-1) * kMax), (THalves{-1, kMin + 1}));
  EXPECT_EQ(static_cast<std::int64_t>(TWideInt(kMax) * 2 / 4), kMax / 2);
  EXPECT_LT(TWideInt(kMin) * 4, TWideInt(kMin));
  EXPECT_GT(TWideInt(kMax) * 4, TWideInt(kMax));
  EXPECT_LT(TWideInt(-1), TWideInt(0));
  EXPECT_GT(all, TWideInt(kMax));
  // The one 64-bit quotient that does not fit in 64 bits: -2^63 / -1 = 2^63.
  EXPECT_EQ(Halves(TWideInt(kMin) / TWideInt(-1)), (THalves{0, kMin}));
  EXPECT_EQ(TWideInt(kMin) % TWideInt(-1), TWideInt(0));
  EXPECT_EQ(TWideInt(-7) / TWideInt(2), TWideInt(-3));
  EXPECT_EQ(TWideInt(-7) % TWideInt(2), TWideInt(-1));
  EXPECT_EQ(TWideInt(7) % TWideInt(-2), TWideInt(1));
  TWideInt v = 0;
  --v;
  EXPECT_EQ(v, TWideInt(-1));
}

#if defined(__SIZEOF_INT128__)
// Where the compiler has a 128-bit integer, both agree on every operation.
TEST(WideInt, AgreesWithTheBuiltIn128BitInteger) {
  __extension__ typedef __int128 Builtin;
  const auto halves = [](Builtin v) {
    return THalves{static_cast<std::int64_t>(v >> 64), static_cast<std::int64_t>(v)};
  };
  const auto samples = Samples();
  for (std::int64_t a : samples) {
    for (std::int64_t b : samples) {
      const Builtin p = Builtin{a} * b;
      const TWideInt w = TWideInt(a) * b;
      ASSERT_EQ(Halves(w), halves(p)) << a << " * " << b;
      ASSERT_EQ(Halves(w + a - b), halves(p + a - b));
      ASSERT_EQ(w < TWideInt(b), p < Builtin{b});
      if (b != 0) {
        ASSERT_EQ(Halves(w / b), halves(p / b));
        ASSERT_EQ(Halves((w + a) % b), halves((p + a) % b));
      }
    }
  }
}
#endif

}  // namespace
}  // namespace pv
