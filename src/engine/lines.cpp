// Line graphs: the plot area, both numeric axes, one polyline per colour series, point markers,
// and the line legend.
//
// Sections: the polyline drawer; DrawLineGraph; DrawPointMarker; DrawLineLegend.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "engine/drawgraph.h"
#include "engine/pixel_math.h"

namespace pv {

namespace {

using pixel::Coord;

// ---------------------------------------------------------------------------------------------
// The polyline drawer

// Draws a series through MoveTo/LineTo with the pen as it stands. Dense data puts many
// consecutive points into one pixel column; their segments there are vertical and, each one
// starting where the last one ended, together cover one unbroken span of the column (a
// one-pixel pen leaves out only the end points, which the next segment starts on). Such a run of
// two or more segments is drawn as that single span, and a wide pen's run as the single round-
// capped band from its lowest to its highest point; the pixels are those of the segments drawn
// one by one. Dashed pens, one pixel or wide, carry their pattern from the start of each
// segment, so their segments are all drawn as given.
class PolylineDrawer {
 public:
  PolylineDrawer(TCanvas& canvas, bool merge_columns)
      : canvas_(canvas),
        merge_(merge_columns),
        wide_(canvas.Pen.Width > 1) {}

  void MoveTo(TPoint p) {
    Flush();
    canvas_.MoveTo(p.x, p.y);
    at_ = p;
  }

  void LineTo(TPoint p) {
    if (merge_ && p.x == at_.x) {
      AddVertical(p);
      return;
    }
    Flush();
    canvas_.LineTo(p.x, p.y);
    at_ = p;
  }

  // Draws what a column run still holds; call at the end of each series.
  void Flush() {
    if (segments_ == 0) return;
    const int x = at_.x;
    if (segments_ == 1) {
      canvas_.LineTo(x, at_.y);  // the pen still stands at the run's start
    } else {
      if (wide_) {
        canvas_.MoveTo(x, Coord(lowest_));
        canvas_.LineTo(x, Coord(highest_));
      } else if (first_ <= last_) {
        canvas_.MoveTo(x, Coord(first_));
        // One past the last row, as LineTo leaves its end out; a span ending at the last int
        // row lies far outside any bitmap and may lose that row.
        canvas_.LineTo(x, Coord(std::min<std::int64_t>(last_ + 1, INT_MAX)));
      }
      canvas_.MoveTo(x, at_.y);
    }
    segments_ = 0;
  }

 private:
  void AddVertical(TPoint p) {
    if (segments_ == 0) {
      lowest_ = highest_ = at_.y;
      first_ = std::numeric_limits<std::int64_t>::max();
      last_ = std::numeric_limits<std::int64_t>::min();
    }
    ++segments_;
    lowest_ = std::min<std::int64_t>(lowest_, p.y);
    highest_ = std::max<std::int64_t>(highest_, p.y);
    // The rows a one-pixel segment covers: from its start towards its end, end left out.
    if (p.y > at_.y) {
      first_ = std::min<std::int64_t>(first_, at_.y);
      last_ = std::max<std::int64_t>(last_, std::int64_t{p.y} - 1);
    } else if (p.y < at_.y) {
      first_ = std::min<std::int64_t>(first_, std::int64_t{p.y} + 1);
      last_ = std::max<std::int64_t>(last_, at_.y);
    }
    at_ = p;
  }

