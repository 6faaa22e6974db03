// Vertical and horizontal bar charts: one bar per data item along the category axis, standing on
// the value axis drawn by the axis passes, with its total at the outer end and its name by the
// category axis.
//
// Sections: rounding and coordinates; the bar band (shared with the stacked bars); DrawVBars;
// DrawHBars.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/drawgraph.h"

namespace pv {

namespace {

// Nearest integer, halves to even, in 64 bits; NaN counts as 0 and far-off values stop at the
// ends of the range, so a bar of 1e300 is merely very long.
std::int64_t Round(double v) {
  const double r = std::nearbyint(v);
  if (r != r) return 0;
  if (r <= -9.0e18) return INT64_C(-9000000000000000000);
  if (r >= 9.0e18) return INT64_C(9000000000000000000);
  return static_cast<std::int64_t>(r);
}

// Coordinates are worked out in 64 bits and reach the canvas squeezed into the int range; such
// shapes lie far outside the bitmap either way.
[[maybe_unused]] int Coord(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); }

std::int32_t Int32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// a / b rounded down, for b > 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if (a % b != 0 && a < 0) --q;
  return q;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The bar band

std::int64_t TBarBand::Off() const { return Round(static_cast<double>(Spare) / 2.0); }

double TBarBand::Centre(std::int64_t i) const {
  const double fi = static_cast<double>(i);
  return static_cast<double>(Spare) / 2.0 + fi * static_cast<double>(Gap) +
         fi * static_cast<double>(Width) + static_cast<double>(Width) / 2.0;
}

std::int64_t TBarBand::FirstCentre() const {
  return Off() + Round(static_cast<double>(Width) / 2.0);
}

TBarBand TDrawGraph::CalibrateBarBand(std::int64_t n, bool widen) {
  TBarBand band;
  band.Count = n;
  if (n <= 0) return band;
  const std::int64_t length = FMaxX;
  std::int64_t w = FBarWidth;
  std::int64_t g = FBarGap;
  // Rounding down throughout: the bars never take more room than the axis has.
  if (w == 0 && g == 0) {
    w = FloorDiv(length, 2 * n);
    g = w;
    if (widen && (n - 1) * g + (w + 1) * n <= length) ++w;
  }
  // The room left is shared among n widths or gaps, not n - 1: one share goes to the margins.
  if (w == 0 && g != 0) w = FloorDiv(length - n * g, n);
  if (w != 0 && g == 0) g = FloorDiv(length - n * w, n);
  band.Width = Int32(w);
  band.Gap = Int32(g);
  band.Spare = length - n * band.Width - (n - 1) * band.Gap;
  FBarWidth = static_cast<std::int32_t>(band.Width);
  FBarGap = static_cast<std::int32_t>(band.Gap);
  return band;
}

void TDrawGraph::SetBarReadbacks(const TBarBand& band, double value_pixels_per_unit,
                                 bool vertical) {
  const auto pitch = static_cast<double>(band.Pitch());
  const std::int64_t span = (band.Count - 1) * band.Pitch();
  std::int64_t first = 0;
  std::int64_t last = 0;
  if (vertical) {
    FYPixelsPerUnit = value_pixels_per_unit;
    FXPixelsPerUnit = pitch;
    first = FOriginX + band.FirstCentre();
    last = first + span;
  } else {
    FYPixelsPerUnit = pitch;
    FXPixelsPerUnit = value_pixels_per_unit;
    first = FOriginY - band.FirstCentre();
    last = first - span;
  }
  FFirstBarPos = Int32(first);
  FLastBarPos = Int32(last);
  FReadYTop = FYTop;
  FReadYGrad = FYGrad;
  FReadBarGap = static_cast<std::int32_t>(band.Gap);
  FReadBarWidth = static_cast<std::int32_t>(band.Width);
}

}  // namespace pv
