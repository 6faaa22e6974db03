// Shapes and lines on a TBitmap.
//
// Sections:
//   1. Numbers and clipping helpers
//   2. Scanline polygon fill (even-odd), the one fill routine for polygons, pie wedges and
//      thick lines
//   3. Dashing (patterns as data, cut into pieces) and thin lines: exact clipped stepping
//   4. Thick lines: a filled band with round caps; dashed, bands with square ends
//   5. Ellipses and pies: rows of spans, cut by a wedge polygon for pies
//   6. The public TCanvas calls
//
// Geometry is worked in "edge" coordinates where pixel (x, y) is the unit square from (x, y) to
// (x + 1, y + 1); a pixel belongs to a filled shape when its centre does. Every shape clips to
// the bitmap before it steps, so huge or negative coordinates cost no more than small ones.
#include "surface/Canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>

#include "surface/WideInt.h"

namespace pv {
namespace {

// ---------------------------------------------------------------------------------------------
// 1. Numbers and clipping helpers

Int128 FloorDiv(Int128 a, Int128 b) {  // b > 0
  Int128 q = a / b;
  if (a % b != 0 && a < 0) --q;
  return q;
}
Int128 CeilDiv(Int128 a, Int128 b) {
  return -FloorDiv(-a, b);
}

// A double column or row squeezed into [lo, hi]; values beyond the bitmap only need to stay
// beyond it.
std::int64_t Squeeze(double v, std::int64_t lo, std::int64_t hi) {
  if (!(v > static_cast<double>(lo))) return lo;  // also NaN
  if (v >= static_cast<double>(hi)) return hi;
  return static_cast<std::int64_t>(v);
}

// The first column whose centre is at or right of the edge coordinate c, kept within a couple
// of columns of the bitmap.
inline std::int64_t FirstColumnFrom(double c, int width) {
  const double v = c - 0.5;
  if (!(v > -2.0)) return -2;  // also NaN
  if (v >= width + 2.0) return std::int64_t{width} + 2;
  // A cheap ceiling: truncation rounds toward zero, so bump positive non-integers up.
  auto i = static_cast<std::int64_t>(v);
  return static_cast<double>(i) < v ? i + 1 : i;
}

int ToInt(std::int64_t v) {
  return static_cast<int>(v);
}

// Columns [x0, x1) of row y (inside the bitmap), clipped to the bitmap's columns.
void FillRow(TBitmap& bmp, int y, std::int64_t x0, std::int64_t x1, std::uint32_t value) {
  x0 = std::max<std::int64_t>(x0, 0);
  x1 = std::min<std::int64_t>(x1, bmp.Width());
  if (x0 < x1) bmp.FillSpan(y, ToInt(x0), ToInt(x1), value);
}

// A box with its corners ordered; the right column and bottom row are outside it.
struct Box {
  std::int64_t left, top, right, bottom;
  bool Empty() const { return left >= right || top >= bottom; }
};

Box Normalise(int x1, int y1, int x2, int y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Fills [left, right) x [top, bottom), clipped.
void FillBox(TBitmap& bmp, const Box& b, std::uint32_t value) {
  const std::int64_t x0 = std::max<std::int64_t>(b.left, 0);
  const std::int64_t x1 = std::min<std::int64_t>(b.right, bmp.Width());
  const std::int64_t y0 = std::max<std::int64_t>(b.top, 0);
  const std::int64_t y1 = std::min<std::int64_t>(b.bottom, bmp.Height());
  if (x0 < x1 && y0 < y1) bmp.FillRect(ToInt(x0), ToInt(y0), ToInt(x1), ToInt(y1), value);
}

int PenWidth(const TPen& pen) {
  return std::max(pen.Width, 1);
}

// ---------------------------------------------------------------------------------------------
// 2. Scanline polygon fill

// Scanlines pass through pixel centres; an edge covers [y_top, y_bottom), so a vertex shared
// by two edges is counted once and horizontal edges not at all (no edge is made of them).
std::optional<detail::ScanEdge> EdgeBetween(double xa, double ya, double xb, double yb) {
  if (ya == yb) return std::nullopt;
  if (ya > yb) {
    std::swap(xa, xb);
    std::swap(ya, yb);
  }
  return detail::ScanEdge{xa, ya, yb, (xb - xa) / (yb - ya)};
}

// Adds the crossing of edge e with scanline yc to the first n crossings, kept in increasing
// order (insertion sort as we go: rows rarely hold more than a few crossings); returns n + 1.
std::size_t AddCrossing(const detail::ScanEdge& e, double yc, double* xs, std::size_t n) {
  const double x = e.x_top + (yc - e.y_top) * e.slope;
  std::size_t j = n;
  for (; j > 0 && xs[j - 1] > x; --j) xs[j] = xs[j - 1];
  xs[j] = x;
  return n + 1;
}

// Collects polygon edges, then hands out each scanline's sorted crossings, rows increasing.
class ScanConverter {
 public:
  explicit ScanConverter(detail::RasterScratch& scratch) : s_(scratch) {
    s_.edges.clear();
    s_.active.clear();
  }

  void AddEdge(double xa, double ya, double xb, double yb) {
    const std::optional<detail::ScanEdge> e = EdgeBetween(xa, ya, xb, yb);
    if (!e) return;
    s_.edges.push_back(*e);
    top_ = std::min(top_, e->y_top);
    bottom_ = std::max(bottom_, e->y_bottom);
  }

  // A closed polygon through the x, y pairs.
  void AddPath(std::span<const double> xy) {
    const std::size_t n = xy.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t j = (i + 1) % n;
      AddEdge(xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1]);
    }
  }

  // The bitmap rows [first, last) whose centres some edge crosses.
  std::pair<int, int> Rows(int height) {
    std::sort(
        s_.edges.begin(), s_.edges.end(),
        [](const detail::ScanEdge& a, const detail::ScanEdge& b) { return a.y_top < b.y_top; });
    next_ = 0;
    if (s_.edges.empty()) return {0, 0};
    return {ToInt(Squeeze(std::ceil(top_ - 0.5), 0, height)),
            ToInt(Squeeze(std::ceil(bottom_ - 0.5), 0, height))};
  }

