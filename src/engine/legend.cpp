// The data legend of pie and bar charts: a filled box with one entry per data item (a colour
// square and the item's name), then for bar charts the trend line and each line series drawn
// over the bars; or the caller's own entries (the custom legend).
//
// Sections: DrawDataLegend; the box and its entries.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/drawgraph.h"
#include "engine/pixel_math.h"

namespace pv {

namespace {

using pixel::Round;
using pixel::Coord;
using pixel::AnchorShift;

}  // namespace

// ---------------------------------------------------------------------------------------------
// DrawDataLegend

void TDrawGraph::DrawDataLegend(TGraphType GraphType) {
  if (!FShowLegend) return;

  std::vector<TLegendEntry> entries;
  if (FCustomLegend) {
    const std::size_t n = std::min(CustomLegendNameList.size(), CustomLegendColourList.size());
    entries.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      entries.push_back({CustomLegendNameList[i], CustomLegendColourList[i]});
    }
  } else {
    const std::size_t count = NameList.size();
    entries.reserve(count + 1);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t j = FLegendInvert ? count - 1 - i : i;
      if (FLegendHideEmptyNames && NameList[j].empty()) continue;
      entries.push_back({NameList[j], ColourList[j]});
    }
    if (GraphType == dgtVBar || GraphType == dgtHBar) {
      if (FShowTrendLine && !FTrendLineName.empty()) {
        entries.push_back({FTrendLineName, GetColour(FTrendLineColour)});
      }
      // One entry per line series, named after its first point (its first named point when
      // empty names are hidden). A series is a run of one colour.
      if (FShowLinesWithBars && !Points.Empty()) {
        const std::string* remembered = nullptr;  // no colour yet
        for (int i = 0; i < Points.Count(); ++i) {
          const std::string& colour = Points.Colour(i);
          if (remembered != nullptr && colour == *remembered) continue;
          const std::string& name = Points.Name(i);
          if (FLegendHideEmptyNames && name.empty()) continue;
          entries.push_back({name, colour});
          remembered = &colour;
        }
      }
    }
  }

  DrawLegendEntries(entries);
}

// ---------------------------------------------------------------------------------------------
// The box and its entries, shared by the data legend and the line legend

void TDrawGraph::DrawLegendEntries(const std::vector<TLegendEntry>& entries) {
  TCanvas& canvas = Canvas();
  canvas.Font = *FLegendFont;
  const TColor ink = FLegendFont->Color;
  canvas.Brush.SetColor(FLegendBGColour);

  const auto n = static_cast<std::int64_t>(entries.size());
  const std::int64_t h = std::abs(static_cast<std::int64_t>(canvas.Font.Height));
  const std::int64_t square = FSquare;
  const std::int64_t padding = FPadding;

  // Names are measured once: the vertical box needs the widest, the horizontal one every width.
  std::vector<std::int64_t> widths;
  widths.reserve(entries.size());
  for (const TLegendEntry& e : entries) widths.push_back(MeasureTextWidth(e.Name));
  const std::int64_t widest = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
  const TLegendBox box = DrawLegendBox(widths, widest, ink);
  const std::int64_t row = box.Row;
  const std::int64_t box_h = box.Height;
  const std::int64_t dx = box.ShiftX;
  const std::int64_t dy = box.ShiftY;
  const std::int64_t lx = FLegendX;
  const std::int64_t ly = FLegendY;

  std::int64_t y = Round(static_cast<double>(row + padding) / 2.0) + ly;
  std::int64_t xsum = 0;
  const std::int64_t t = Round(static_cast<double>(h) / 2.0);
  const std::int64_t s = Round(static_cast<double>(square) / 2.0);
  const std::int64_t q = (box_h - square) / 2 + ly;
  for (std::int64_t e = 0; e < n; ++e) {
    const TLegendEntry& entry = entries[static_cast<std::size_t>(e)];
    canvas.Pen.Color = ink;
    canvas.Brush.SetColor(SetColour(entry.Colour, 0));
    if (FLegendVertical) {
      canvas.Rectangle(Coord(lx + padding - dx), Coord(y - s - dy),
                       Coord(lx + padding + square - dx), Coord(y + square - s - dy));
      canvas.Brush.SetColor(FLegendBGColour);
      canvas.TextOut(Coord(lx + 2 * padding + square - dx), Coord(y - t - dy), entry.Name);
      y += row;
    } else {
      const std::int64_t g = (2 * e + 1) * padding + lx + e * square + xsum;
      canvas.Rectangle(Coord(g - dx), Coord(q - dy), Coord(g + square - dx),
                       Coord(q + square - dy));
      canvas.Brush.SetColor(FLegendBGColour);
      canvas.TextOut(Coord(padding * (2 * e + 2) + lx + (e + 1) * square + xsum - dx),
                     Coord(y - t - dy), entry.Name);
      xsum += widths[static_cast<std::size_t>(e)];
    }
  }
}

TDrawGraph::TLegendBox TDrawGraph::DrawLegendBox(const std::vector<std::int64_t>& widths,
                                                 std::int64_t widest, TColor ink) {
  TCanvas& canvas = Canvas();
  const auto n = static_cast<std::int64_t>(widths.size());
  const std::int64_t h = std::abs(static_cast<std::int64_t>(canvas.Font.Height));
  const std::int64_t square = FSquare;
  const std::int64_t padding = FPadding;
  TLegendBox box;
  box.Row = (n > 0 && h > square ? h : square) + padding;
  if (FLegendVertical) {
    box.Width = widest + 3 * padding + square;
    box.Height = n * box.Row + padding;
  } else {
    std::int64_t sum = 0;
    for (std::int64_t x : widths) sum += x;
    box.Width = sum + (2 * n + 1) * padding + n * square;
    box.Height = box.Row + padding;
  }

  // The box is filled either way; without a box its outline takes the background colour.
  canvas.Pen.Color = FShowLegendBox ? ink : FLegendBGColour;
  AnchorShift(FLegendAlign, box.Width, box.Height, box.ShiftX, box.ShiftY);
  const std::int64_t lx = FLegendX;
  const std::int64_t ly = FLegendY;
  canvas.Rectangle(Coord(lx - box.ShiftX), Coord(ly - box.ShiftY),
                   Coord(lx + box.Width - box.ShiftX), Coord(ly + box.Height - box.ShiftY));
  return box;
}

}  // namespace pv