  TCanvas& canvas_;
  const bool merge_;
  const bool wide_;
  TPoint at_;                // where the series stands, drawn or not
  std::int64_t segments_ = 0;  // segments in the pending column run
  std::int64_t lowest_ = 0, highest_ = 0;  // rows of the run's points
  std::int64_t first_ = 0, last_ = 0;      // rows a one-pixel pen covers
};

// Whether a pen draws solid pixels along a line, so that column runs may be merged.
bool SolidStroke(const TPen& pen) {
  return pen.Style == TPenStyle::psSolid || pen.Style == TPenStyle::psInsideFrame ||
         pen.Style == TPenStyle::psClear;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// DrawLineGraph

void TDrawGraph::DrawLineGraph() {
  // The axis passes fill a zero scale with what they settle on; that lasts for this drawing.
  const double kept_x_grad = FXGrad;
  const double kept_x_top = FXTop;
  const double kept_y_grad = FYGrad;
  const double kept_y_top = FYTop;

  PrepareBitmap(dgtLine);
  SetUpBitmap();
  TCanvas& canvas = Canvas();

  // The plot rectangle; where numbers stand past a negative part, it grows by the label size.
  const int f = std::abs(FLabelFont->Size());
  const int origin_x = FOriginX;
  const int origin_y = FOriginY;
  int top = origin_y + FYAxisNegative - FMaxY;
  if (FXAxisNegative > 0 && FShowNumbers) top -= f;
  int right = origin_x + FMaxX - FXAxisNegative;
  if (FYAxisNegative > 0 && FShowNumbers) right += f;
  int left = origin_x - FXAxisNegative;
  int bottom = origin_y + FYAxisNegative;
  if (FYAxisNegative > 0 && FXAxisNegative > 0 && FShowNumbers) {
    left -= f;
    bottom += f;
  }
  const TRect plot{left, top, right + 1, bottom + 1};
  FillPlotArea(plot);

  DrawVValueAxis(dgtLine);
  DrawLineXAxis();

  OutlinePlotArea(plot);

  canvas.Pen.Width = FLineWidth;
  FXPixelsPerUnit = XLinePX;
  FYPixelsPerUnit = YLinePX;
  FReadXGrad = FXGrad;
  FReadXTop = FXTop;
  FReadYGrad = FYGrad;
  FReadYTop = FYTop;

  // A series is a group of one colour: the list keeps points of a colour together, so the
  // colour changes exactly where one group ends and the next begins.
  const auto pixel = [this](const TLinePoint& p) {
    return TPoint{LinePixelX(p.X), LinePixelY(p.Y)};
  };
  {
    PolylineDrawer line(canvas, SolidStroke(canvas.Pen));
    for (const TPointList::Series& series : Points.Groups()) {
      if (series.Points.empty()) continue;
      canvas.Pen.Color = SetColour(series.Colour, 0);
      auto it = series.Points.begin();
      line.MoveTo(pixel(*it));
      if (!FShowLine) continue;  // moves only; the markers below still show the points
      for (++it; it != series.Points.end(); ++it) line.LineTo(pixel(*it));
      line.Flush();
    }
  }

  canvas.Pen.Width = 1;

  if (FPointStyle != dgpsNone) {
    // A series draws the same marker in the same colour wherever it goes, so a pixel that
    // already holds one of its markers needs no second: the pixels come out the same, and dense
    // data draws a marker per pixel instead of one per point. Points outside the bitmap are
    // only compared with the one before.
    const int w = FBitmap->Width();
    const int h = FBitmap->Height();
    std::vector<bool> marked(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), false);
    std::vector<std::size_t> touched;  // the marks of the series before, cleared one by one
    for (const TPointList::Series& series : Points.Groups()) {
      const TColor colour = SetColour(series.Colour, 0);
      for (std::size_t k : touched) marked[k] = false;
      touched.clear();
      bool drawn = false;
      TPoint last;
      for (const TLinePoint& p : series.Points) {
        const TPoint at = pixel(p);
        if (at.x >= 0 && at.x < w && at.y >= 0 && at.y < h) {
          const std::size_t k = static_cast<std::size_t>(at.y) * static_cast<std::size_t>(w) +
                                static_cast<std::size_t>(at.x);
          if (marked[k]) continue;
          marked[k] = true;
          touched.push_back(k);
        } else if (drawn && at == last) {
          continue;
        }
        canvas.Pen.Color = colour;
        DrawPointMarker(at.x, at.y, FPointStyle, FPointSize, colour);
        drawn = true;
        last = at;
      }
    }
  }

  FXGrad = kept_x_grad;
  FXTop = kept_x_top;
  FYGrad = kept_y_grad;
  FYTop = kept_y_top;
}

// ---------------------------------------------------------------------------------------------
// DrawPointMarker

void TDrawGraph::DrawPointMarker(std::int32_t x, std::int32_t y, TPointStyle style,
                                 std::int32_t s, TColor colour) {
  TCanvas& canvas = Canvas();
  const TColor kept_pen = canvas.Pen.Color;
  canvas.Pen.Color = colour;
  canvas.Brush.SetStyle(TBrushStyle::bsClear);

  const std::int64_t cx = x;
  const std::int64_t cy = y;
  const std::int64_t r = s;
  const auto at = [](std::int64_t vx, std::int64_t vy) { return TPoint{Coord(vx), Coord(vy)}; };
  // Half the height of a triangle.
  const std::int64_t t = RoundHalfEven(0.866 * static_cast<double>(r));
  switch (style) {
    case dgpsNone:
      break;
    case dgpsDot:
      canvas.Brush.SetColor(colour);
      canvas.Ellipse(Coord(cx - r), Coord(cy - r), Coord(cx + r), Coord(cy + r));
      canvas.Brush.SetColor(FBGColour);
      break;
    case dgpsCircle:
      canvas.Ellipse(Coord(cx - r), Coord(cy - r), Coord(cx + r), Coord(cy + r));
      break;
    case dgpsDCross:
      canvas.MoveTo(Coord(cx - r), Coord(cy - r));
      canvas.LineTo(Coord(cx + r + 1), Coord(cy + r + 1));
      canvas.MoveTo(Coord(cx - r), Coord(cy + r));
      canvas.LineTo(Coord(cx + r + 1), Coord(cy - r - 1));
      break;
    case dgpsVCross:
      canvas.MoveTo(Coord(cx), Coord(cy - r));
      canvas.LineTo(Coord(cx), Coord(cy + r + 1));
      canvas.MoveTo(Coord(cx - r), Coord(cy));
      canvas.LineTo(Coord(cx + r + 1), Coord(cy));
      break;
    case dgpsSquare:
      canvas.Brush.SetColor(colour);
      canvas.Rectangle(Coord(cx - r), Coord(cy - r), Coord(cx + r), Coord(cy + r));
      canvas.Brush.SetColor(FBGColour);
      break;
    case dgpsDiamond: {
      // Each side point is rounded as a whole: x - Round(0.577 s) can differ at halves.
      const TPoint pts[4] = {
          at(RoundHalfEven(static_cast<double>(cx) - 0.577 * static_cast<double>(r)), cy),
          at(cx, cy + r),
          at(RoundHalfEven(static_cast<double>(cx) + 0.577 * static_cast<double>(r)), cy),
          at(cx, cy - r)};
      canvas.Brush.SetColor(colour);
      canvas.Polygon(pts);
      canvas.Brush.SetColor(FBGColour);
      break;
    }
    case dgpsTriangleU: {
      const TPoint pts[3] = {at(cx - r, cy + t), at(cx + r, cy + t), at(cx, cy - t)};
      canvas.Brush.SetColor(colour);
      canvas.Polygon(pts);
      canvas.Brush.SetColor(FBGColour);
      break;
    }
    case dgpsTriangleD: {
      const TPoint pts[3] = {at(cx - r, cy - t), at(cx + r, cy - t), at(cx, cy + t)};
      canvas.Brush.SetColor(colour);
      canvas.Polygon(pts);
      canvas.Brush.SetColor(FBGColour);
      break;
    }
  }
  canvas.Brush.SetStyle(TBrushStyle::bsSolid);
  canvas.Pen.Color = kept_pen;
}

// ---------------------------------------------------------------------------------------------
// DrawLineLegend

void TDrawGraph::DrawLineLegend() {
  if (!FShowLegend) return;
  std::vector<TLegendEntry> entries;
  if (FCustomLegend) {
    const std::size_t n = std::min(CustomLegendNameList.size(), CustomLegendColourList.size());
    for (std::size_t i = 0; i < n; ++i) {
      entries.push_back({CustomLegendNameList[i], CustomLegendColourList[i]});
    }
  } else {
    // One entry per series, named after its first point, or its first named point when empty
    // names are hidden (a series with no name at all then has none). The order is the list's
    // whatever LegendInvert says.
    for (const TPointList::Series& series : Points.Groups()) {
      for (const TLinePoint& p : series.Points) {
        const std::string& name = Points.NameOf(p);
        if (FLegendHideEmptyNames && name.empty()) continue;
        entries.push_back({name, series.Colour});
        break;
      }
    }
  }
  DrawLegendEntries(entries);
}

}  // namespace pv
