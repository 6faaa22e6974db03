// The pie chart: one slice per data item around (CenterX, CenterY), counter-clockwise from
// StartAngle with 0 pointing straight down, and each item's name with its value or percentage on
// an ellipse outside the pie.
//
// Sections: rounding and rim points; the seam repair for slices drawn in two pieces; labels;
// DrawPie.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "engine/drawgraph.h"

namespace pv {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// Nearest integer, halves to even; far-off values stay at the ends of the int range.
int Round(double v) {
  const double r = std::nearbyint(v);
  if (!(r > INT_MIN)) return r != r ? 0 : INT_MIN;
  if (r >= INT_MAX) return INT_MAX;
  return static_cast<int>(r);
}

struct PieGeometry {
  int cx;
  int cy;
  double r;
  int x1, y1, x2, y2;  // the box the slices are cut from

  // The rim point of angle a: 0 is straight down, angles grow counter-clockwise on the bitmap.
  TPoint Rim(double a) const {
    return {Round(cx + std::sin(a) * r), Round(cy + std::cos(a) * r)};
  }
};

// A slice above 5.5 radians is drawn in two pieces, and each piece draws its radius: the one to
// M runs through the middle of the slice. Pen-coloured pixels between the centre and M whose
// neighbours show only the pen and the slice's own colour are that seam and take the slice's
// colour; pixels next to anything else (the background, another slice) belong to real edges.
// The slice's colour is read at a pixel two columns from the centre on the side away from M,
// which a slice that wide always covers.
void RepairSeam(TCanvas& canvas, const PieGeometry& g, TPoint m, TColor pen, TColor item) {
  pen &= 0xFFFFFF;
  const int d = m.x <= g.cx ? 2 : -2;
  const int left = std::min(m.x, g.cx), right = std::max(m.x, g.cx);
  const int top = std::min(m.y, g.cy), bottom = std::max(m.y, g.cy);
  // The scan never reaches the reference pixel: it lies beyond the centre, away from M.
  const TColor reference = canvas.GetPixel(g.cx + d, g.cy);
  for (int px = left; px <= right; ++px) {
    for (int py = top; py <= bottom; ++py) {
      if (canvas.GetPixel(px, py) != pen) continue;
      // Pixels repaired earlier in the scan count with their new colour.
      bool same = false;
      bool other = false;
      for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
          const TColor c = canvas.GetPixel(px + dx, py + dy);
          if (c == reference) {
            same = true;
          } else if (c != pen) {
            other = true;
          }
        }
      }
      if (same && !other) canvas.SetPixel(px, py, item);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// DrawPie

void TDrawGraph::DrawPie() {
  PrepareBitmap(dgtPie);
  TCanvas& canvas = Canvas();

  double total = 0;
  for (double v : ValueList) total += std::fabs(v);
  if (total == 0) return;  // also without items: the bitmap stays 0 x 0
  // Values near the top of the double range can add up past it. Shares and percentages are
  // then worked out on scaled values, which keeps their ratios.
  double scale = 1;
  if (!std::isfinite(total)) {
    scale = std::ldexp(1.0, -64);
    total = 0;
    for (double v : ValueList) total += std::fabs(v) * scale;
  }

  SetUpBitmap();
  canvas.Pen.Color = FGraphPen;
  if (FPieDia % 2 == 0) ++FPieDia;  // the setting keeps the odd diameter

  const int k = FPieDia / 2;
  PieGeometry g{FCentreX, FCentreY, FPieDia / 2.0, 0, 0, 0, 0};
  g.x1 = g.cx - k + 1;
  g.y1 = g.cy - k + 1;
  g.x2 = g.cx + k;
  g.y2 = g.cy + k;
  // A disc in the outline colour shows wherever no slice covers it.
  canvas.Brush.SetColor(FGraphPen);
  canvas.Ellipse(g.x1, g.y1, g.x2, g.y2);

  double a0 = static_cast<double>(FStartAngle) * kPi / 180;
  TPoint s = g.Rim(a0);

  canvas.Font = *FLabelFont;
  canvas.Pen.Width = 1;
  const int h = std::abs(canvas.Font.Height);
  const int lift = h - canvas.Font.Size() - 2;
  canvas.Brush.SetStyle(TBrushStyle::bsClear);
  const double hundred_over_total = 100 / total;
  const std::size_t count = ValueList.size();

  for (std::size_t i = 0; i < count; ++i) {
    const double v = ValueList[i];
    const TColor colour = SetColour(ColourList[i], 0);
    canvas.Brush.SetColor(colour);
    const double a1 = a0 + (std::fabs(v) * scale / total) * kTwoPi;

    if (a1 - a0 > 5.5) {
      const TPoint m = g.Rim(a0 + 5.0);
      const TPoint e = g.Rim(a1);
      canvas.Pie(g.x1, g.y1, g.x2, g.y2, s.x, s.y, m.x, m.y);
      canvas.Pie(g.x1, g.y1, g.x2, g.y2, m.x, m.y, e.x, e.y);
      RepairSeam(canvas, g, m, FGraphPen, colour);
      // A single item is the whole disc: no radius at all.
      if (count == 1) canvas.Ellipse(g.x1, g.y1, g.x2, g.y2);
    } else {
      const TPoint e = g.Rim(a1);
      if (e == s) {  // too thin to reach another rim pixel: nothing drawn, no label
        a0 = a1;
        continue;
      }
      canvas.Pie(g.x1, g.y1, g.x2, g.y2, s.x, s.y, e.x, e.y);
    }

    // The label, on an ellipse Offset pixels outside the pie across and twice that up and down.
    canvas.Brush.SetColor(FLabelBGColour);
    const TBrushStyle kept_style = canvas.Brush.Style();
    if (FLabelTransparent) canvas.Brush.SetStyle(TBrushStyle::bsClear);
    double mid = (a0 + a1) / 2;
    const int lx = Round(g.cx + std::sin(mid) * ((FPieDia + 2.0 * FOffset) / 2.0));
    const int ly = Round(g.cy + std::cos(mid) * (FPieDia + 4.0 * FOffset) / 2.0) - lift;
    // A start angle of astronomical size would take forever to bring round a turn at a time.
    if (std::fabs(mid) > 1e6) mid = std::fmod(mid, kTwoPi);
    while (mid > kTwoPi) mid -= kTwoPi;
    while (mid < 0) mid += kTwoPi;
    const bool right_half = mid < kPi;

    std::string number;
    if (FShowNumbers) {
      number = FShowPercent ? PercentText(v * scale, hundred_over_total) : ValueText(v);
    }
    if (FShowLabel) {
      const std::string& name = NameList[i];
      canvas.TextOut(right_half ? lx : lx - MeasureTextWidth(name), ly - h - 1, name);
      if (FShowNumbers) {
        canvas.TextOut(right_half ? lx : lx - MeasureTextWidth(number), ly + 1, number);
      }
    } else if (FShowNumbers) {
      canvas.TextOut(right_half ? lx : lx - MeasureTextWidth(number), ly - h / 2, number);
    }
    canvas.Brush.SetStyle(kept_style);

    s = g.Rim(a1);
    a0 = a1;
  }
}

}  // namespace pv
