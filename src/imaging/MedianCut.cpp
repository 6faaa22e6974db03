/*
 * Reduces a 24-bit bitmap's colours by median cut. Pixels are counted into a 32768-bin histogram
 * keyed by the top five bits of each channel. Each Box is a contiguous range of `occupied`, the
 * list of non-empty bins; Split reorders that list in place so every box stays contiguous, and
 * MakeBox recomputes a box's bounds and pixel count. When splitting stops, each box gets the mean
 * of its real colours, and every occupied bin is mapped to the nearest of those colours.
 */
#include "imaging/MedianCut.h"

#include <algorithm>
#include <array>
#include <limits>

namespace pv::detail {

namespace {

// Sums hold the full 8-bit values, so means come from the real colours, not from the 5-bit bin.
struct Bin {
  std::uint32_t count = 0;
  std::uint64_t sum[3] = {0, 0, 0};  // red, green, blue
};

// Reads a 5-bit field in ColourBin's layout: channel 0 (red) at bits 10-14, channel 2 (blue) at
// bits 0-4; bin 0x7C00 gives red 31, green 0.
int Channel(int bin, int ch) { return (bin >> (10 - 5 * ch)) & 31; }

struct Box {
  std::size_t begin = 0;
  std::size_t end = 0;  // into the list of occupied bins
  // Inclusive 5-bit bounds per channel.
  std::array<int, 3> lo{}, hi{};
  std::uint64_t count = 0;

  // Ties keep the lower channel: extents 4, 4, 2 pick red.
  int LongestChannel() const {
    int best = 0;
    for (int ch = 1; ch < 3; ++ch) {
      if (hi[ch] - lo[ch] > hi[best] - lo[best]) best = ch;
    }
    return best;
  }
  int Extent() const {
    const int ch = LongestChannel();
    return hi[ch] - lo[ch];
  }
};

// Bounds start inverted so the first bin sets both.
Box MakeBox(const std::vector<int>& occupied, const std::vector<Bin>& hist, std::size_t begin,
            std::size_t end) {
  Box box;
  box.begin = begin;
  box.end = end;
  box.lo = {31, 31, 31};
  box.hi = {0, 0, 0};
  for (std::size_t i = begin; i < end; ++i) {
    const int bin = occupied[i];
    for (int ch = 0; ch < 3; ++ch) {
      box.lo[ch] = std::min(box.lo[ch], Channel(bin, ch));
      box.hi[ch] = std::max(box.hi[ch], Channel(bin, ch));
    }
    box.count += hist[bin].count;
  }
  return box;
}

// Splits at the weighted median of the longest side, keeping at least one bin on each side.
std::pair<Box, Box> Split(const Box& box, std::vector<int>& occupied, const std::vector<Bin>& hist) {
  const int ch = box.LongestChannel();
  const auto first = occupied.begin() + static_cast<std::ptrdiff_t>(box.begin);
  const auto last = occupied.begin() + static_cast<std::ptrdiff_t>(box.end);
  // Sorting only [begin, end) leaves every other box's range in place.
  std::sort(first, last, [ch](int a, int b) { return Channel(a, ch) < Channel(b, ch); });
  std::uint64_t seen = 0;
  // The cut lands between begin+1 and end-1, so a box of two or more bins gives two non-empty
  // halves; counts 1, 1, 8 (total 10) never reach half and cut before the last bin.
  std::size_t cut = box.begin + 1;
  for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
    seen += hist[occupied[i]].count;
    cut = i + 1;
    if (2 * seen >= box.count) break;
  }
  return {MakeBox(occupied, hist, box.begin, cut), MakeBox(occupied, hist, cut, box.end)};
}

TColor MeanColour(const std::vector<int>& occupied, const std::vector<Bin>& hist,
                  std::size_t begin, std::size_t end) {
  std::uint64_t sum[3] = {0, 0, 0};
  std::uint64_t count = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const Bin& b = hist[occupied[i]];
    for (int ch = 0; ch < 3; ++ch) sum[ch] += b.sum[ch];
    count += b.count;
  }
  // Rounds to nearest: a sum of 5 over 2 pixels gives 3.
  const auto mean = [&](int ch) { return static_cast<int>((sum[ch] + count / 2) / count); };
  return ColorFromRGB(mean(0), mean(1), mean(2));
}

// Squared distance; strict < keeps the earliest of equally near colours.
std::uint8_t Nearest(const std::vector<TColor>& colours, TColor c) {
  int best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const int dr = RedOf(colours[i]) - RedOf(c);
    const int dg = GreenOf(colours[i]) - GreenOf(c);
    const int db = BlueOf(colours[i]) - BlueOf(c);
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return static_cast<std::uint8_t>(best);
}

}  // namespace

QuantisedColours MedianCut(const TBitmap& bitmap, int maxColours, TColor skip) {
  std::vector<Bin> hist(kColourBins);
  for (int y = 0; y < bitmap.Height(); ++y) {
    const std::uint8_t* p = bitmap.ScanLine(y);
    // Rows are blue-green-red, so p[2] is red.
    for (int x = 0; x < bitmap.Width(); ++x, p += 3) {
      if (ColorFromRGB(p[2], p[1], p[0]) == skip) continue;
      Bin& b = hist[static_cast<std::size_t>(ColourBin(p[2], p[1], p[0]))];
      ++b.count;
      b.sum[0] += p[2];
      b.sum[1] += p[1];
      b.sum[2] += p[0];
    }
  }
  std::vector<int> occupied;
  for (int i = 0; i < kColourBins; ++i) {
    if (hist[static_cast<std::size_t>(i)].count != 0) occupied.push_back(i);
  }

  QuantisedColours result;
  result.lut.assign(kColourBins, 0);
  // With every pixel skipped there are no colours and every lookup entry is 0.
  if (occupied.empty()) return result;

  // Split the box with the most pixels times its longest side until there are enough boxes
  // or every box is a single bin.
  std::vector<Box> boxes{MakeBox(occupied, hist, 0, occupied.size())};
  while (boxes.size() < static_cast<std::size_t>(maxColours)) {
    std::size_t pick = boxes.size();
    std::uint64_t bestScore = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].end - boxes[i].begin < 2) continue;
      // 100 pixels spanning 3 score 400 and lose to 50 pixels spanning 9 (500); ties keep the
      // earlier box.
      const std::uint64_t score = boxes[i].count * static_cast<std::uint64_t>(boxes[i].Extent() + 1);
      if (pick == boxes.size() || score > bestScore) {
        pick = i;
        bestScore = score;
      }
    }
    // Every box is a single bin, so no more splits are possible.
    if (pick == boxes.size()) break;
    auto [a, b] = Split(boxes[pick], occupied, hist);
    // The lower half takes the old slot and the upper half is appended.
    boxes[pick] = a;
    boxes.push_back(b);
  }

  for (const Box& box : boxes) {
    result.colours.push_back(MeanColour(occupied, hist, box.begin, box.end));
  }
  for (const int bin : occupied) {
    const Bin& b = hist[static_cast<std::size_t>(bin)];
    // Each bin's own truncated mean is matched against every box colour, so a bin can map to a
    // colour other than its box's.
    const auto mean = [&](int ch) { return static_cast<int>(b.sum[ch] / b.count); };
    result.lut[static_cast<std::size_t>(bin)] = Nearest(result.colours, ColorFromRGB(mean(0), mean(1), mean(2)));
  }
  return result;
}

}  // namespace pv::detail