  std::span<const double> Row(int y) {
    const double yc = y + 0.5;
    auto& edges = s_.edges;
    auto& active = s_.active;
    while (next_ < edges.size() && edges[next_].y_top <= yc) {
      active.push_back(static_cast<std::uint32_t>(next_++));
    }
    auto& xs = s_.crossings;
    if (xs.size() < active.size()) xs.resize(active.size());
    std::size_t n = 0;
    for (std::size_t i = 0; i < active.size();) {
      const detail::ScanEdge& e = edges[active[i]];
      if (e.y_bottom <= yc) {
        active[i] = active.back();
        active.pop_back();
        continue;
      }
      n = AddCrossing(e, yc, xs.data(), n);
      ++i;
    }
    return {xs.data(), n};
  }

 private:
  detail::RasterScratch& s_;
  std::size_t next_ = 0;
  double top_ = std::numeric_limits<double>::infinity();
  double bottom_ = -std::numeric_limits<double>::infinity();
};

// A pie slice's wedge, at most six corners, crossed row by row: the same edges and crossings
// as ScanConverter, but every edge is looked at on every row, which for so few edges costs
// less than keeping the list of those a row crosses.
class WedgeCrossings {
 public:
  explicit WedgeCrossings(std::span<const double> xy) {
    const std::size_t n = std::min<std::size_t>(xy.size() / 2, kMaxCorners);
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t j = (i + 1) % n;
      if (const auto e = EdgeBetween(xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1])) {
        edges_[count_++] = *e;
      }
    }
  }

  std::span<const double> Row(int y) {
    const double yc = y + 0.5;
    std::size_t n = 0;
    for (std::size_t k = 0; k < count_; ++k) {
      const detail::ScanEdge& e = edges_[k];
      if (e.y_top <= yc && yc < e.y_bottom) n = AddCrossing(e, yc, xs_.data(), n);
    }
    return {xs_.data(), n};
  }

  static constexpr std::size_t kMaxCorners = 6;

 private:
  std::array<detail::ScanEdge, kMaxCorners> edges_{};
  std::array<double, kMaxCorners> xs_{};
  std::size_t count_ = 0;
};

