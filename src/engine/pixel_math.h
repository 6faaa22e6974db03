// Pixel arithmetic the renderers share. Coordinates are worked out in 64 bits, since extreme
// settings (many legend entries, bars of 1e300, widths of 65535) pass the int range, and reach the
// canvas squeezed into it: shapes that far out lie outside the bitmap either way.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/drawgraph_types.h"

namespace pv::pixel {

// Nearest integer, halves to even; NaN counts as 0 and far-off values stop near the ends of
// the range.
inline std::int64_t Round(double v) {
  const double r = std::nearbyint(v);
  if (r != r) return 0;
  if (r <= -9.0e18) return INT64_C(-9000000000000000000);
  if (r >= 9.0e18) return INT64_C(9000000000000000000);
  return static_cast<std::int64_t>(r);
}

inline int Coord(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

inline std::int32_t Int32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// How far a box of w x h moves left and up from its given point so that the anchor's point of
// the box lies there: the anchor's column picks 0, half or all of the width, its row 0, half or
// all of the height. Values outside the nine anchors count as top-left.
inline void AnchorShift(TTextAlign align, std::int64_t w, std::int64_t h, std::int64_t& dx,
                        std::int64_t& dy) {
  const int a = static_cast<int>(align);
  dx = 0;
  dy = 0;
  if (a < 0 || a > 8) return;
  const int column = a % 3;
  const int row = a / 3;
  dx = column == 0 ? 0 : column == 1 ? w / 2 : w;
  dy = row == 0 ? 0 : row == 1 ? h / 2 : h;
}

}  // namespace pv::pixel
