// Colour values and colour texts.
//
// The engine keeps colours of data as six-digit texts RRGGBB (red first), and settings as TColor
// values 0x00BBGGRR. GetColour and SetColour convert between the two:
//
//   pv::GetColour(0x00336699)       -> "996633"
//   pv::SetColour("#FF0000", 0)      -> 0x0000FF
//   pv::SetColour("not hex", 0)      -> 0 (the fallback)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "surface/Types.h"

namespace pv {

// The six digits of GetColour in place, for a caller that only passes them on (every point a
// host adds goes through here, and a string for each would cost more than the rest of the call).
struct TColourText {
  std::array<char, 6> Digits;
  std::string_view View() const { return {Digits.data(), Digits.size()}; }
};

inline TColourText ColourText(TColor colour) {
  // Each byte as its two digits at once.
  static constexpr auto kPairs = [] {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::array<std::array<char, 2>, 256> pairs{};
    for (std::size_t b = 0; b < 256; ++b) pairs[b] = {kDigits[b >> 4], kDigits[b & 0xFu]};
    return pairs;
  }();
  const auto v = static_cast<std::uint32_t>(colour);
  const auto& r = kPairs[v & 0xFFu];
  const auto& g = kPairs[(v >> 8) & 0xFFu];
  const auto& b = kPairs[(v >> 16) & 0xFFu];
  return TColourText{{r[0], r[1], g[0], g[1], b[0], b[1]}};
}

// Six upper-case hexadecimal digits, red first; the top byte of the value is ignored.
inline std::string GetColour(TColor colour) { return std::string(ColourText(colour).View()); }

// Drops one leading "#" or "$" from a text longer than one character and turns every letter
// o or O into the digit 0.
std::string NormaliseColourText(std::string_view text);

// The colour a text names, or OldColour when it cannot be read. Only the first six characters
// count; a short text is read as far as it goes ("FF" is red, "" is black).
TColor SetColour(std::string_view text, TColor OldColour);

// The automatic colours handed out by AddData for the colour "R", lower case as stored.
inline constexpr int kRandomColourCount = 211;
extern const std::array<std::string_view, kRandomColourCount> RandomColourTable;

// Moves an index of RandomColourTable to the next automatic colour. Starting from 0 the indexes
// visit 0..209 once each before repeating; 210 is only reached by setting it.
void NextRandomColour(std::int32_t& index);

// ASCII upper case, the way colour texts are compared.
std::string UpperCaseText(std::string_view text);

}  // namespace pv