// Alternate fill: a pixel is inside when its centre has an odd number of crossings to its left.
void FillEvenOdd(TBitmap& bmp, ScanConverter& scan, std::uint32_t value) {
  const auto [first, last] = scan.Rows(bmp.Height());
  const int width = bmp.Width();
  for (int y = first; y < last; ++y) {
    const auto xs = scan.Row(y);
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
      FillRow(bmp, y, FirstColumnFrom(xs[i], width), FirstColumnFrom(xs[i + 1], width), value);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// 3. Dashing and thin lines

// The on/off runs of a dash style, "on" first; no runs means solid. These are the cosmetic
// pen patterns hosts know from the classic platform.
struct DashPattern {
  std::array<int, 6> runs;
  std::size_t count;
};
constexpr std::array<DashPattern, 7> kDashPatterns{{
    {{}, 0},                  // psSolid
    {{18, 6}, 2},             // psDash
    {{3, 3}, 2},              // psDot
    {{9, 6, 3, 6}, 4},        // psDashDot
    {{9, 3, 3, 3, 3, 3}, 6},  // psDashDotDot
    {{}, 0},                  // psClear: never stroked
    {{}, 0},                  // psInsideFrame: solid
}};
static_assert(kDashPatterns.size() == static_cast<std::size_t>(TPenStyle::psInsideFrame) + 1,
              "one dash pattern per pen style");

// Dashing: cuts the steps [first, last] of a line into the runs of its pattern and hands each
// run [begin, end) to `piece` with whether it is "on". `position` is how far into the pattern
// step `first` lies. Lines of any width are dashed by this one step; they differ only in how
// they draw a piece.
template <class Piece>
void ForEachDash(const DashPattern& p, std::int64_t position, std::int64_t first,
                 std::int64_t last, Piece&& piece) {
  std::int64_t period = 0;
  for (std::size_t i = 0; i < p.count; ++i) period += p.runs[i];
  std::int64_t pos = position % period;
  std::size_t run = 0;
  while (pos >= p.runs[run]) pos -= p.runs[run++];
  std::int64_t left = p.runs[run] - pos;
  for (std::int64_t begin = first; begin <= last;) {
    const std::int64_t end = std::min(last + 1, begin + left);
    piece(begin, end, run % 2 == 0);
    begin = end;
    run = (run + 1) % p.count;
    left = p.runs[run];
  }
}

struct ThinPen {
  std::uint32_t on = 0;
  std::uint32_t gap = 0;  // written into dash gaps when paint_gaps
  bool paint_gaps = false;
  const DashPattern* dash = nullptr;  // nullptr: solid
};

// A one-pixel line from (x0, y0) towards (x1, y1), stepping along the longer axis. Step i puts
// the shorter axis at round(i * dmin / dmaj) (halves round down), which is closed-form, so the
// stepping can start and stop at the bitmap's edges and still give the unclipped pixels.
// `phase` is how far into the dash pattern the line starts. Returns the steps the whole line
// took, so that a path can carry its pattern on.
std::int64_t ThinLine(TBitmap& bmp, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                      std::int64_t y1, bool include_end, const ThinPen& pen,
                      std::int64_t phase = 0) {
  const std::int64_t adx = x1 >= x0 ? x1 - x0 : x0 - x1;
  const std::int64_t ady = y1 >= y0 ? y1 - y0 : y0 - y1;
  const bool x_major = adx >= ady;
  const std::int64_t dmaj = x_major ? adx : ady;
  const std::int64_t dmin = x_major ? ady : adx;
  const std::int64_t maj0 = x_major ? x0 : y0;
  const std::int64_t min0 = x_major ? y0 : x0;
  const std::int64_t smaj = (x_major ? x1 - x0 : y1 - y0) < 0 ? -1 : 1;
  const std::int64_t smin = (x_major ? y1 - y0 : x1 - x0) < 0 ? -1 : 1;
  const std::int64_t maj_limit = x_major ? bmp.Width() : bmp.Height();
  const std::int64_t min_limit = x_major ? bmp.Height() : bmp.Width();
  const std::int64_t steps = dmaj + (include_end ? 1 : 0);
  if (steps == 0) return 0;

  // Steps whose major coordinate lies in the bitmap.
  Int128 lo = 0;
  Int128 hi = steps - 1;
  if (smaj > 0) {
    lo = std::max<Int128>(lo, -maj0);
    hi = std::min<Int128>(hi, maj_limit - 1 - maj0);
  } else {
    lo = std::max<Int128>(lo, maj0 - (maj_limit - 1));
    hi = std::min<Int128>(hi, maj0);
  }
  // Steps whose minor offset k lies in [ka, kb], the offsets that stay in the bitmap.
  const std::int64_t ka = smin > 0 ? -min0 : min0 - (min_limit - 1);
  const std::int64_t kb = smin > 0 ? min_limit - 1 - min0 : min0;
  if (dmin == 0) {
    if (ka > 0 || kb < 0) return dmaj;
  } else {
    const Int128 twice_maj = Int128{2} * dmaj;
    lo = std::max(lo, CeilDiv(twice_maj * ka - dmaj + 1, Int128{2} * dmin));
    hi = std::min(hi, FloorDiv(twice_maj * (Int128{kb} + 1) - dmaj, Int128{2} * dmin));
  }
  if (lo > hi) return dmaj;

  // Paints steps [from, to], all of them inside the bitmap, in one value.
  const std::int64_t denom = std::max<std::int64_t>(2 * dmaj, 1);
  const auto paint = [&](std::int64_t from, std::int64_t to, std::uint32_t value) {
    std::int64_t k = 0;
    std::int64_t rem = 0;
    if (dmaj > 0) {
      const Int128 num = Int128{2} * from * dmin + dmaj - 1;
      k = static_cast<std::int64_t>(num / denom);
      rem = static_cast<std::int64_t>(num % denom);
    }
    std::int64_t maj = maj0 + smaj * from;
    std::int64_t mnr = min0 + smin * k;
    if (bmp.PixelFormat() == TPixelFormat::pf4bit) {
      // Palette charts: a nibble a step, the row's offset and the column stepped along.
      std::uint8_t* const bits = bmp.ScanLine(0);
      const auto stride = static_cast<std::int64_t>(bmp.Stride());
      std::int64_t x = x_major ? maj : mnr;
      std::int64_t row = (x_major ? mnr : maj) * stride;
      const std::int64_t x_each = x_major ? smaj : 0;  // every step
      const std::int64_t row_each = x_major ? 0 : smaj * stride;
      const std::int64_t x_carry = x_major ? 0 : smin;  // when the minor axis moves
      const std::int64_t row_carry = x_major ? smin * stride : 0;
      const unsigned index = value & 0x0FU;
      // In locals: the byte stores below could alias anything the lambda holds by reference.
      const std::int64_t rise = 2 * dmin;
      const std::int64_t run = denom;
      for (std::int64_t i = from; i <= to; ++i) {
        std::uint8_t& b = bits[row + (x >> 1)];
        const unsigned shift = (~static_cast<unsigned>(x) & 1U) << 2;  // left pixel: high
        b = static_cast<std::uint8_t>((b & ~(0x0FU << shift)) | (index << shift));
        x += x_each;
        row += row_each;
        // Without a branch: whether the minor axis moves follows the slope, not a pattern a
        // branch predictor learns.
        rem += rise;
        const std::int64_t carry = rem >= run ? -1 : 0;  // all ones when the minor axis moves
        rem -= run & carry;
        x += x_carry & carry;
        row += row_carry & carry;
      }
      return;
    }
    if (x_major) {
      // Shallow: each row's run of pixels is one span.
      std::int64_t run_from = maj;
      for (std::int64_t i = from; i <= to; ++i) {
        const std::int64_t here = maj;
        maj += smaj;
        rem += 2 * dmin;
        const bool step = rem >= denom;
        if (step) rem -= denom;
        if (step || i == to) {
          const auto [lo_x, hi_x] = std::minmax(run_from, here);
          bmp.FillSpan(ToInt(mnr), ToInt(lo_x), ToInt(hi_x) + 1, value);
          if (step) mnr += smin;
          run_from = maj;
        }
      }
      return;
    }
    for (std::int64_t i = from; i <= to; ++i) {
      bmp.PutPixel(ToInt(mnr), ToInt(maj), value);
      maj += smaj;
      rem += 2 * dmin;
      if (rem >= denom) {
        rem -= denom;
        mnr += smin;
      }
    }
  };

  const auto first = static_cast<std::int64_t>(lo);
  const auto last = static_cast<std::int64_t>(hi);
  if (pen.dash == nullptr) {
    paint(first, last, pen.on);
    return dmaj;
  }
  ForEachDash(*pen.dash, phase + first, first, last,
              [&](std::int64_t begin, std::int64_t end, bool on) {
                if (on) {
                  paint(begin, end - 1, pen.on);
                } else if (pen.paint_gaps) {
                  paint(begin, end - 1, pen.gap);
                }
              });
  return dmaj;
}

// ---------------------------------------------------------------------------------------------
// 4. Thick lines

// Rows of the ellipse centred on (cx, cy): the columns whose centres lie inside it.
detail::RowSpan EllipseSpan(double cx, double cy, double rx, double ry, std::int64_t y, int width) {
  if (!(rx > 0) || !(ry > 0)) return {};
  const double dy = (static_cast<double>(y) + 0.5 - cy) / ry;
  const double t = 1.0 - dy * dy;
  if (t < 0) return {};
  const double half = rx * std::sqrt(t);
  const std::int64_t x0 = FirstColumnFrom(cx - half, width);
  const std::int64_t x1 = Squeeze(std::floor(cx + half - 0.5) + 1, -2, std::int64_t{width} + 2);
  return {ToInt(x0), ToInt(x1)};
}

// A round pen tip: a disc of the given diameter, its rim left out so that an even width does
// not grow a pixel on every side.
void FillDisc(TBitmap& bmp, double cx, double cy, double diameter, std::uint32_t value) {
  const double r = diameter / 2 * (1 - 1e-9);
  const std::int64_t y0 = Squeeze(std::ceil(cy - r - 0.5), 0, bmp.Height());
  const std::int64_t y1 = Squeeze(std::floor(cy + r - 0.5) + 1, 0, bmp.Height());
  for (std::int64_t y = y0; y < y1; ++y) {
    const detail::RowSpan s = EllipseSpan(cx, cy, r, r, y, bmp.Width());
    FillRow(bmp, ToInt(y), s.x0, s.x1, value);
  }
}

// A wide pen's line between two points in edge coordinates: a band of the pen's width with
// round caps, which also make the joins of a path round.
void ThickLine(TBitmap& bmp, detail::RasterScratch& scratch, double ax, double ay, double bx,
               double by, int width, std::uint32_t value) {
  const double dx = bx - ax;
  const double dy = by - ay;
  const double length = std::hypot(dx, dy);
  if (length > 0) {
    const double nx = -dy / length * width / 2;
    const double ny = dx / length * width / 2;
    const std::array<double, 8> band{ax + nx, ay + ny, bx + nx, by + ny,
                                     bx - nx, by - ny, ax - nx, ay - ny};
    ScanConverter scan(scratch);
    scan.AddPath(band);
    FillEvenOdd(bmp, scan, value);
  }
  FillDisc(bmp, ax, ay, width, value);
  if (length > 0) FillDisc(bmp, bx, by, width, value);
}

// A wide pen's dashed or dotted line from pixel (x0, y0) towards pixel (x1, y1): the steps of
// the one-pixel line between the same pixels, cut by the same dashing, each piece a band of
// the pen's width with square ends across the line. Step s is centred s / dmaj of the way
// along, so the piece of steps [b, e) runs from (b - 1/2) / dmaj to (e - 1/2) / dmaj: pieces
// meet without overlapping, and the end point is left out as a one-pixel line leaves it out.
// Gaps are painted like the dashes when the pen paints gaps. Returns the steps the whole line
// took, like ThinLine.
std::int64_t WideDashedLine(TBitmap& bmp, detail::RasterScratch& scratch, std::int64_t x0,
                            std::int64_t y0, std::int64_t x1, std::int64_t y1, int width,
                            const ThinPen& pen, std::int64_t phase) {
  const std::int64_t dmaj = std::max(x1 >= x0 ? x1 - x0 : x0 - x1, y1 >= y0 ? y1 - y0 : y0 - y1);
  if (dmaj == 0 || pen.dash == nullptr) return dmaj;
  const double ax = static_cast<double>(x0) + 0.5;
  const double ay = static_cast<double>(y0) + 0.5;
  const auto dx = static_cast<double>(x1 - x0);
  const auto dy = static_cast<double>(y1 - y0);
  const double length = std::hypot(dx, dy);
  const double nx = -dy / length * width / 2;
  const double ny = dx / length * width / 2;

  // Only the steps whose pieces can reach the bitmap: the centre line clipped to the bitmap
  // grown by more than the pen's width on every side.
  const double margin = width + 2.0;
  double t0 = 0;
  double t1 = 1;
  const auto keep = [&](double p, double q) {  // the part where p * t <= q
    if (p == 0) return q >= 0;
    const double r = q / p;
    if (p < 0) {
      t0 = std::max(t0, r);
    } else {
      t1 = std::min(t1, r);
    }
    return t0 <= t1;
  };
  if (!keep(-dx, ax + margin) || !keep(dx, bmp.Width() + margin - ax) ||
      !keep(-dy, ay + margin) || !keep(dy, bmp.Height() + margin - ay)) {
    return dmaj;
  }
  const auto steps = static_cast<double>(dmaj);
  const auto first = static_cast<std::int64_t>(std::max(0.0, std::floor(t0 * steps - 1)));
  const auto last = static_cast<std::int64_t>(std::min(steps - 1, std::ceil(t1 * steps + 1)));

  ForEachDash(*pen.dash, phase + first, first, last,
              [&](std::int64_t begin, std::int64_t end, bool on) {
                if (!on && !pen.paint_gaps) return;
                const double tb = (static_cast<double>(begin) - 0.5) / steps;
                const double te = (static_cast<double>(end) - 0.5) / steps;
                const double bx = ax + tb * dx, by = ay + tb * dy;
                const double ex = ax + te * dx, ey = ay + te * dy;
                const std::array<double, 8> band{bx + nx, by + ny, ex + nx, ey + ny,
                                                 ex - nx, ey - ny, bx - nx, by - ny};
                ScanConverter scan(scratch);
                scan.AddPath(band);
                FillEvenOdd(bmp, scan, on ? pen.on : pen.gap);
              });
  return dmaj;
}

// ---------------------------------------------------------------------------------------------
// 5. Ellipses and pies

// How the pen outlines a shape: not at all, one pixel wide on the shape's rim, or as a band of
// the pen's width (centred on the rim, or inside the box for psInsideFrame).
enum class Ring { kNone, kThin, kCentred, kInside };

Ring RingOf(const TPen& pen) {
  if (pen.Style == TPenStyle::psClear) return Ring::kNone;
  if (PenWidth(pen) == 1) return Ring::kThin;
  return pen.Style == TPenStyle::psInsideFrame ? Ring::kInside : Ring::kCentred;
}

// A box's ellipse with the pen's outer and inner edges, and the ellipse the pen runs along
// (where a pie's radii end).
struct EllipseShape {
  double cx, cy;
  double outer_rx, outer_ry;
  double inner_rx, inner_ry;  // kCentred and kInside
  double mid_rx, mid_ry;
  Ring ring;
};

EllipseShape ShapeOf(const Box& b, const TPen& pen) {
  EllipseShape e{};
  e.cx = static_cast<double>(b.left + b.right) / 2;
  e.cy = static_cast<double>(b.top + b.bottom) / 2;
  const double rx = static_cast<double>(b.right - b.left) / 2;
  const double ry = static_cast<double>(b.bottom - b.top) / 2;
  const double w = PenWidth(pen);
  e.ring = RingOf(pen);
  e.outer_rx = rx;
  e.outer_ry = ry;
  e.mid_rx = rx - 0.5;
  e.mid_ry = ry - 0.5;
  if (e.ring == Ring::kCentred) {
    e.outer_rx = rx - 0.5 + w / 2;
    e.outer_ry = ry - 0.5 + w / 2;
    e.inner_rx = rx - 0.5 - w / 2;
    e.inner_ry = ry - 0.5 - w / 2;
  } else if (e.ring == Ring::kInside) {
    e.inner_rx = rx - w;
    e.inner_ry = ry - w;
    e.mid_rx = rx - w / 2;
    e.mid_ry = ry - w / 2;
  }
  return e;
}

// Fills the scratch's ellipse rows for this box and pen (kept when they are already there):
// per bitmap row, the outer span the shape covers and the inner span the brush fills. The pen
// paints outer minus inner. A one-pixel pen takes the shape's own rim: the pixels with a
// neighbour above, below, left or right outside the shape.
void EllipseRows(detail::RasterScratch& s, const Box& b, const TPen& pen, const EllipseShape& e,
                 int width, int height) {
  const detail::EllipseRowsKey key{
      b.left, b.top, b.right, b.bottom, static_cast<int>(e.ring), PenWidth(pen), width, height};
  if (key == s.ellipse_key) return;
  s.ellipse_key = key;
  const std::int64_t first = Squeeze(std::ceil(e.cy - e.outer_ry - 0.5), 0, height);
  const std::int64_t last = Squeeze(std::floor(e.cy + e.outer_ry - 0.5) + 1, 0, height);
  const auto n = static_cast<std::size_t>(std::max<std::int64_t>(last - first, 0));
  s.ellipse_first_row = ToInt(first);
  s.ellipse_outer.resize(n);
  s.ellipse_inner.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t y = first + static_cast<std::int64_t>(i);
    const detail::RowSpan o = EllipseSpan(e.cx, e.cy, e.outer_rx, e.outer_ry, y, width);
    detail::RowSpan in = o;
    if (e.ring == Ring::kThin) {
      const detail::RowSpan above = EllipseSpan(e.cx, e.cy, e.outer_rx, e.outer_ry, y - 1, width);
      const detail::RowSpan below = EllipseSpan(e.cx, e.cy, e.outer_rx, e.outer_ry, y + 1, width);
      in = {std::max({o.x0 + 1, above.x0, below.x0}), std::min({o.x1 - 1, above.x1, below.x1})};
    } else if (e.ring != Ring::kNone) {
      in = EllipseSpan(e.cx, e.cy, e.inner_rx, e.inner_ry, y, width);
      in = {std::max(in.x0, o.x0), std::min(in.x1, o.x1)};
    }
    s.ellipse_outer[i] = o;
    s.ellipse_inner[i] = in;
  }
}

struct ShapeColours {
  std::uint32_t pen = 0;
  std::uint32_t brush = 0;
  bool fill = false;
  bool outline = false;
};

// Paints cached ellipse row y, only within columns [a, b).
void PaintEllipseRow(TBitmap& bmp, const detail::RasterScratch& s, int y, std::int64_t a,
                     std::int64_t b, const ShapeColours& c) {
  const auto i = static_cast<std::size_t>(y - s.ellipse_first_row);
  const detail::RowSpan o = s.ellipse_outer[i];
  const detail::RowSpan in = s.ellipse_inner[i];
  // Clipped to the bitmap once; every piece below lies within [a, b).
  const int left = static_cast<int>(std::max<std::int64_t>(a, 0));
  const int right = static_cast<int>(std::min<std::int64_t>(b, bmp.Width()));
  if (left >= right) return;
  const bool four_bit = bmp.PixelFormat() == TPixelFormat::pf4bit;
  const auto fill = [&](int x0, int x1, std::uint32_t value) {
    x0 = std::max(x0, left);
    x1 = std::min(x1, right);
    if (x0 >= x1) return;
    if (four_bit) {
      bmp.FillNibbleSpan(y, x0, x1, value);
    } else {
      bmp.FillSpan(y, x0, x1, value);
    }
  };
  const bool has_inner = in.x0 < in.x1;
  if (c.fill && c.outline && c.brush == c.pen) {  // one colour: the rim and inside as one span
    fill(o.x0, o.x1, c.pen);
    return;
  }
  if (c.fill && has_inner) fill(in.x0, in.x1, c.brush);
  if (!c.outline) return;
  if (!has_inner) {
    fill(o.x0, o.x1, c.pen);
    return;
  }
  fill(o.x0, in.x0, c.pen);
  fill(in.x1, o.x1, c.pen);
}

// A direction from the ellipse's centre, as a unit vector and a counter-clockwise angle as
// seen on the bitmap (y grows downward).
struct Ray {
  double ux, uy, angle;
};

Ray RayTo(const EllipseShape& e, int x, int y) {
  double dx = x + 0.5 - e.cx;
  double dy = y + 0.5 - e.cy;
  const double len = std::hypot(dx, dy);
  if (!(len > 0)) {
    dx = 1;
    dy = 0;
  } else {
    dx /= len;
    dy /= len;
  }
  return {dx, dy, std::atan2(-dy, dx)};
}

// Where a ray leaves the ellipse with the given radii.
std::pair<double, double> RimPoint(const EllipseShape& e, const Ray& r, double rx, double ry) {
  double t = 0;
  if (rx > 0 && ry > 0) t = 1 / std::hypot(r.ux / rx, r.uy / ry);
  return {e.cx + r.ux * t, e.cy + r.uy * t};
}

// Whether pixel (x, y) is in the outer ellipse, by the rule EllipseSpan follows.
bool InsideEllipse(const EllipseShape& e, double x, double y) {
  if (!(e.outer_rx > 0) || !(e.outer_ry > 0)) return false;
  const double dy = (y + 0.5 - e.cy) / e.outer_ry;
  const double t = 1.0 - dy * dy;
  if (t < 0) return false;
  const double half = e.outer_rx * std::sqrt(t);
  return x >= std::ceil(e.cx - half - 0.5) && x <= std::floor(e.cx + half - 0.5);
}

// A radius of a pie, from the centre to the pen's ellipse.
void DrawRadius(TBitmap& bmp, detail::RasterScratch& s, const EllipseShape& e, const Ray& r,
                const TPen& pen, std::uint32_t value) {
  const auto [px, py] = RimPoint(e, r, e.mid_rx, e.mid_ry);
  if (PenWidth(pen) > 1) {
    ThickLine(bmp, s, e.cx, e.cy, px, py, PenWidth(pen), value);
    return;
  }
  const double big = 1e15;  // far outside any bitmap, and safe to step from
  const auto pixel = [big](double v) { return std::clamp(std::floor(v), -big, big); };
  // The pixel holding the rim point can poke out of the shape; step back until it is in.
  double ex = px;
  double ey = py;
  for (int i = 0; i < 4 && !InsideEllipse(e, pixel(ex), pixel(ey)); ++i) {
    ex -= r.ux * 0.5;
    ey -= r.uy * 0.5;
  }
  const auto at = [&](double v) { return static_cast<std::int64_t>(pixel(v)); };
  ThinLine(bmp, at(e.cx), at(e.cy), at(ex), at(ey), true, ThinPen{value, 0, false, nullptr});
}

constexpr double kTwoPi = 2 * std::numbers::pi;

// An ellipse, or (with rays) the pie slice counter-clockwise from the first ray to the second.
// The slice is the ellipse's rows cut by a wedge polygon from the centre out past the box,
// through the same scanline fill as any polygon.
void RenderEllipse(TBitmap& bmp, detail::RasterScratch& s, const Box& box, const TPen& pen,
                   const ShapeColours& colours, const Ray* from, const Ray* to) {
  const EllipseShape e = ShapeOf(box, pen);
  EllipseRows(s, box, pen, e, bmp.Width(), bmp.Height());
  const int rows_begin = s.ellipse_first_row;
  const int rows_end = rows_begin + static_cast<int>(s.ellipse_outer.size());
  const bool pie = from != nullptr && to != nullptr;
  // Rays that coincide make a whole ellipse, as the classic pie does, with its one radius.
  const bool whole = !pie || (from->ux * to->uy - from->uy * to->ux == 0 &&
                              from->ux * to->ux + from->uy * to->uy > 0);
  if (whole) {
    for (int y = rows_begin; y < rows_end; ++y) {
      PaintEllipseRow(bmp, s, y, std::numeric_limits<std::int64_t>::min(),
                      std::numeric_limits<std::int64_t>::max(), colours);
    }
    if (pie && colours.outline) DrawRadius(bmp, s, e, *from, pen, colours.pen);
    return;
  }

  double sweep = to->angle - from->angle;
  while (sweep <= 0) sweep += kTwoPi;
  while (sweep > kTwoPi) sweep -= kTwoPi;
  const auto within = [&](double angle) {
    double d = angle - from->angle;
    while (d < 0) d += kTwoPi;
    while (d >= kTwoPi) d -= kTwoPi;
    return d <= sweep;
  };

  // The wedge: the centre, then points far outside the box every quarter turn at most, so
  // each chord stays clear of the ellipse.
  const double far = 2 * (std::max(e.outer_rx, e.outer_ry) + 2);
  const int steps = std::clamp(static_cast<int>(std::ceil(sweep / (std::numbers::pi / 2))), 1, 4);
  std::array<double, 2 * 6> wedge{};
  wedge[0] = e.cx;
  wedge[1] = e.cy;
  for (int j = 0; j <= steps; ++j) {
    const double a = from->angle + sweep * j / steps;
    wedge[static_cast<std::size_t>(2 + 2 * j)] = e.cx + far * std::cos(a);
    wedge[static_cast<std::size_t>(3 + 2 * j)] = e.cy - far * std::sin(a);
  }
  static_assert(std::tuple_size_v<decltype(wedge)> / 2 <= WedgeCrossings::kMaxCorners);
  WedgeCrossings scan(
      std::span<const double>(wedge.data(), static_cast<std::size_t>(4 + 2 * steps)));

  // Only the rows the slice reaches: its centre, rim ends, and the top or bottom of the
  // ellipse when the slice passes them.
  double top = e.cy;
  double bottom = e.cy;
  for (const Ray* r : {from, to}) {
    const double py = RimPoint(e, *r, e.outer_rx, e.outer_ry).second;
    top = std::min(top, py);
    bottom = std::max(bottom, py);
  }
  if (within(std::numbers::pi / 2)) top = e.cy - e.outer_ry;
  if (within(3 * std::numbers::pi / 2)) bottom = e.cy + e.outer_ry;
  const int y0 = ToInt(std::clamp<std::int64_t>(
      Squeeze(std::floor(top - 0.5), -2, bmp.Height()) - 1, rows_begin, rows_end));
  const int y1 = ToInt(std::clamp<std::int64_t>(Squeeze(std::ceil(bottom), -2, bmp.Height()) + 1,
                                                rows_begin, rows_end));
  const int width = bmp.Width();
  for (int y = y0; y < y1; ++y) {
    const auto xs = scan.Row(y);
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
      PaintEllipseRow(bmp, s, y, FirstColumnFrom(xs[i], width), FirstColumnFrom(xs[i + 1], width),
                      colours);
    }
  }
  if (colours.outline) {
    DrawRadius(bmp, s, e, *from, pen, colours.pen);
    DrawRadius(bmp, s, e, *to, pen, colours.pen);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// 6. The public calls

CanvasOp TCanvas::MakeOp(CanvasOp::Kind kind, std::vector<int> args, std::string_view text) const {
  CanvasOp op{kind, std::move(args), std::string(text)};
  op.pen = Pen.Color;
  op.pen_width = Pen.Width;
  op.pen_style = Pen.Style;
  op.brush = Brush.Color();
  op.brush_clear = Brush.Style() == TBrushStyle::bsClear;
  op.font_color = Font.Color;
  op.escapement = Font.Escapement;
  op.align = text_align_;
  return op;
}

void TCanvas::Log(CanvasOp::Kind kind, std::vector<int> args, std::string_view text) {
  if (log_ != nullptr) log_->push_back(MakeOp(kind, std::move(args), text));
}

namespace {

ShapeColours ColoursFor(const TBitmap& bmp, const TPen& pen, const TBrush& brush) {
  ShapeColours c;
  c.outline = pen.Style != TPenStyle::psClear;
  c.fill = brush.Style() != TBrushStyle::bsClear;
  if (c.outline) c.pen = bmp.MapColor(pen.Color);
  if (c.fill) c.brush = bmp.MapColor(brush.Color());
  return c;
}

// A pen's colours and dashing. Gaps in a dashed line take the brush colour unless the brush is
// clear: the classic opaque background that hosts' grids rely on when they clear the brush
// first. Wide pens dash and fill their gaps as one-pixel pens do.
ThinPen ThinPenFor(const TBitmap& bmp, const TPen& pen, const TBrush& brush,
                   const ShapeColours& c) {
  ThinPen t;
  t.on = c.pen;
  const auto& pattern = kDashPatterns[static_cast<std::size_t>(pen.Style)];
  if (pattern.count == 0) return t;
  t.dash = &pattern;
  t.paint_gaps = brush.Style() != TBrushStyle::bsClear;
  t.gap = t.paint_gaps ? bmp.MapColor(brush.Color()) : 0;
  return t;
}

bool Dashed(const TPen& pen) {
  return kDashPatterns[static_cast<std::size_t>(pen.Style)].count != 0;
}

}  // namespace

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (log_ != nullptr) Log(CanvasOp::kRectangle, {x1, y1, x2, y2});
  TBitmap& bmp = *bitmap_;
  const Box box = Normalise(x1, y1, x2, y2);
  if (box.Empty() || bmp.Empty()) return;
  const ShapeColours c = ColoursFor(bmp, Pen, Brush);
  const Ring ring = RingOf(Pen);
  if (ring == Ring::kNone) {
    if (c.fill) FillBox(bmp, box, c.brush);
    return;
  }
  if (Dashed(Pen)) {
    // The rim's pixels clockwise from the top-left corner, the pattern carried round; a wide
    // pen's pieces are centred on the rim as its solid frame is.
    if (c.fill) FillBox(bmp, {box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, c.brush);
    const ThinPen pen = ThinPenFor(bmp, Pen, Brush, c);
    const std::array<std::int64_t, 10> path{
        box.left,       box.top,  box.right - 1,  box.top,  box.right - 1,
        box.bottom - 1, box.left, box.bottom - 1, box.left, box.top};
    std::int64_t phase = 0;
    for (std::size_t i = 0; i < 8; i += 2) {
      phase += PenWidth(Pen) > 1 ? WideDashedLine(bmp, *raster_, path[i], path[i + 1], path[i + 2],
                                                  path[i + 3], PenWidth(Pen), pen, phase)
                                 : ThinLine(bmp, path[i], path[i + 1], path[i + 2], path[i + 3],
                                            false, pen, phase);
    }
    if (PenWidth(Pen) == 1 && (box.right - box.left == 1 || box.bottom - box.top == 1)) {
      ThinLine(bmp, box.right - 1, box.bottom - 1, box.right - 1, box.bottom - 1, true, pen, phase);
    }
    return;
  }
  // A w-pixel pen centred on the one-pixel rim reaches w/2 outside it on the left and top and
  // (w-1)/2 on the right and bottom; inside the frame it stays in the box.
  const std::int64_t w = PenWidth(Pen);
  const std::int64_t grow_lo = ring == Ring::kInside ? 0 : w / 2;
  const std::int64_t grow_hi = ring == Ring::kInside ? 0 : (w - 1) / 2;
  const Box outer{box.left - grow_lo, box.top - grow_lo, box.right + grow_hi, box.bottom + grow_hi};
  const Box inner{outer.left + w, outer.top + w, outer.right - w, outer.bottom - w};
  if (inner.Empty() || (c.fill && c.brush == c.pen)) {
    FillBox(bmp, outer, c.pen);
    return;
  }
  // The frame's top and bottom bands, its two sides and the inside: parts that do not overlap.
  FillBox(bmp, {outer.left, outer.top, outer.right, inner.top}, c.pen);
  FillBox(bmp, {outer.left, inner.top, inner.left, inner.bottom}, c.pen);
  if (c.fill) FillBox(bmp, inner, c.brush);
  FillBox(bmp, {inner.right, inner.top, outer.right, inner.bottom}, c.pen);
  FillBox(bmp, {outer.left, inner.bottom, outer.right, outer.bottom}, c.pen);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  if (log_ != nullptr) Log(CanvasOp::kEllipse, {x1, y1, x2, y2});
  const Box box = Normalise(x1, y1, x2, y2);
  if (box.Empty() || bitmap_->Empty()) return;
  RenderEllipse(*bitmap_, *raster_, box, Pen, ColoursFor(*bitmap_, Pen, Brush), nullptr, nullptr);
}

void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  if (log_ != nullptr) Log(CanvasOp::kPie, {x1, y1, x2, y2, x3, y3, x4, y4});
  const Box box = Normalise(x1, y1, x2, y2);
  if (box.Empty() || bitmap_->Empty()) return;
  const EllipseShape e = ShapeOf(box, Pen);
  const Ray from = RayTo(e, x3, y3);
  const Ray to = RayTo(e, x4, y4);
  RenderEllipse(*bitmap_, *raster_, box, Pen, ColoursFor(*bitmap_, Pen, Brush), &from, &to);
}

void TCanvas::Polygon(std::span<const TPoint> points) {
  if (log_ != nullptr) {
    std::vector<int> args;
    args.reserve(points.size() * 2);
    for (const auto& p : points) {
      args.push_back(p.x);
      args.push_back(p.y);
    }
    Log(CanvasOp::kPolygon, std::move(args));
  }
  TBitmap& bmp = *bitmap_;
  if (points.empty() || bmp.Empty()) return;
  const ShapeColours c = ColoursFor(bmp, Pen, Brush);
  if (c.fill && points.size() >= 3) {
    auto& path = raster_->path;
    path.clear();
    for (const auto& p : points) {
      path.push_back(p.x + 0.5);
      path.push_back(p.y + 0.5);
    }
    ScanConverter scan(*raster_);
    scan.AddPath(path);
    FillEvenOdd(bmp, scan, c.brush);
  }
  if (!c.outline) return;
  const std::size_t n = points.size();
  if (PenWidth(Pen) > 1 && !Dashed(Pen)) {
    for (std::size_t i = 0; i < n; ++i) {
      const TPoint a = points[i];
      const TPoint b = points[(i + 1) % n];
      ThickLine(bmp, *raster_, a.x + 0.5, a.y + 0.5, b.x + 0.5, b.y + 0.5, PenWidth(Pen), c.pen);
    }
    return;
  }
  const ThinPen pen = ThinPenFor(bmp, Pen, Brush, c);
  std::int64_t phase = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const TPoint a = points[i];
    const TPoint b = points[(i + 1) % n];
    phase += PenWidth(Pen) > 1
                 ? WideDashedLine(bmp, *raster_, a.x, a.y, b.x, b.y, PenWidth(Pen), pen, phase)
                 : ThinLine(bmp, a.x, a.y, b.x, b.y, false, pen, phase);
  }
}

