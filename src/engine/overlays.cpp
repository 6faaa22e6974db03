// Overlays on finished bar charts: the least-squares trend line through the bar values, and the
// point series drawn bar by bar over bar and stacked charts. Both place themselves by the bar
// geometry the bar or stacked pass left in the read-back values.
//
// Sections: the least-squares fit; DrawTrendLine; DrawLinesWithBars.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/drawgraph.h"
#include "engine/pixel_math.h"

namespace pv {

namespace {

using pixel::Coord;

// The least-squares line through the values against their positions 0 .. n-1, read at the first
// and the last position.
struct TrendEnds {
  double first;  // intercept: the line at position 0
  double last;   // the line at position n - 1
};

TrendEnds FitTrend(const std::vector<double>& values) {
  const std::size_t n = values.size();
  double sx = 0, sy = 0, sxy = 0, sxx = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<double>(i);
    sx += x;
    sy += values[i];
    sxy += x * values[i];
    sxx += static_cast<double>(static_cast<std::uint64_t>(i) * i);
  }
  const auto dn = static_cast<double>(n);
  // Positive for two or more distinct positions.
  const double d = dn * sxx - sx * sx;
  const double a = (sy * sxx - sx * sxy) / d;
  const double b = (dn * sxy - sx * sy) / d;
  return {a, b * (dn - 1) + a};
}

bool Vertical(TGraphType type) {
  return type == dgtVBar || type == dgtVStackedBar;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// DrawTrendLine

void TDrawGraph::DrawTrendLine(TGraphType GraphType) {
  if (ValueList.size() <= 1) return;
  // The fit always uses the plain values, also when the bars show percentages.
  const TrendEnds ends = FitTrend(ValueList);

  TCanvas& canvas = Canvas();
  const int kept_width = canvas.Pen.Width;
  const TColor kept_colour = canvas.Pen.Color;
  canvas.Pen.Color = FTrendLineColour;
  canvas.Pen.Width = FTrendLineWidth;
  // Far-off ends stop at the int range, in 64 bits so that the origin cannot push them over.
  auto along = [&](double v, double pixels_per_unit) {
    return std::int64_t{RoundHalfEven((v - FYOffset) * pixels_per_unit)};
  };
  if (GraphType == dgtHBar) {
    canvas.MoveTo(Coord(FOriginX + along(ends.first, FXPixelsPerUnit)), FFirstBarPos);
    canvas.LineTo(Coord(FOriginX + along(ends.last, FXPixelsPerUnit)), FLastBarPos);
  } else {
    canvas.MoveTo(FFirstBarPos, Coord(FOriginY - along(ends.first, FYPixelsPerUnit)));
    canvas.LineTo(FLastBarPos, Coord(FOriginY - along(ends.last, FYPixelsPerUnit)));
  }
  canvas.Pen.Width = kept_width;
  canvas.Pen.Color = kept_colour;
}

// ---------------------------------------------------------------------------------------------
// DrawLinesWithBars

void TDrawGraph::DrawLinesWithBars(TGraphType GraphType) {
  TCanvas& canvas = Canvas();
  const int kept_width = canvas.Pen.Width;
  const TColor kept_colour = canvas.Pen.Color;
  const bool vertical = Vertical(GraphType);
  const bool stacked = GraphType == dgtVStackedBar || GraphType == dgtHStackedBar;
  const auto bars = static_cast<std::int64_t>(stacked ? StackedGroupList.size() : ValueList.size());
  const std::int64_t pitch = std::int64_t{FReadBarGap} + FReadBarWidth;

  // A series is a run of one colour; its k-th point sits on the centre of the k-th bar, and its
  // x values are not used. Points past the last bar draw nothing, so the walk stops there.
  for (const TPointList::Series& series : Points.Groups()) {
    canvas.Pen.Color = SetColour(series.Colour, 0);
    const std::int64_t count = std::min(static_cast<std::int64_t>(series.Points.size()), bars);
    for (std::int64_t k = 1; k <= count; ++k) {
      const double yv = series.Points[static_cast<std::size_t>(k - 1)].Y;
      const std::int64_t along =
          vertical ? FFirstBarPos + pitch * (k - 1) : FFirstBarPos - pitch * (k - 1);
      const std::int64_t value =
          vertical ? std::int64_t{FOriginY} - RoundHalfEven(FYPixelsPerUnit * (yv - FYOffset))
                   : std::int64_t{FOriginX} + RoundHalfEven(FXPixelsPerUnit * (yv - FYOffset));
      const int px = Coord(vertical ? along : value);
      const int py = Coord(vertical ? value : along);
      if (k == 1) {
        canvas.MoveTo(px, py);
      } else {
        canvas.Pen.Width = FLineWidth;
        if (FShowLine) canvas.LineTo(px, py);
      }
      canvas.Pen.Width = 1;
      if (FPointStyle != dgpsNone) {
        DrawPointMarker(px, py, FPointStyle, FPointSize, canvas.Pen.Color);
        canvas.MoveTo(px, py);
      }
    }
  }
  canvas.Pen.Width = kept_width;
  canvas.Pen.Color = kept_colour;
}

}  // namespace pv
