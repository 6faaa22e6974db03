// Byte equality of two texts, inline for the short ones:
//
//   pv::SameBytes("Series 1", "Series 2")   -> false, without a library call
//
// A name repeated call after call (a series name, a member name in a script) is compared with a
// few word loads; a library call to memcmp would cost more than the comparison.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace pv {

inline bool SameBytes(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  // The first and the last word of the text, overlapping where it is shorter than two.
  if (n >= 8 && n <= 16) {
    std::uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a.data(), 8);
    std::memcpy(&b0, b.data(), 8);
    std::memcpy(&a1, a.data() + n - 8, 8);
    std::memcpy(&b1, b.data() + n - 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  if (n >= 4 && n < 8) {
    std::uint32_t a0, a1, b0, b1;
    std::memcpy(&a0, a.data(), 4);
    std::memcpy(&b0, b.data(), 4);
    std::memcpy(&a1, a.data() + n - 4, 4);
    std::memcpy(&b1, b.data() + n - 4, 4);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  return a == b;
}

}  // namespace pv
