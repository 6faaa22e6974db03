// The legend of stacked bar charts: one entry per distinct item name across all groups (the Name
// of each Group=Name entry, letter case ignored), in the colour of its first entry met, then one
// entry per line series drawn over the bars. The box follows the data legend's geometry.
//
// Sections: the entries; DrawStackedLegend.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/case_fold.h"
#include "engine/drawgraph.h"
#include "engine/pixel_math.h"

namespace pv {

namespace {

using pixel::Round;
using pixel::Coord;

struct LegendEntry {
  std::string text;    // drawn as the part after its last "="
  std::string colour;  // colour text
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// DrawStackedLegend

void TDrawGraph::DrawStackedLegend() {
  if (!FShowLegend) return;

  TCanvas& canvas = Canvas();
  canvas.Font = *FLegendFont;
  const TColor ink = FLegendFont->Color;
  canvas.Brush.SetColor(FLegendBGColour);
  const TBrushStyle kept_style = canvas.Brush.Style();
  canvas.Brush.SetStyle(TBrushStyle::bsSolid);

  // The vertical box is as wide as the widest item name of the data, hidden and repeated names
  // included; line names are not measured and may run past its edge.
  const std::size_t count = StackedNameList.size();
  std::int64_t widest = 0;
  for (const std::string& entry : StackedNameList) {
    widest = std::max<std::int64_t>(widest, MeasureTextWidth(EntryValuePart(entry)));
  }
  const std::int64_t square = FSquare;
  const std::int64_t padding = FPadding;

  std::vector<LegendEntry> entries;
  std::unordered_set<std::string> listed;
  const std::size_t colours = StackedColourList.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t k = FLegendInvert ? count - 1 - i : i;
    std::string name = EntryValuePart(StackedNameList[k]);
    if (FLegendHideEmptyNames && name.empty()) continue;
    // Names merge ignoring letter case, every letter's, as SameText compares them.
    if (!listed.insert(FoldCase(name)).second) continue;
    entries.push_back({std::move(name), k < colours ? StackedColourList[k] : std::string()});
  }
  // One entry per line series, named after its first point (its first named point when empty
  // names are hidden). Series are not merged with the items or with each other.
  if (FShowLinesWithBars && !Points.Empty()) {
    const std::string* previous = nullptr;  // no colour yet
    for (int i = 0; i < Points.Count(); ++i) {
      const std::string& colour = Points.Colour(i);
      if (previous != nullptr && colour == *previous) continue;
      const std::string& name = Points.Name(i);
      if (FLegendHideEmptyNames && name.empty()) continue;
      entries.push_back({name, colour});
      previous = &colour;
    }
  }

  const auto m = static_cast<std::int64_t>(entries.size());
  const std::int64_t h = std::abs(static_cast<std::int64_t>(canvas.Font.Height));
  std::vector<std::int64_t> widths;
  widths.reserve(entries.size());
  for (const LegendEntry& e : entries) widths.push_back(MeasureTextWidth(EntryValuePart(e.text)));
  const TLegendBox box = DrawLegendBox(widths, widest, ink);
  const std::int64_t rh = box.Row;
  const std::int64_t dx = box.ShiftX;
  const std::int64_t dy = box.ShiftY;
  const std::int64_t lx = FLegendX;
  const std::int64_t ly = FLegendY;

  std::int64_t y0 = ly + Round(static_cast<double>(rh + padding) / 2);
  std::int64_t a = 0;
  const std::int64_t hh = Round(static_cast<double>(h) / 2);
  const std::int64_t sq = Round(static_cast<double>(square) / 2);
  for (std::int64_t j = 0; j < m; ++j) {
    const auto idx = static_cast<std::size_t>(j);
    canvas.Pen.Color = ink;
    canvas.Brush.SetColor(SetColour(entries[idx].colour, 0));
    const std::int64_t sx = FLegendVertical ? lx + padding : lx + (2 * j + 1) * padding + j * square + a;
    canvas.Rectangle(Coord(sx - dx), Coord(y0 - sq - dy), Coord(sx + square - dx),
                     Coord(y0 - sq + square - dy));
    canvas.Brush.SetColor(FLegendBGColour);
    const std::string text = EntryValuePart(entries[idx].text);
    if (FLegendVertical) {
      canvas.TextOut(Coord(lx + 2 * padding + square - dx), Coord(y0 - hh - dy), text);
      y0 += rh;
    } else {
      canvas.TextOut(Coord(lx + (2 * j + 2) * padding + (j + 1) * square + a - dx),
                     Coord(y0 - hh - dy), text);
      a += widths[idx];
    }
  }
  canvas.Brush.SetStyle(kept_style);
}

}  // namespace pv
