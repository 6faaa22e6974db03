// Texts and lines laid over a finished chart: the title, the free text items placed in pixels,
// and the extra lines. Each pass puts back what it changes on the canvas (brush style, text
// alignment, pen), so passes after it start from the same state.
//
// Sections: rounding and alignment flags; DrawTitle; DrawAxisText; DrawTextItems; DrawExtraLines.
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "engine/drawgraph.h"

namespace pv {

namespace {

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
      TA_LEFT | TA_TOP,          TA_CENTER | TA_TOP,          TA_RIGHT | TA_TOP,
      TA_LEFT | TA_BASELINE,     TA_CENTER | TA_BASELINE,     TA_RIGHT | TA_BASELINE,
      TA_LEFT | TA_BOTTOM,       TA_CENTER | TA_BOTTOM,       TA_RIGHT | TA_BOTTOM,
  };
  const int a = static_cast<int>(align);
  return a >= 0 && a < 9 ? kFlags[a] : TA_LEFT | TA_TOP;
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
  if (!flat.empty()) {
    if (horizontal) {
      canvas.TextOut(FOriginX - FYAxisNegative + Round((FMaxY - w) / 2.0),
                     FOriginY + h + TextBottom + FXMarkSize + 3, flat);
    } else {
      canvas.TextOut(FOriginX - FXAxisNegative + Round((FMaxX - w) / 2.0), TextBottom + 3, flat);
    }
  }

  // Turned caption reading upward left of the labels of the vertical axis, centred on it; its
  // anchor is the bottom end of the text, the cell spanning th pixels to the right.
  const std::string& turned = horizontal ? FXAxisText : FYAxisText;
  canvas.Font.Escapement = 900;
  const TSize extent = canvas.TextExtent(turned);
  if (!turned.empty()) {
    const int x = TextLeft - extent.cy - 5;
    if (horizontal) {
      canvas.TextOut(x, FOriginY - FXAxisNegative - Round((FMaxX - extent.cx) / 2.0), turned);
    } else {
      canvas.TextOut(x, FOriginY + FYAxisNegative - Round((FMaxY - extent.cx) / 2.0), turned);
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