void TCanvas::MoveTo(int x, int y) {
  if (log_ != nullptr) Log(CanvasOp::kMoveTo, {x, y});
  pen_pos_ = {x, y};
}

void TCanvas::LineTo(int x, int y) {
  if (log_ != nullptr) Log(CanvasOp::kLineTo, {x, y});
  const TPoint from = pen_pos_;
  pen_pos_ = {x, y};
  TBitmap& bmp = *bitmap_;
  if (Pen.Style == TPenStyle::psClear || bmp.Empty()) return;
  const ShapeColours c = ColoursFor(bmp, Pen, Brush);
  if (PenWidth(Pen) > 1 && Dashed(Pen)) {
    WideDashedLine(bmp, *raster_, from.x, from.y, x, y, PenWidth(Pen),
                   ThinPenFor(bmp, Pen, Brush, c), 0);
    return;
  }
  if (PenWidth(Pen) > 1) {
    ThickLine(bmp, *raster_, from.x + 0.5, from.y + 0.5, x + 0.5, y + 0.5, PenWidth(Pen), c.pen);
    return;
  }
  ThinLine(bmp, from.x, from.y, x, y, false, ThinPenFor(bmp, Pen, Brush, c));
}

void TCanvas::FillRect(const TRect& r) {
  TBitmap& bmp = *bitmap_;
  if (Brush.Style() == TBrushStyle::bsClear || bmp.Empty()) return;
  FillBox(bmp, {r.Left, r.Top, r.Right, r.Bottom}, bmp.MapColor(Brush.Color()));
}

