// Vertical and horizontal bar charts: one bar per data item along the category axis, standing on
// the value axis drawn by the axis passes, with its total at the outer end and its name by the
// category axis.
//
// Sections: the bar band (shared with the stacked bars); DrawVBars;
// DrawHBars.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/drawgraph.h"
#include "engine/pixel_math.h"

namespace pv {

namespace {

using pixel::Round;
using pixel::Coord;
using pixel::Int32;

// a / b rounded down, for b > 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if (a % b != 0 && a < 0) --q;
  return q;
}

// Pixels of a value out from the origin along the value axis: Round((v - YOffset) * u).
std::int64_t ValuePixels(double v, double offset, double u) {
  return Round((v - offset) * u);
}

// The fonts of the texts at a bar: copies of the label font, turned to read upward when asked.
TFont BarTextFont(const TFont& label, bool turned) {
  TFont f = label;
  f.Escapement = turned ? 900 : 0;
  return f;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The bar band

std::int64_t TBarBand::Off() const {
  return Round(static_cast<double>(Spare) / 2.0);
}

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

TRect TDrawGraph::BarPlotArea(bool vertical) const {
  const std::int64_t ox = FOriginX;
  const std::int64_t oy = FOriginY;
  if (vertical) {
    return {Coord(ox), Coord(oy - (std::int64_t{FMaxY} - FYAxisNegative)), Coord(ox + FMaxX),
            Coord(oy + FYAxisNegative + 1)};
  }
  return {Coord(ox - FYAxisNegative), Coord(oy - (std::int64_t{FMaxX} - FXAxisNegative) + 1),
          Coord(ox + FMaxY - FYAxisNegative + 1), Coord(oy + FXAxisNegative + 1)};
}

// ---------------------------------------------------------------------------------------------
// DrawVBars

void TDrawGraph::DrawVBars() {
  // Automatic widths, gaps and scales last for this drawing only.
  const TSavedBarSettings saved(*this);

  PrepareBitmap(dgtVBar);
  const std::size_t n = std::min({NameList.size(), ValueList.size(), ColourList.size()});
  Total = 0;
  for (std::size_t i = 0; i < n; ++i) Total += std::fabs(ValueList[i]);
  SetUpBitmap();
  TCanvas& canvas = Canvas();

  const std::int64_t ox = FOriginX;
  const std::int64_t oy = FOriginY;
  const TRect plot = BarPlotArea(true);
  FillPlotArea(plot);

  canvas.Pen.Width = 1;
  DrawVValueAxis(dgtVBar);  // leaves LabelFont and the GraphPen pen on the canvas

  OutlinePlotArea(plot);
  canvas.MoveTo(FOriginX, FOriginY);
  canvas.LineTo(plot.Right, FOriginY);
  TextBottom = Int32(oy + FYAxisNegative);
  if (n == 0) {
    saved.Restore(*this);
    return;
  }

  const TBarBand band = CalibrateBarBand(static_cast<std::int64_t>(n), true);
  if (FYAxisNegative > 0 && FShowNumbers) TextBottom += std::abs(FLabelFont->Height) / 2;
  const double u = BarPixelsPerUnit();
  SetBarReadbacks(band, u, true);

  const TFont name_font = BarTextFont(*FLabelFont, FLabelVertical);
  const TFont total_font = BarTextFont(*FLabelFont, FBarTotalVertical);
  const double hundred_over_total = Total != 0 ? 100 / Total : 0;
  std::int64_t text_bottom = TextBottom;
  // The left edge (or, for turned text, the reference column) of a text of extent t centred on
  // bar i.
  auto centred = [&](std::size_t i, std::int64_t t) {
    return Coord(Round(static_cast<double>(ox) + band.Centre(static_cast<std::int64_t>(i)) -
                       static_cast<double>(t) / 2.0));
  };

  for (std::size_t i = 0; i < n; ++i) {
    const double v = ValueList[i];
    const double p = Total != 0 ? std::fabs(v) * hundred_over_total : 0;
    const double shown = FShowPercent ? p : v;
    // Which side of the axis a bar and its texts go by the item's own value, also when it
    // shows its percentage.
    const bool below = v < FYOffset;

    canvas.Brush.SetColor(SetColour(ColourList[i], 0));
    const std::int64_t d = ValuePixels(shown, FYOffset, u);
    const std::int64_t x1 = ox + band.Start(static_cast<std::int64_t>(i));
    const std::int64_t x2 = x1 + band.Width;
    if (!below) {
      canvas.Rectangle(Coord(x1), Coord(oy + 1), Coord(x2), Coord(oy - d));
    } else {
      canvas.Rectangle(Coord(x1), Coord(oy), Coord(x2), Coord(oy - d + 1));
    }

    // Totals sit on the plot area's colour.
    canvas.Brush.SetColor(FPlotAreaColor);
    if (FShowBarTotal && (FShowTotalIfZero || v - FYOffset != 0)) {
      canvas.Font = total_font;
      const std::int64_t e = oy - d;  // the row of the bar's outer end
      const std::string t = FShowPercent ? PercentText(p, 1) : ValueText(v);
      if (!FBarTotalVertical) {
        const int x = centred(i, canvas.TextWidth(t));
        if (!FShowPercent && below) {
          canvas.TextOut(x, Coord(e + 1), t);
          text_bottom = std::max<std::int64_t>(text_bottom, e + 1 + std::abs(total_font.Size()));
        } else {
          canvas.TextOut(x, Coord(e - canvas.TextHeight("X") - 1), t);
        }
      } else {
        const int x = centred(i, canvas.TextHeight(t));
        if (!FShowPercent && below) {
          const std::int64_t y = e + canvas.TextWidth(t) + 3;
          canvas.TextOut(x, Coord(y), t);
          text_bottom = std::max(text_bottom, y);
        } else {
          canvas.TextOut(x, Coord(e - 3), t);
        }
      }
      canvas.Font = *FLabelFont;
    }

    canvas.Brush.SetColor(FLabelBGColour);
    if (FLabelTransparent) canvas.Brush.SetStyle(TBrushStyle::bsClear);
    if (FShowLabel) {
      canvas.Font = name_font;
      const std::string& m = NameList[i];
      const std::int64_t h = std::abs(name_font.Height);
      if (!FLabelVertical) {
        const int x = centred(i, MeasureTextWidth(m));
        if (below) {
          canvas.TextOut(x, Coord(oy - h - 4), m);
        } else {
          canvas.TextOut(x, Coord(oy + 3), m);
          text_bottom = std::max(text_bottom, oy + h + 3);
        }
      } else {
        const int x = centred(i, MeasureTextHeight(m));
        // Turned names go above the axis only for values below zero, whatever YOffset is.
        if (v < 0) {
          canvas.TextOut(x, Coord(oy - 3), m);
        } else {
          const std::int64_t y = oy + MeasureTextWidth(m) + 3;
          canvas.TextOut(x, Coord(y), m);
          text_bottom = std::max(text_bottom, y);
        }
      }
      canvas.Font = *FLabelFont;
    }
    canvas.Brush.SetStyle(TBrushStyle::bsSolid);
  }
  TextBottom = Int32(text_bottom);
  saved.Restore(*this);
}

// ---------------------------------------------------------------------------------------------
// DrawHBars

void TDrawGraph::DrawHBars() {
  const TSavedBarSettings saved(*this);

  PrepareBitmap(dgtHBar);
  const std::size_t n = std::min({NameList.size(), ValueList.size(), ColourList.size()});
  Total = 0;
  for (std::size_t i = 0; i < n; ++i) Total += std::fabs(ValueList[i]);
  SetUpBitmap();
  TCanvas& canvas = Canvas();

  const std::int64_t ox = FOriginX;
  const std::int64_t oy = FOriginY;
  const TRect plot = BarPlotArea(false);
  FillPlotArea(plot);

  DrawHValueAxis(dgtHBar);

  OutlinePlotArea(plot);
  canvas.MoveTo(FOriginX, FOriginY);
  canvas.LineTo(FOriginX, Coord(oy - FMaxX));
  if (n == 0) {
    saved.Restore(*this);
    return;
  }

  const TBarBand band = CalibrateBarBand(static_cast<std::int64_t>(n), false);
  canvas.Font = *FLabelFont;
  canvas.Pen.Width = 1;
  std::int64_t text_left = ox - FYAxisNegative;
  const double u = BarPixelsPerUnit();
  SetBarReadbacks(band, u, false);

  for (std::size_t i = 0; i < n; ++i) {
    const double v = ValueList[i];
    // Multiplied first, then divided, unlike the vertical bars.
    const double p = Total != 0 ? std::fabs(v) * 100 / Total : 0;
    const double shown = FShowPercent ? p : v;
    const bool below = v < FYOffset;

    canvas.Brush.SetColor(SetColour(ColourList[i], 0));
    const std::int64_t ya = oy - band.Start(static_cast<std::int64_t>(i));
    const std::int64_t yb = ya - band.Width;
    const std::int64_t d = ValuePixels(shown, FYOffset, u);
    // Either way the bar includes the axis column.
    if (FShowPercent || !below) {
      canvas.Rectangle(FOriginX, Coord(ya), Coord(ox + d + 1), Coord(yb));
    } else {
      canvas.Rectangle(Coord(ox + 1), Coord(ya), Coord(ox + d), Coord(yb));
    }

    canvas.Brush.SetColor(FPlotAreaColor);
    const std::string& m = NameList[i];
    const std::int64_t th = MeasureTextHeight(m);
    const int y = Coord(
        oy - Round(band.Centre(static_cast<std::int64_t>(i)) + static_cast<double>(th) / 2.0));
    const std::int64_t xe = ox + d;  // the column of the bar's outer end
    if (FShowBarTotal && (FShowTotalIfZero || v - FYOffset != 0)) {
      if (FShowPercent) {
        canvas.TextOut(Coord(xe + 4), y, PercentText(p, 1));
      } else if (below) {
        const std::string t = ValueText(v);
        const std::int64_t x = xe - canvas.TextWidth(t) - 2;
        canvas.TextOut(Coord(x), y, t);
        text_left = std::min(text_left, x);
      } else {
        canvas.TextOut(Coord(xe + 4), y, ValueText(v));
      }
    }

    canvas.Brush.SetColor(FLabelBGColour);
    if (FLabelTransparent) canvas.Brush.SetStyle(TBrushStyle::bsClear);
    if (FShowLabel) {
      if (below) {
        canvas.TextOut(Coord(ox + 3), y, m);
      } else {
        const std::int64_t x = ox - MeasureTextWidth(m) - 3;
        canvas.TextOut(Coord(x), y, m);
        text_left = std::min(text_left, x);
      }
    }
    canvas.Brush.SetStyle(TBrushStyle::bsSolid);
  }
  TextLeft = Int32(text_left);
  saved.Restore(*this);
}

}  // namespace pv
