// Texts and lines laid over a finished chart: the title, the free text items placed in pixels,
// and the extra lines. Each pass puts back what it changes on the canvas (brush style, text
// alignment, pen), so passes after it start from the same state.
//
// Sections: rounding and alignment flags; DrawTitle; DrawAxisText; DrawTextItems;
// DrawLineGraphText; DrawExtraLines.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/drawgraph.h"
#include "engine/pixel_math.h"

namespace pv {

namespace {

using pixel::Coord;

// Nearest integer, halves to even; far-off values stay at the ends of the int range.
int Round(double v) {
  const double r = std::nearbyint(v);
  if (!(r > INT_MIN)) return r != r ? 0 : INT_MIN;
  if (r >= INT_MAX) return INT_MAX;
  return static_cast<int>(r);
}

// The text alignment flags that put an anchor of the text cell on the given point. Values
// outside the nine anchors count as top-left.
unsigned AlignFlags(TTextAlign align) {
  static constexpr unsigned kFlags[9] = {
      taLeft | taTop,          taCenter | taTop,          taRight | taTop,
      taLeft | taBaseline,     taCenter | taBaseline,     taRight | taBaseline,
      taLeft | taBottom,       taCenter | taBottom,       taRight | taBottom,
  };
  const int a = static_cast<int>(align);
  return a >= 0 && a < 9 ? kFlags[a] : taLeft | taTop;
}

// The fields of an extra-line entry, read from the right: the colour after the last ",", then
// the style, thickness and end point; X1 is whatever stands before the sixth "," from the end.
struct ExtraLine {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int thickness = 1;
  TPenStyle style = TPenStyle::psSolid;
  TColor colour = 0;
};

int IntField(std::string_view text) {
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

ExtraLine ParseExtraLine(std::string_view entry) {
  std::string_view fields[7];
  for (int f = 6; f > 0; --f) {
    const std::size_t comma = entry.rfind(',');
    if (comma == std::string_view::npos) {
      fields[f] = entry;
      entry = {};
      break;
    }
    fields[f] = entry.substr(comma + 1);
    entry = entry.substr(0, comma);
  }
  fields[0] = entry;
  ExtraLine line;
  line.x1 = IntField(fields[0]);
  line.y1 = IntField(fields[1]);
  line.x2 = IntField(fields[2]);
  line.y2 = IntField(fields[3]);
  line.thickness = IntField(fields[4]);
  // Only the seven pen styles there are; a host can hand over any ordinal.
  if (fields[5].size() == 1 && fields[5][0] >= '0' && fields[5][0] <= '6') {
    line.style = static_cast<TPenStyle>(fields[5][0] - '0');
  }
  line.colour = IntField(fields[6]);
  return line;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// DrawTitle

void TDrawGraph::DrawTitle() {
  TCanvas& canvas = Canvas();
  const TBrushStyle kept_style = canvas.Brush.Style();
  canvas.Font = *FTitleFont;
  if (FTitleTransparent) {
    canvas.Brush.SetStyle(TBrushStyle::bsClear);
  } else {
    canvas.Brush.SetColor(FTitleBGColour);  // an opaque box behind the title
  }
  const unsigned kept_align = canvas.SetTextAlign(AlignFlags(FTitleTextAlign));
  if (!FTitle.empty()) canvas.TextOut(FTitleX, FTitleY, FTitle);
  canvas.SetTextAlign(kept_align & 0xFF);
  canvas.Brush.SetStyle(kept_style);
}

// ---------------------------------------------------------------------------------------------
// DrawAxisText

void TDrawGraph::DrawAxisText(TGraphType GraphType) {
  // The value axis runs flat in horizontal bar charts, so there the captions swap places: the
  // flat one under the horizontal axis is always the one for the axis that runs horizontally.
  const bool horizontal = GraphType == dgtHBar || GraphType == dgtHStackedBar;
  if (!horizontal && GraphType != dgtVBar && GraphType != dgtLine && GraphType != dgtVStackedBar) {
    return;
  }
  TCanvas& canvas = Canvas();
  canvas.Font = *FAxisTextFont;
  canvas.Brush.SetColor(FAxisTextBGColour);
  const TBrushStyle kept_style = canvas.Brush.Style();
  if (FAxisTextTransparent) canvas.Brush.SetStyle(TBrushStyle::bsClear);

  // Flat caption, centred under the axis; TextBottom is a row in vertical charts and the depth
  // of the value labels under the axis in horizontal ones.
  const std::string& flat = horizontal ? FYAxisText : FXAxisText;
  const int w = canvas.TextWidth(flat);
  const int h = std::abs(FAxisTextFont->Height);
  // TextBottom and TextLeft can lie anywhere after extreme settings: the sums are 64-bit.
  const std::int64_t bottom = TextBottom;
  if (!flat.empty()) {
    if (horizontal) {
      canvas.TextOut(Coord(FOriginX - FYAxisNegative + pixel::Round((FMaxY - w) / 2.0)),
                     Coord(FOriginY + h + bottom + FXMarkSize + 3), flat);
    } else {
      canvas.TextOut(Coord(FOriginX - FXAxisNegative + pixel::Round((FMaxX - w) / 2.0)),
                     Coord(bottom + 3), flat);
    }
  }

  // Turned caption reading upward left of the labels of the vertical axis, centred on it; its
  // anchor is the bottom end of the text, the cell spanning th pixels to the right.
  const std::string& turned = horizontal ? FXAxisText : FYAxisText;
  canvas.Font.Escapement = 900;
  const TSize extent = canvas.TextExtent(turned);
  if (!turned.empty()) {
    const int x = Coord(std::int64_t{TextLeft} - extent.cy - 5);
    if (horizontal) {
      canvas.TextOut(x, Coord(FOriginY - FXAxisNegative - pixel::Round((FMaxX - extent.cx) / 2.0)),
                     turned);
    } else {
      canvas.TextOut(x, Coord(FOriginY + FYAxisNegative - pixel::Round((FMaxY - extent.cx) / 2.0)),
                     turned);
    }
  }
  canvas.Font.Escapement = 0;
  canvas.Brush.SetStyle(kept_style);
}

// ---------------------------------------------------------------------------------------------
// DrawTextItems

void TDrawGraph::DrawTextItems() {
  TCanvas& canvas = Canvas();
  const TBrushStyle kept_style = canvas.Brush.Style();
  if (FTextTransparent) {
    canvas.Brush.SetStyle(TBrushStyle::bsClear);
  } else {
    canvas.Brush.SetColor(FTextBGColor);
  }
  if (TextList.empty()) return;
  for (const TTextItem& item : TextList) {
    // The text turns about its top-left anchor; the turned font lasts for this text only.
    canvas.Font = *FTextFont;
    canvas.Font.Escapement = Round(static_cast<double>(item.Angle) * 10);
    if (!item.Value.empty()) canvas.TextOut(Round(item.x), Round(item.y), item.Value);
    canvas.Font.Escapement = 0;
  }
  canvas.Brush.SetStyle(kept_style);
}

// ---------------------------------------------------------------------------------------------
// DrawLineGraphText

namespace {

// How far a border box reaches from a line-graph text's anchor: Rectangle(px + a, py - b,
// px + c, py + d) for flat text and (px + a, py - b, px + c, py - d) for turned text.
struct BoxOffsets {
  std::int64_t a, b, c, d;
};

// Flat text: W and H the extent of all its lines, tA and tH the font's ascent and height.
BoxOffsets FlatBox(TTextAlign align, std::int64_t W, std::int64_t H, std::int64_t tA,
                   std::int64_t tH) {
  const std::int64_t hw = RoundHalfEven(static_cast<double>(W) / 2);
  const int v = static_cast<int>(align);
  const int column = v >= 0 && v < 9 ? v % 3 : 0;  // left, centre, right
  const int row = v >= 0 && v < 9 ? v / 3 : 0;     // top, baseline, bottom
  const std::int64_t drop[3] = {0, tA, tH};
  const std::int64_t a[3] = {-2, -2 - hw, -2 - W};
  const std::int64_t c[3] = {W + 1, hw + 1, 1};
  return {a[column], drop[row], c[column], H - drop[row] + 1};
}

// Text reading upward: w its width, tA, tD, tH the font's ascent, descent and height.
BoxOffsets TurnedBox(TTextAlign align, std::int64_t w, std::int64_t tA, std::int64_t tD,
                     std::int64_t tH) {
  const std::int64_t hw = RoundHalfEven(static_cast<double>(w) / 2);
  const int v = static_cast<int>(align);
  const int column = v >= 0 && v < 9 ? v % 3 : 0;
  const int row = v >= 0 && v < 9 ? v / 3 : 0;
  const std::int64_t a[3] = {0, -tA, -tH};
  const std::int64_t c[3] = {tH + 1, tD + 1, 1};
  const std::int64_t b[3] = {w + 1, hw + 1, 1};
  const std::int64_t d[3] = {-2, -2 - hw, -2 - w};
  return {a[row], b[column], c[row], d[column]};
}

}  // namespace

void TDrawGraph::DrawLineGraphText() {
  if (LineGraphTextList.empty()) return;
  TCanvas& canvas = Canvas();
  const TBrushStyle kept_style = canvas.Brush.Style();
  for (const TTextItem& item : LineGraphTextList) {
    const double angle = item.Angle;
    canvas.Font = *FLineGraphFont;
    canvas.Font.Escapement = Round(angle * 10);
    const unsigned kept_align = canvas.SetTextAlign(AlignFlags(FLineGraphTextAlign));

    // Positive offsets move the text right of and above its data point.
    const std::int64_t point_x = LinePixelX(item.x);
    const std::int64_t point_y = LinePixelY(item.y);
    const std::int64_t px = point_x + FLineGraphTextXOffset;
    const std::int64_t py = point_y - FLineGraphTextYOffset;

    if (FLineGraphTextLeader) {
      canvas.Pen.Color = FLineGraphLeaderColor;
      canvas.Brush.SetStyle(TBrushStyle::bsClear);
      canvas.MoveTo(Coord(point_x), Coord(point_y));
      canvas.LineTo(Coord(px), Coord(py));
    }

    // Boxes only for flat and upright text; other angles would need a turned box.
    const double whole = std::trunc(angle);
    const bool boxed = FLineGraphTextBorder && (whole == 0 || whole == 90);
    if (boxed) {
      canvas.Pen.Color = FLineGraphBorderColor;
      canvas.Brush.SetColor(FLineGraphTextBGColor);
      const TTextMetric tm = canvas.GetTextMetrics();
      BoxOffsets o{};
      if (whole == 0) {
        TRect extent{0, 0, 0, 0};
        canvas.DrawTextEx(item.Value, extent, dtCalcRect);
        o = FlatBox(FLineGraphTextAlign, extent.Right, extent.Bottom, tm.tmAscent, tm.tmHeight);
      } else {
        o = TurnedBox(FLineGraphTextAlign, canvas.TextWidth(item.Value), tm.tmAscent,
                      tm.tmDescent, tm.tmHeight);
      }
      // A turned box reaches down by -d; only exactly flat text takes d downward.
      const std::int64_t lower = angle == 0 ? py + o.d : py - o.d;
      canvas.Rectangle(Coord(px + o.a), Coord(py - o.b), Coord(px + o.c), Coord(lower));
    }

    // A box already carries the background colour, so the text goes over it clear.
    if (FLineGraphTextTransparent || boxed) {
      canvas.Brush.SetStyle(TBrushStyle::bsClear);
    } else {
      canvas.Brush.SetColor(FLineGraphTextBGColor);
    }

    if (!item.Value.empty()) {
      if (angle == 0) {
        // Flat text may hold line breaks: measured from its anchor, then drawn into that box.
        TRect r{Coord(px), Coord(py), Coord(px), Coord(py)};
        canvas.DrawTextEx(item.Value, r, dtCalcRect);
        canvas.DrawTextEx(item.Value, r, dtNoClip);
      } else {
        canvas.TextOut(Coord(px), Coord(py), item.Value);
      }
    }

    canvas.SetTextAlign(kept_align & 0xFF);
    canvas.Font.Escapement = 0;
  }
  canvas.Brush.SetStyle(kept_style);
}

// ---------------------------------------------------------------------------------------------
// DrawExtraLines

void TDrawGraph::DrawExtraLines() {
  TCanvas& canvas = Canvas();
  const TPen kept = canvas.Pen;
  for (const std::string& entry : ExtraLines) {
    const ExtraLine line = ParseExtraLine(entry);
    canvas.Pen.Width = line.thickness;
    canvas.Pen.Style = line.style;
    canvas.Pen.Color = line.colour;
    canvas.MoveTo(line.x1, line.y1);
    canvas.LineTo(line.x2, line.y2);
  }
  canvas.Pen = kept;
}

}  // namespace pv
