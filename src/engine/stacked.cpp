// Stacked bar charts: one bar per group, each entry of the group a segment laid beyond the ones
// before it. A segment is a bar whose base is the running sum of the group so far, so the bars
// take the band of the bar charts and the scale of the value axis; only the baseline is new.
//
// Sections: coordinates and the value font; the groups and their segments; DrawVStackedBars;
// DrawHStackedBars.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/drawgraph.h"
#include "engine/pixel_math.h"

namespace pv {

namespace {

using pixel::Coord;
using pixel::Int32;

std::int64_t R(double v) { return RoundHalfEven(v); }

// The stacked value font and its box: none when the values are transparent.
void SelectStackedTextFont(TCanvas& canvas, const TDrawGraph& g) {
  canvas.Font = *g.StackedTextFont();
  if (g.StackedTextTransparent()) {
    canvas.Brush.SetStyle(TBrushStyle::bsClear);
  } else {
    canvas.Brush.SetColor(g.StackedTextBGColor());
  }
}

// ---------------------------------------------------------------------------------------------
// The groups and their segments

// The entries of each group in list order. An entry belongs to the group its text before the last
// "=" names exactly; a name holding "=" therefore puts its entry in no group. Entries are sorted
// into their groups in one pass, however many groups there are.
std::vector<std::vector<std::size_t>> GroupMembers(const std::vector<std::string>& groups,
                                                   const std::vector<std::string>& names,
                                                   std::size_t values) {
  std::unordered_map<std::string, std::size_t> index;
  index.reserve(groups.size());
  for (std::size_t i = 0; i < groups.size(); ++i) index.emplace(groups[i], i);
  std::vector<std::vector<std::size_t>> members(groups.size());
  const std::size_t count = std::min(names.size(), values);
  for (std::size_t k = 0; k < count; ++k) {
    const auto it = index.find(TDrawGraph::EntryNamePart(names[k]));
    if (it != index.end()) members[it->second].push_back(k);
  }
  return members;
}

// One segment: the group's sum before it and its own value.
struct Segment {
  std::size_t entry;
  double below;
  double value;
};

// The segments of a group bottom to top, each based on the sum of the ones before it.
std::vector<Segment> Stack(const std::vector<std::size_t>& members,
                           const std::vector<double>& values) {
  std::vector<Segment> out;
  out.reserve(members.size());
  double below = 0;
  double cur = 0;
  for (std::size_t k : members) {
    below += cur;
    cur = values[k];
    out.push_back({k, below, cur});
  }
  return out;
}

double GroupTotal(const std::vector<Segment>& segments) {
  return segments.empty() ? 0 : segments.back().below + segments.back().value;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// DrawVStackedBars

void TDrawGraph::DrawVStackedBars() {
  // Put back only at the normal end: a drawing that finds no scale to stack on leaves the
  // values the axis pass settled on.
  const TSavedBarSettings saved(*this);

  PrepareBitmap(dgtVStackedBar);
  SetUpBitmap();
  TCanvas& canvas = Canvas();

  const std::int64_t ox = FOriginX;
  const std::int64_t oy = FOriginY;
  const TRect plot = BarPlotArea(true);
  FillPlotArea(plot);

  canvas.Pen.Width = 1;
  DrawVValueAxis(dgtVStackedBar);
  const TBrushStyle saved_style = canvas.Brush.Style();

  OutlinePlotArea(plot);
  canvas.MoveTo(Coord(ox), Coord(oy));
  canvas.LineTo(Coord(ox + FMaxX), Coord(oy));
  TextBottom = Int32(oy + FYAxisNegative);

  const auto n = static_cast<std::int64_t>(StackedGroupList.size());
  if (n == 0) return;
  const TBarBand band = CalibrateBarBand(n, /*widen=*/true);
  if (FYAxisNegative > 0 && FShowNumbers) TextBottom += std::abs(canvas.Font.Height) / 2;
  if (!(FYTop > 0)) return;  // no room to stack in

  const double p = StackedPixelsPerUnit();
  SetBarReadbacks(band, p, /*vertical=*/true);

  const std::vector<std::vector<std::size_t>> members =
      GroupMembers(StackedGroupList, StackedNameList, StackedValueList.size());
  const auto a = static_cast<int>(FStackedTextAlign);
  const bool turned = a == dgstCentreV || a == dgstLeftV || a == dgstRightV;
  for (std::int64_t i = 0; i < n; ++i) {
    const auto gi = static_cast<std::size_t>(i);
    const std::int64_t left = ox + band.Start(i);
    const std::int64_t right = left + band.Width;
    const double centre = static_cast<double>(ox) + band.Centre(i);  // unrounded
    const std::vector<Segment> segments = Stack(members[gi], StackedValueList);
    for (const Segment& s : segments) {
      // Neighbouring segments share their outline row; the first one covers the axis row.
      const std::int64_t y_bottom = oy + 1 - R(s.below * p);
      const std::int64_t y_top = oy - R((s.below + s.value) * p);
      canvas.Brush.SetColor(SetColour(StackedColourList[s.entry], 0));
      canvas.Rectangle(Coord(left), Coord(y_bottom), Coord(right), Coord(y_top));
      if (!FShowStackedValues || s.value == 0) continue;

      // The value, drawn straight after its segment: later segments paint over any overhang.
      const std::string t = ValueText(s.value);
      SelectStackedTextFont(canvas, *this);
      const std::int64_t tw = MeasureTextWidth(t);
      const std::int64_t th = MeasureTextHeight(t);
      // Across the bar: centred, or 2 pixels clear of its left edge, or 3 of its right one. A
      // turned text is th wide on the bitmap and rises tw from its reference row.
      const std::int64_t across = turned ? th : tw;
      std::int64_t x = (left + right - across) / 2;
      if (a == dgstLeftH || a == dgstLeftV) x = left - across - 2;
      if (a == dgstRightH || a == dgstRightV) x = right + 3;
      const std::int64_t y = turned ? (y_bottom + y_top + tw) / 2 : (y_bottom + y_top - th) / 2;
      if (turned) canvas.Font.Escapement = 900;
      canvas.TextOut(Coord(x), Coord(y), t);
      canvas.Font.Escapement = 0;
    }

    // Group label under the axis.
    canvas.Brush.SetColor(FLabelBGColour);
    canvas.Font = *FLabelFont;
    if (FLabelTransparent) canvas.Brush.SetStyle(TBrushStyle::bsClear);
    const std::string& group = StackedGroupList[gi];
    if (FShowLabel && !FLabelVertical) {
      // Centred as if the whole group text were written; only its part after the last "="
      // shows.
      const double w = MeasureTextWidth(group);
      canvas.TextOut(Coord(R(centre - w / 2)), Coord(oy + 3), EntryValuePart(group));
      TextBottom = std::max(TextBottom, Int32(oy + std::abs(std::int64_t{FLabelFont->Height}) + 3));
    } else if (FShowLabel) {
      canvas.Font.Escapement = 900;  // reads upward, ending 3 pixels below the axis
      const double h = MeasureTextHeight(group);
      const std::int64_t w = MeasureTextWidth(group);
      canvas.TextOut(Coord(R(centre - h / 2)), Coord(oy + w + 3), group);
      TextBottom = std::max(TextBottom, Int32(oy + w + 3));
      canvas.Font = *FLabelFont;
    }

    // Group total over the bar, on an opaque box in the plot area's colour.
    canvas.Brush.SetStyle(saved_style);
    canvas.Brush.SetColor(FPlotAreaColor);
    const double total = GroupTotal(segments);
    if (FShowBarTotal && (FShowTotalIfZero || total != 0)) {
      const std::string t = ValueText(total);
      const double tw = canvas.TextWidth(t);
      canvas.TextOut(Coord(R(centre - tw / 2)),
                     Coord(oy - R(total * p) - canvas.TextHeight("X") - 1), t);
    }
  }

  saved.Restore(*this);
}

// ---------------------------------------------------------------------------------------------
// DrawHStackedBars

void TDrawGraph::DrawHStackedBars() {
  const TSavedBarSettings saved(*this);

  PrepareBitmap(dgtHStackedBar);
  SetUpBitmap();
  TCanvas& canvas = Canvas();

  const std::int64_t ox = FOriginX;
  const std::int64_t oy = FOriginY;
  const TRect plot = BarPlotArea(false);
  FillPlotArea(plot);

  canvas.Pen.Width = 1;
  DrawHValueAxis(dgtHStackedBar);
  const TBrushStyle saved_style = canvas.Brush.Style();

  OutlinePlotArea(plot);
  canvas.MoveTo(Coord(ox), Coord(oy));
  canvas.LineTo(Coord(ox), Coord(oy - FMaxX));

  const auto n = static_cast<std::int64_t>(StackedGroupList.size());
  if (n == 0) return;
  const TBarBand band = CalibrateBarBand(n, /*widen=*/false);
  if (!(FYTop > 0)) return;  // no room to stack in

  const double p = StackedPixelsPerUnit();
  TextLeft = Int32(ox - FYAxisNegative);
  SetBarReadbacks(band, p, /*vertical=*/false);

  const std::vector<std::vector<std::size_t>> members =
      GroupMembers(StackedGroupList, StackedNameList, StackedValueList.size());
  const auto a = static_cast<int>(FStackedTextAlign);
  for (std::int64_t i = 0; i < n; ++i) {
    const auto gi = static_cast<std::size_t>(i);
    const std::int64_t bottom = oy - band.Start(i);
    const std::int64_t top = bottom - band.Width;
    const double centre = band.Centre(i);  // above the axis, unrounded
    const std::vector<Segment> segments = Stack(members[gi], StackedValueList);
    for (const Segment& s : segments) {
      const std::int64_t x_start = R(s.below * p);
      const std::int64_t x_end = R((s.below + s.value) * p);
      canvas.Brush.SetColor(SetColour(StackedColourList[s.entry], 0));
      canvas.Rectangle(Coord(ox + x_start), Coord(bottom), Coord(ox + 1 + x_end), Coord(top));
      if (!FShowStackedValues || s.value == 0) continue;

      // Centred along the segment; in it, 2 pixels above the bar or 3 below it. This type never
      // turns its texts, so the V alignments act as their H twins.
      const std::string t = ValueText(s.value);
      SelectStackedTextFont(canvas, *this);
      const std::int64_t tw = MeasureTextWidth(t);
      const std::int64_t th = MeasureTextHeight(t);
      const double hx = MeasureTextHeight("X");
      const std::int64_t x = (2 * ox + 1 + x_start + x_end - tw) / 2;
      std::int64_t y = oy - R(centre + hx / 2);
      if (a == dgstLeftH || a == dgstLeftV) y = top - th - 2;
      if (a == dgstRightH || a == dgstRightV) y = bottom + 3;
      canvas.TextOut(Coord(x), Coord(y), t);
    }

    // Group total right of the bar, without background.
    canvas.Font = *FLabelFont;
    canvas.Brush.SetColor(FPlotAreaColor);
    canvas.Brush.SetStyle(TBrushStyle::bsClear);
    const double total = GroupTotal(segments);
    if (FShowBarTotal && (FShowTotalIfZero || total != 0)) {
      const double hx = MeasureTextHeight("X");
      canvas.TextOut(Coord(ox + R(total * p) + 4), Coord(oy - R(centre + hx / 2)),
                     ValueText(total));
    }

    // Group label left of the axis.
    canvas.Brush.SetColor(FLabelBGColour);
    if (FLabelTransparent) canvas.Brush.SetStyle(TBrushStyle::bsClear);
    if (FShowLabel) {
      const std::string& group = StackedGroupList[gi];
      const std::int64_t x = ox - MeasureTextWidth(group) - 3;
      const double h = MeasureTextHeight(group);
      canvas.TextOut(Coord(x), Coord(oy - R(centre + h / 2)), group);
      TextLeft = std::min(TextLeft, Int32(x));
    }
    canvas.Brush.SetStyle(saved_style);
  }

  saved.Restore(*this);
}

}  // namespace pv
