// A signed 128-bit integer for the line stepper's exact products of 64-bit coordinates.
// GCC and Clang have __int128 on 64-bit targets only; 32-bit builds (the 32-bit Windows DLL)
// use TWideInt, two's complement in a signed high and an unsigned low half, with the few
// operations the stepper needs. Products and quotients wrap modulo 2^128 as __int128's do;
// division truncates toward zero and the divisor must not be 0.
#pragma once

#include <compare>
#include <cstdint>

namespace pv {

class TWideInt {
 public:
  constexpr TWideInt() = default;
  constexpr TWideInt(std::int64_t v)  // NOLINT: converts implicitly, as a built-in integer does
      : hi_(v < 0 ? -1 : 0), lo_(static_cast<std::uint64_t>(v)) {}

  // The low 64 bits, as a narrowing cast of a built-in integer gives them.
  constexpr explicit operator std::int64_t() const { return static_cast<std::int64_t>(lo_); }

  friend constexpr std::strong_ordering operator<=>(const TWideInt&, const TWideInt&) = default;
  friend constexpr bool operator==(const TWideInt&, const TWideInt&) = default;

  friend constexpr TWideInt operator+(TWideInt a, TWideInt b) {
    const std::uint64_t lo = a.lo_ + b.lo_;
    return Make(Wrap(a.hi_, b.hi_, lo < a.lo_ ? 1u : 0u), lo);
  }
  friend constexpr TWideInt operator-(TWideInt a) { return ~a + TWideInt(1); }
  friend constexpr TWideInt operator-(TWideInt a, TWideInt b) { return a + -b; }
  friend constexpr TWideInt operator*(TWideInt a, TWideInt b) {
    // The low halves' full product, then the cross products into the high half.
    const std::uint64_t a0 = a.lo_ & 0xFFFFFFFFu, a1 = a.lo_ >> 32;
    const std::uint64_t b0 = b.lo_ & 0xFFFFFFFFu, b1 = b.lo_ >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    const std::uint64_t lo = (middle << 32) | (p00 & 0xFFFFFFFFu);
    const std::uint64_t hi = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32) +
                             a.lo_ * static_cast<std::uint64_t>(b.hi_) +
                             static_cast<std::uint64_t>(a.hi_) * b.lo_;
    return Make(static_cast<std::int64_t>(hi), lo);
  }
  friend constexpr TWideInt operator/(TWideInt a, TWideInt b) { return DivMod(a, b, false); }
  friend constexpr TWideInt operator%(TWideInt a, TWideInt b) { return DivMod(a, b, true); }
  constexpr TWideInt& operator--() { return *this = *this - TWideInt(1); }

 private:
  static constexpr TWideInt Make(std::int64_t hi, std::uint64_t lo) {
    TWideInt v;
    v.hi_ = hi;
    v.lo_ = lo;
    return v;
  }
  // hi + other + carry, modulo 2^64 (signed overflow is the caller's wrap-around, not UB).
  static constexpr std::int64_t Wrap(std::int64_t hi, std::int64_t other, unsigned carry) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(hi) +
                                     static_cast<std::uint64_t>(other) + carry);
  }
  friend constexpr TWideInt operator~(TWideInt a) { return Make(~a.hi_, ~a.lo_); }
  constexpr bool Negative() const { return hi_ < 0; }
  // The value is a 64-bit one: the high half only repeats the low half's sign.
  constexpr bool Fits64() const { return hi_ == (static_cast<std::int64_t>(lo_) < 0 ? -1 : 0); }
  // The stepper's operands nearly always fit in 64 bits: then one 64-bit division, as the
  // built-in 128-bit division takes its short route too. The rest by shift-and-subtract long
  // division of the magnitudes, which costs a hundred times as much; the signs as C++ gives them.
  static constexpr TWideInt DivMod(TWideInt a, TWideInt b, bool remainder) {
    if (a.Fits64() && b.Fits64()) {
      const auto n = static_cast<std::int64_t>(a.lo_), d = static_cast<std::int64_t>(b.lo_);
      if (d != -1) return remainder ? TWideInt(n % d) : TWideInt(n / d);
      return remainder ? TWideInt(0) : -a;  // n / -1 wraps into 2^63 for the smallest n
    }
    const bool negative_a = a.Negative(), negative_b = b.Negative();
    TWideInt n = negative_a ? -a : a;
    const TWideInt d = negative_b ? -b : b;
    TWideInt q, r;
    for (int bit = 127; bit >= 0; --bit) {
      // r = r * 2 + bit of n (as unsigned 128-bit values).
      const std::uint64_t top = bit >= 64 ? (static_cast<std::uint64_t>(n.hi_) >> (bit - 64)) & 1u
                                          : (n.lo_ >> bit) & 1u;
      r = Make(static_cast<std::int64_t>((static_cast<std::uint64_t>(r.hi_) << 1) | (r.lo_ >> 63)),
               (r.lo_ << 1) | top);
      if (UnsignedLess(r, d)) continue;
      r = r - d;
      if (bit >= 64) {
        q.hi_ = static_cast<std::int64_t>(static_cast<std::uint64_t>(q.hi_) |
                                          (std::uint64_t{1} << (bit - 64)));
      } else {
        q.lo_ |= std::uint64_t{1} << bit;
      }
    }
    if (remainder) return negative_a ? -r : r;
    return negative_a != negative_b ? -q : q;
  }
  static constexpr bool UnsignedLess(TWideInt a, TWideInt b) {
    const auto ah = static_cast<std::uint64_t>(a.hi_), bh = static_cast<std::uint64_t>(b.hi_);
    return ah != bh ? ah < bh : a.lo_ < b.lo_;
  }

  std::int64_t hi_ = 0;  // declared first: the defaulted ordering compares it first, signed
  std::uint64_t lo_ = 0;
};

#if defined(__SIZEOF_INT128__)
__extension__ typedef __int128 Int128;
#else
using Int128 = TWideInt;
#endif

}  // namespace pv
