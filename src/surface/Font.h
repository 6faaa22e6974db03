// TFont: the description of a text font. Sizes are at 96 DPI, so 8 points is Height -11.
#pragma once

#include <cstdint>
#include <string>

#include "surface/Types.h"

namespace pv {

enum TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

class TFont {
 public:
  static constexpr int kPixelsPerInch = 96;

  std::string Name = "Arial";
  TColor Color = clBlack;
  std::uint8_t Style = 0;  // TFontStyle bits
  // Pixels; negative for a character height (the usual form), positive for a cell height.
  int Height = -11;
  // Tenths of a degree, counter-clockwise; 900 reads from bottom to top.
  int Escapement = 0;

  int Size() const;            // points
  void SetSize(int points);    // Height = -round(points * 96 / 72)
  bool Bold() const { return (Style & fsBold) != 0; }

  friend bool operator==(const TFont&, const TFont&) = default;
};

}  // namespace pv
