// Colour reduction for the GIF writer: median cut over a 5-bit-per-channel histogram.
//
//   auto q = pv::detail::MedianCut(bitmap24, 256, -1);
//   std::uint8_t index = q.lut[pv::detail::ColourBin(r, g, b)];
//
// Each final box contributes the mean of the real colours in it; every occupied bin maps to
// the nearest of those colours. No dithering: charts are flat areas, and dither would speckle
// them.
#pragma once

#include <cstdint>
#include <vector>

#include "surface/Bitmap.h"

namespace pv::detail {

constexpr int kColourBins = 1 << 15;

constexpr int ColourBin(int r, int g, int b) { return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3); }

struct QuantisedColours {
  std::vector<TColor> colours;       // at most the number asked for
  std::vector<std::uint8_t> lut;     // kColourBins entries: bin -> index into colours
};

// Reduces the pixels of a 24-bit bitmap to at most `maxColours` (1 to 256) colours. Pixels
// equal to `skip` are left out of the histogram (pass -1 to count every pixel); the caller maps
// them itself.
QuantisedColours MedianCut(const TBitmap& bitmap, int maxColours, TColor skip);

}  // namespace pv::detail