namespace {

// The palette index of a 4-bit or 8-bit pixel.
std::uint32_t IndexAt(const TBitmap& bmp, const std::uint8_t* row, int x) {
  if (bmp.PixelFormat() == TPixelFormat::pf8bit) return row[x];
  return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4u);
}

bool SameStoredForm(const TBitmap& a, const TBitmap& b) {
  if (a.PixelFormat() != b.PixelFormat()) return false;
  return a.PixelFormat() == TPixelFormat::pf24bit || a.Palette() == b.Palette();
}

}  // namespace

void TCanvas::Draw(int x, int y, const TBitmap& source) {
  TBitmap& dst = *bitmap_;
  if (dst.Empty() || source.Empty()) return;
  // Destination columns [dx0, dx1) and rows [dy0, dy1); the source is offset by (x, y).
  const std::int64_t dx0 = std::max<std::int64_t>(x, 0);
  const std::int64_t dx1 = std::min<std::int64_t>(std::int64_t{x} + source.Width(), dst.Width());
  const std::int64_t dy0 = std::max<std::int64_t>(y, 0);
  const std::int64_t dy1 = std::min<std::int64_t>(std::int64_t{y} + source.Height(), dst.Height());
  if (dx0 >= dx1 || dy0 >= dy1) return;
  const int sx0 = ToInt(dx0 - x);
  const int cols = ToInt(dx1 - dx0);
  const TPixelFormat format = dst.PixelFormat();

  if (SameStoredForm(source, dst) &&
      (format != TPixelFormat::pf4bit || ((sx0 ^ ToInt(dx0)) & 1) == 0)) {
    // Same stored form: copy bytes (4-bit only when the nibbles line up).
    for (std::int64_t row = dy0; row < dy1; ++row) {
      const std::uint8_t* src = source.ScanLine(ToInt(row - y));
      std::uint8_t* out = dst.ScanLine(ToInt(row));
      if (format == TPixelFormat::pf24bit) {
        std::memcpy(out + dx0 * 3, src + std::int64_t{sx0} * 3, static_cast<std::size_t>(cols) * 3);
      } else if (format == TPixelFormat::pf8bit) {
        std::memcpy(out + dx0, src + sx0, static_cast<std::size_t>(cols));
      } else {
        int s = sx0;
        int d = ToInt(dx0);
        const int end = ToInt(dx1);
        if (d & 1) dst.PutPixel(d++, ToInt(row), IndexAt(source, src, s++));
        const int pairs = (end - d) / 2;
        std::memcpy(out + d / 2, src + s / 2, static_cast<std::size_t>(pairs));
        d += 2 * pairs;
        s += 2 * pairs;
        if (d < end) dst.PutPixel(d, ToInt(row), IndexAt(source, src, s));
      }
    }
    return;
  }

  if (source.PixelFormat() != TPixelFormat::pf24bit) {
    // Palette source: map each of its entries once.
    std::array<std::uint32_t, 256> map{};
    const auto& palette = source.Palette();
    for (std::size_t i = 0; i < map.size(); ++i) {
      map[i] = dst.MapColor(i < palette.size() ? palette[i] : clBlack);
    }
    for (std::int64_t row = dy0; row < dy1; ++row) {
      const std::uint8_t* src = source.ScanLine(ToInt(row - y));
      for (int i = 0; i < cols; ++i) {
        dst.PutPixel(ToInt(dx0) + i, ToInt(row), map[IndexAt(source, src, sx0 + i)]);
      }
    }
    return;
  }

  // Colour source: map runs of one colour once.
  TColor last = -1;
  std::uint32_t value = 0;
  for (std::int64_t row = dy0; row < dy1; ++row) {
    const std::uint8_t* src = source.ScanLine(ToInt(row - y));
    for (int i = 0; i < cols; ++i) {
      const std::uint8_t* p = src + static_cast<std::size_t>(sx0 + i) * 3;
      const TColor colour = ColorFromRGB(p[2], p[1], p[0]);
      if (colour != last) {
        last = colour;
        value = dst.MapColor(colour);
      }
      dst.PutPixel(ToInt(dx0) + i, ToInt(row), value);
    }
  }
}

}  // namespace pv
