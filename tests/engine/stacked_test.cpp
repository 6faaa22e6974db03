// Stacked bar charts and their legend through a recording canvas: the band, segments stacked on
// the running sum, group order, the six value placements in both directions, labels, totals, the
// read-back values and the settings put back afterwards; the legend's merged names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/drawgraph.h"
#include "engine/recording_canvas.h"

namespace pv {
namespace {

using testing_support::Calls;
using testing_support::Ops;

std::string N(std::int64_t v) { return std::to_string(v); }
std::string Rect(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
  return "Rectangle " + N(x1) + " " + N(y1) + " " + N(x2) + " " + N(y2);
}
std::string Text(std::int64_t x, std::int64_t y, const std::string& t) {
  return "TextOut " + N(x) + " " + N(y) + " " + t;
}
int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

TSize Extent(const TFont& font, const std::string& text) {
  TBitmap bitmap;
  TCanvas canvas(bitmap);
  canvas.Font = font;
  return canvas.TextExtent(text);
}

constexpr TColor kRed = 0x0000FF;
constexpr TColor kGreen = 0x00FF00;
constexpr TColor kBlue = 0xFF0000;

// The stacked passes on their own, with a fixed scale unless a test clears it: YTop 10 over the
// default 200 pixels of value axis gives 20 pixels per unit. Axis numbers are off, so every
// text drawn is the pass's own.
class Stacked : public ::testing::Test {
 protected:
  Stacked() {
    g.SetShowLegend(false);
    g.SetShowNumbers(false);
    g.SetYTop(10);
    g.SetYGrad(2);
  }
  CanvasLog Draw(TGraphType type) {
    CanvasLog log;
    g.SetCanvasLog(&log);
    if (type == dgtVStackedBar) {
      g.DrawVStackedBars();
    } else {
      g.DrawHStackedBars();
    }
    g.SetCanvasLog(nullptr);
    return log;
  }
  // The segment rectangles: everything after the background and the plot area.
  static std::vector<std::string> Segments(const CanvasLog& log) {
    std::vector<std::string> r = Calls(log, {CanvasOp::kRectangle});
    r.erase(r.begin(), r.begin() + 2);
    return r;
  }
  static std::vector<std::string> Texts(const CanvasLog& log) {
    return Calls(log, {CanvasOp::kTextOut});
  }
  TSize Stext(const std::string& t) const { return Extent(*g.StackedTextFont(), t); }
  TSize Label(const std::string& t) const { return Extent(*g.LabelFont(), t); }

  TDrawGraph g;
};

// ---------------------------------------------------------------------------------------------
// The band and the segments

// MaxX 300 and three groups: W = floor(300 / 6) = 50, widened to 51 in the vertical type as
// 2*50 + 3*51 = 253 <= 300; spare 300 - 153 - 100 = 47, and the first bar starts Round(23.5) = 24
// right of the origin. The horizontal type keeps W = G = 50 and spare 50.
TEST_F(Stacked, BandOfThreeGroupsInBothDirections) {
  g.SetMaxX(300);
  for (const char* group : {"A", "B", "C"}) g.AddStackedData(group, "x", 1, "FF0000");

  CanvasLog log = Draw(dgtVStackedBar);
  EXPECT_EQ(Segments(log), (std::vector<std::string>{Rect(74, 251, 125, 230),
                                                     Rect(175, 251, 226, 230),
                                                     Rect(276, 251, 327, 230)}));
  EXPECT_EQ(g.ReadBarWidth(), 51);
  EXPECT_EQ(g.ReadBarGap(), 50);
  EXPECT_EQ(g.XPixelsPerUnit(), 101);
  EXPECT_EQ(g.YPixelsPerUnit(), 20);
  EXPECT_EQ(g.FirstBarPos(), 50 + 24 + 26);  // Round(25.5) = 26
  EXPECT_EQ(g.LastBarPos(), 100 + 2 * 101);

  log = Draw(dgtHStackedBar);
  // Bars from the axis upward: bar i covers the rows OriginY - 25 - 100 i - 50 ... - 1.
  EXPECT_EQ(Segments(log), (std::vector<std::string>{Rect(50, 225, 71, 175),
                                                     Rect(50, 125, 71, 75),
                                                     Rect(50, 25, 71, -25)}));
  EXPECT_EQ(g.ReadBarWidth(), 50);
  EXPECT_EQ(g.ReadBarGap(), 50);
  EXPECT_EQ(g.XPixelsPerUnit(), 20);
  EXPECT_EQ(g.YPixelsPerUnit(), 100);
  EXPECT_EQ(g.FirstBarPos(), 250 - 25 - 25);
  EXPECT_EQ(g.LastBarPos(), 200 - 200);
}

// 3 then -2 under one group: one bar of 5, the second segment (stored as 2) on the first. The
// first covers the axis row, the two share the row of their seam.
TEST_F(Stacked, SegmentsStackOnTheRunningSumAndNegativeValuesCountPositive) {
  g.SetMaxX(100);  // one group: W = G = 50, widened to 51 (0 + 51 <= 100); spare 49, off 24
  g.AddStackedData("A", "x", 3, "FF0000");
  g.AddStackedData("A", "y", -2, "00FF00");
  EXPECT_EQ(g.StackedValues()[1], 2);

  CanvasLog log = Draw(dgtVStackedBar);
  EXPECT_EQ(Segments(log),
            (std::vector<std::string>{Rect(74, 251, 125, 190), Rect(74, 191, 125, 150)}));
  const std::vector<CanvasOp> ops = Ops(log, CanvasOp::kRectangle);
  EXPECT_EQ(ops[2].brush, kRed);
  EXPECT_EQ(ops[3].brush, kGreen);
  EXPECT_EQ(ops[2].pen, g.GraphPen());

  log = Draw(dgtHStackedBar);  // W = G = 50, spare 50, off 25
  EXPECT_EQ(Segments(log),
            (std::vector<std::string>{Rect(50, 225, 111, 175), Rect(110, 225, 151, 175)}));
}

// Bars stand in the order groups first appeared; entries join their group's bar in list order
// wherever they stand in the list. A name holding "=" belongs to no group and draws nothing.
TEST_F(Stacked, GroupOrderAndMembership) {
  g.SetMaxX(200);  // two groups: W = 50, widened to 51 as 50 + 2*51 = 152 <= 200
  g.AddStackedData("B", "x", 1, "FF0000");
  g.AddStackedData("A", "x", 2, "00FF00");
  g.AddStackedData("B", "y", 3, "0000FF");
  g.AddStackedData("B", "z=w", 4, "000000");  // entry "B=z=w": its group part is "B=z"
  const CanvasLog log = Draw(dgtVStackedBar);
  // spare = 200 - 102 - 50 = 48, off 24: bar B at 74..125, bar A at 175..226.
  EXPECT_EQ(Segments(log), (std::vector<std::string>{Rect(74, 251, 125, 230),
                                                     Rect(74, 231, 125, 170),
                                                     Rect(175, 251, 226, 210)}));
}

// A zero segment is a one-row outline at the top of the stack and has no value text; a group
// totalling 0 shows its total only while ShowTotalIfZero is set.
TEST_F(Stacked, ZeroValuesAndZeroTotals) {
  g.SetMaxX(100);
  g.SetShowStackedValues(true);
  g.SetShowLabel(false);
  g.AddStackedData("A", "x", 2, "FF0000");
  g.AddStackedData("A", "y", 0, "00FF00");
  g.AddStackedData("B", "z", 0, "0000FF");
  g.SetShowBarTotal(true);

  CanvasLog log = Draw(dgtVStackedBar);
  std::vector<std::string> segments = Segments(log);
  ASSERT_EQ(segments.size(), 3u);
  // Two groups along 100 pixels: W = 25 widened to 26, spare 23, off Round(11.5) = 12.
  EXPECT_EQ(segments[1], Rect(62, 211, 88, 210));
  std::vector<std::string> texts = Texts(log);
  ASSERT_EQ(texts.size(), 3u) << "one value, two totals";
  EXPECT_EQ(texts[0].substr(texts[0].size() - 2), " 2");
  EXPECT_EQ(texts[2].substr(texts[2].size() - 2), " 0");

  g.SetShowTotalIfZero(false);
  log = Draw(dgtVStackedBar);
  texts = Texts(log);
  ASSERT_EQ(texts.size(), 2u) << "no total for the empty group";
}

// ---------------------------------------------------------------------------------------------
// Value texts in the six placements

// One group of 3 then 2 at 20 pixels per unit, MaxX 100: the bar spans columns 74..125, the
// second segment rows 191 (yB) to 150 (yT).
TEST_F(Stacked, VerticalValuePlacements) {
  g.SetMaxX(100);
  g.SetShowStackedValues(true);
  g.SetShowLabel(false);
  g.AddStackedData("A", "x", 3, "FF0000");
  g.AddStackedData("A", "y", 2, "00FF00");
  const TSize t = Stext("2");
  const int l = 74, r = 125, yb = 191, yt = 150;
  const struct {
    TStackedTextAlign align;
    int x, y;
    int escapement;
  } cases[] = {
      {dgstCentreH, (l + r - t.cx) / 2, (yb + yt - t.cy) / 2, 0},
      {dgstLeftH, l - t.cx - 2, (yb + yt - t.cy) / 2, 0},
      {dgstRightH, r + 3, (yb + yt - t.cy) / 2, 0},
      {dgstCentreV, (l + r - t.cy) / 2, (yb + yt + t.cx) / 2, 900},
      {dgstLeftV, l - t.cy - 2, (yb + yt + t.cx) / 2, 900},
      {dgstRightV, r + 3, (yb + yt + t.cx) / 2, 900},
  };
  for (const auto& c : cases) {
    g.SetStackedTextAlign(c.align);
    const CanvasLog log = Draw(dgtVStackedBar);
    const std::vector<CanvasOp> texts = Ops(log, CanvasOp::kTextOut);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(testing_support::CallText(texts[1]), Text(c.x, c.y, "2")) << "align " << c.align;
    EXPECT_EQ(texts[1].escapement, c.escapement) << "align " << c.align;
    EXPECT_TRUE(texts[1].brush_clear) << "StackedTextTransparent is on by default";
  }
}

// The same group drawn horizontally: the second segment spans columns 110..150 (Round(3 * 20)
// and Round(5 * 20) right of OriginX), the bar rows 175..224 (W = G = 50, spare 50), its centre
// line c = 25 + 25 above the axis. V placements act as their H twins.
TEST_F(Stacked, HorizontalValuePlacementsNeverTurn) {
  g.SetMaxX(100);
  g.SetShowStackedValues(true);
  g.SetShowLabel(false);
  g.AddStackedData("A", "x", 3, "FF0000");
  g.AddStackedData("A", "y", 2, "00FF00");
  const TSize t = Stext("2");
  const int hx = Stext("X").cy;
  const int x = (2 * 50 + 1 + 60 + 100 - t.cx) / 2;
  const int centre_y = 250 - Round(50 + hx / 2.0);
  const struct {
    TStackedTextAlign align;
    int y;
  } cases[] = {
      {dgstCentreH, centre_y},     {dgstCentreV, centre_y},     {dgstLeftH, 175 - t.cy - 2},
      {dgstLeftV, 175 - t.cy - 2}, {dgstRightH, 225 + 3},       {dgstRightV, 225 + 3},
  };
  for (const auto& c : cases) {
    g.SetStackedTextAlign(c.align);
    const CanvasLog log = Draw(dgtHStackedBar);
    const std::vector<CanvasOp> texts = Ops(log, CanvasOp::kTextOut);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(testing_support::CallText(texts[1]), Text(x, c.y, "2")) << "align " << c.align;
    EXPECT_EQ(texts[1].escapement, 0);
  }
}

TEST_F(Stacked, ValueTextsUseTheStackedFontAffixesAndOptionalBox) {
  g.SetMaxX(100);
  g.SetShowStackedValues(true);
  g.SetShowLabel(false);
  g.SetDecimals(-1);
  g.SetPrefix("$");
  g.StackedTextFont()->Color = 0x123456;
  g.SetStackedTextTransparent(false);
  g.SetStackedTextBGColor(0x00FFFF);
  g.AddStackedData("A", "x", -2.5, "FF0000");
  const CanvasLog log = Draw(dgtVStackedBar);
  const std::vector<CanvasOp> texts = Ops(log, CanvasOp::kTextOut);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "$2.5");
  EXPECT_EQ(texts[0].font_color, 0x123456);
  EXPECT_FALSE(texts[0].brush_clear);
  EXPECT_EQ(texts[0].brush, 0x00FFFF);
}

// ---------------------------------------------------------------------------------------------
// Group labels and totals

TEST_F(Stacked, VerticalLabelsAndTotals) {
  g.SetMaxX(100);
  g.SetShowBarTotal(true);
  g.AddStackedData("Q1", "x", 3, "FF0000");
  g.AddStackedData("Q1", "y", 2, "00FF00");
  const double centre = 50 + 24.5 + 25.5;  // OriginX + spare/2 + W/2
  const TSize label = Label("Q1");
  const TSize total = Label("5");
  const int hx = Label("X").cy;

  CanvasLog log = Draw(dgtVStackedBar);
  std::vector<CanvasOp> texts = Ops(log, CanvasOp::kTextOut);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(testing_support::CallText(texts[0]), Text(Round(centre - label.cx / 2.0), 253, "Q1"));
  EXPECT_FALSE(texts[0].brush_clear);
  EXPECT_EQ(texts[0].brush, g.LabelBGColor());
  EXPECT_EQ(testing_support::CallText(texts[1]),
            Text(Round(centre - total.cx / 2.0), 250 - 100 - hx - 1, "5"));
  EXPECT_FALSE(texts[1].brush_clear) << "totals sit on an opaque plot-area box";
  EXPECT_EQ(texts[1].brush, g.PlotAreaColor());
  EXPECT_EQ(g.TextBottomValue(), 250 + 11 + 3);

  // Turned, the label reads upward and ends 3 pixels under the axis.
  g.SetLabelVertical(true);
  log = Draw(dgtVStackedBar);
  texts = Ops(log, CanvasOp::kTextOut);
  EXPECT_EQ(testing_support::CallText(texts[0]),
            Text(Round(centre - label.cy / 2.0), 250 + label.cx + 3, "Q1"));
  EXPECT_EQ(texts[0].escapement, 900);
  EXPECT_EQ(texts[1].escapement, 0) << "BarTotalVertical has no effect here";
  EXPECT_EQ(g.TextBottomValue(), 250 + label.cx + 3);
}

// A group text holding "=" shows its part after the last "=" under a flat label, centred as if
// the whole text were written; turned labels show the whole text.
TEST_F(Stacked, GroupTextWithEquals) {
  g.SetMaxX(100);
  g.AddStackedData("a=b", "x", 1, "FF0000");
  const double centre = 100;
  CanvasLog log = Draw(dgtVStackedBar);
  EXPECT_EQ(Texts(log),
            std::vector<std::string>{Text(Round(centre - Label("a=b").cx / 2.0), 253, "b")});
  g.SetLabelVertical(true);
  log = Draw(dgtVStackedBar);
  ASSERT_EQ(Texts(log).size(), 1u);
  EXPECT_EQ(Ops(log, CanvasOp::kTextOut)[0].text, "a=b");
}

TEST_F(Stacked, HorizontalTotalsThenLabels) {
  g.SetMaxX(100);
  g.SetShowBarTotal(true);
  g.SetLabelTransparent(true);
  g.AddStackedData("Q1", "x", 3, "FF0000");
  g.AddStackedData("Q1", "y", 2, "00FF00");
  const TSize label = Label("Q1");
  const int hx = Label("X").cy;
  const CanvasLog log = Draw(dgtHStackedBar);
  const std::vector<CanvasOp> texts = Ops(log, CanvasOp::kTextOut);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(testing_support::CallText(texts[0]),
            Text(50 + 100 + 4, 250 - Round(50 + hx / 2.0), "5"));
  EXPECT_TRUE(texts[0].brush_clear);
  EXPECT_EQ(testing_support::CallText(texts[1]),
            Text(50 - label.cx - 3, 250 - Round(50 + label.cy / 2.0), "Q1"));
  EXPECT_TRUE(texts[1].brush_clear);
  EXPECT_EQ(g.TextLeftValue(), 50 - label.cx - 3);
}

// ---------------------------------------------------------------------------------------------
// Scale, settings put back, and drawings that stop early

TEST_F(Stacked, CalibratedScaleIsReadBackAndTheSettingsPutBack) {
  g.SetYTop(0);
  g.SetYGrad(0);
  g.SetShowPercent(true);
  g.AddStackedData("A", "x", 3, "FF0000");
  g.AddStackedData("A", "y", -2, "00FF00");
  g.AddStackedData("B", "x", 1.5, "FF0000");
  for (TGraphType type : {dgtVStackedBar, dgtHStackedBar}) {
    Draw(type);
    // The largest group total 5 is odd and made 6; 6 over 200 pixels.
    EXPECT_EQ(g.ReadYTop(), 6) << type;
    EXPECT_GT(g.ReadYGrad(), 0) << type;
    EXPECT_EQ(g.YTop(), 0) << type;
    EXPECT_EQ(g.YGrad(), 0) << type;
    EXPECT_EQ(g.BarWidth(), 0) << type;
    EXPECT_EQ(g.BarGap(), 0) << type;
  }
  EXPECT_FALSE(g.ShowPercent()) << "the vertical value axis clears it for good";
  g.SetShowPercent(true);
  Draw(dgtHStackedBar);
  EXPECT_TRUE(g.ShowPercent()) << "the horizontal one keeps it";
}

TEST_F(Stacked, ATopAtOrBelowZeroDrawsNoBarsAndKeepsTheAxisScale) {
  g.SetYTop(-5);
  g.SetYGrad(0);
  g.SetBarWidth(0);
  g.SetShowBarTotal(true);
  g.AddStackedData("A", "x", 3, "FF0000");
  for (TGraphType type : {dgtVStackedBar, dgtHStackedBar}) {
    g.SetYGrad(0);
    g.SetBarWidth(0);
    const CanvasLog log = Draw(type);
    EXPECT_TRUE(Segments(log).empty()) << type;
    EXPECT_TRUE(Texts(log).empty()) << type;
    EXPECT_EQ(g.YTop(), -5);
    EXPECT_NE(g.YGrad(), 0) << "the step the axis worked out stays";
    EXPECT_NE(g.BarWidth(), 0) << "so does the band";
    EXPECT_EQ(g.ReadBarWidth(), 0) << "no geometry is read back";
  }
}

// Settings far outside the useful range draw without crashing or hanging.
TEST_F(Stacked, ExtremeSettings) {
  g.SetYGrad(0);
  g.SetShowStackedValues(true);
  g.SetShowBarTotal(true);
  g.AddStackedData("A", "x", 1e300, "FF0000");
  g.AddStackedData("A", "y", 1e300, "00FF00");
  g.AddStackedData("B", "x", 0, "FF0000");
  const struct {
    int max_x, bar_width, bar_gap;
    double top;
  } cases[] = {{0, 0, 0, 10},      {65535, 0, 0, 1e-300}, {250, 65535, 0, 10},
               {250, 0, -7, 10},   {1, 0, 0, 1e308},      {250, 0, 0, std::nan("")}};
  for (const auto& c : cases) {
    g.SetMaxX(static_cast<std::uint16_t>(c.max_x));
    g.SetBarWidth(c.bar_width);
    g.SetBarGap(c.bar_gap);
    g.SetYTop(c.top);
    Draw(dgtVStackedBar);
    g.SetYTop(c.top);
    Draw(dgtHStackedBar);
  }
}

TEST_F(Stacked, ManyGroupsDrawInTime) {
  g.SetShowLabel(false);
  for (int i = 0; i < 10000; ++i) {
    g.AddStackedData(std::to_string(i % 2000), std::string("x").append(std::to_string(i % 7)), 1,
                     "FF0000");
  }
  for (TGraphType type : {dgtVStackedBar, dgtHStackedBar}) {
    const CanvasLog log = Draw(type);
    EXPECT_EQ(Segments(log).size(), 10000u);
  }
}

// Pixels: the segments carry their colours, the first one also the axis row, and the pipeline
// draws the chart with its legend.
TEST_F(Stacked, PixelsThroughThePipeline) {
  g.SetShowLegend(true);
  g.SetMaxX(100);
  g.AddStackedData("A", "x", 3, "FF0000");
  g.AddStackedData("A", "y", 2, "0000FF");
  TBitmap out;
  g.GetGraph(out, dgtVStackedBar);
  EXPECT_EQ(out.GetPixel(100, 220), kRed);
  EXPECT_EQ(out.GetPixel(100, 170), kBlue);
  EXPECT_EQ(out.GetPixel(100, 190), g.GraphPen()) << "the seam row";
  EXPECT_EQ(out.GetPixel(100, 149), clWhite) << "above the bar";
  g.GetGraph(out, dgtHStackedBar);
  EXPECT_EQ(out.GetPixel(80, 200), kRed);
  EXPECT_EQ(out.GetPixel(130, 200), kBlue);
}

// ---------------------------------------------------------------------------------------------
// The stacked legend

class StackedLegend : public ::testing::Test {
 protected:
  CanvasLog Draw() {
    g.PrepareBitmap(dgtVStackedBar);
    g.SetUpBitmap();
    CanvasLog log;
    g.SetCanvasLog(&log);
    g.DrawStackedLegend();
    g.SetCanvasLog(nullptr);
    return log;
  }
  int Width(const std::string& text) const { return Extent(*g.LegendFont(), text).cx; }
  // The entries as drawn: each text with its swatch's fill colour.
  static std::vector<std::pair<std::string, TColor>> Entries(const CanvasLog& log) {
    std::vector<std::pair<std::string, TColor>> out;
    const std::vector<CanvasOp> swatches = Ops(log, CanvasOp::kRectangle);
    const std::vector<CanvasOp> names = Ops(log, CanvasOp::kTextOut);
    for (std::size_t i = 0; i < names.size(); ++i) {
      out.emplace_back(names[i].text, swatches.at(i + 1).brush);
    }
    return out;
  }

  TDrawGraph g;
};

using EntryList = std::vector<std::pair<std::string, TColor>>;

// Defaults: font height 11, rows of max(8, 11) + 5 = 16; row centre 10 + Round(10.5) = 20,
// swatches from 20 - Round(4) = 16, texts from 20 - Round(5.5) = 14.
TEST_F(StackedLegend, NamesMergeAcrossGroupsInTheColourOfTheFirst) {
  g.AddStackedData("Q1", "Gas", 1, "FF0000");
  g.AddStackedData("Q1", "Power", 1, "00FF00");
  g.AddStackedData("Q2", "gas", 1, "0000FF");  // the same name in other letter case
  g.AddStackedData("Q2", "Wood", 1, "000000");
  const CanvasLog log = Draw();
  int widest = 0;
  for (const char* name : {"Gas", "Power", "gas", "Wood"}) widest = std::max(widest, Width(name));
  const int right = 320 + widest + 15 + 8;
  EXPECT_EQ(Calls(log), (std::vector<std::string>{
                            Rect(320, 10, right, 10 + 3 * 16 + 5),
                            Rect(325, 16, 333, 24),
                            Text(338, 14, "Gas"),
                            Rect(325, 32, 333, 40),
                            Text(338, 30, "Power"),
                            Rect(325, 48, 333, 56),
                            Text(338, 46, "Wood"),
                        }));
  EXPECT_EQ(Entries(log), (EntryList{{"Gas", kRed}, {"Power", kGreen}, {"Wood", 0}}));
  g.SetLegendInvert(true);
  EXPECT_EQ(Entries(Draw()), (EntryList{{"Wood", 0}, {"gas", kBlue}, {"Power", kGreen}}));
}

TEST_F(StackedLegend, HiddenEmptyNamesAndInversion) {
  g.AddStackedData("A", "x", 1, "FF0000");
  g.AddStackedData("A", "", 1, "00FF00");
  g.AddStackedData("B", "y", 1, "0000FF");
  g.AddStackedData("B", "", 1, "000000");
  const struct {
    bool invert, hide;
    EntryList entries;
  } cases[] = {
      {false, false, {{"x", kRed}, {"", kGreen}, {"y", kBlue}}},
      {true, false, {{"", 0}, {"y", kBlue}, {"x", kRed}}},
      {false, true, {{"x", kRed}, {"y", kBlue}}},
      {true, true, {{"y", kBlue}, {"x", kRed}}},
  };
  for (const auto& c : cases) {
    g.SetLegendInvert(c.invert);
    g.SetLegendHideEmptyNames(c.hide);
    EXPECT_EQ(Entries(Draw()), c.entries) << "invert " << c.invert << " hide " << c.hide;
  }
}

// Line series follow the items, one per run of a colour, without merging; the vertical box
// keeps the width of the item names and a long line name runs past it.
TEST_F(StackedLegend, LineSeriesFollowTheItems) {
  g.AddStackedData("A", "x", 1, "FF0000");
  g.SetShowLinesWithBars(true);
  g.AddPoint(1, 1, "00FF00", "x");
  g.AddPoint(2, 1, "00FF00", "x");
  g.AddPoint(1, 1, "0000FF", "A much longer series name");
  CanvasLog log = Draw();
  EXPECT_EQ(Entries(log),
            (EntryList{{"x", kRed}, {"x", kGreen}, {"A much longer series name", kBlue}}));
  EXPECT_EQ(Calls(log, {CanvasOp::kRectangle})[0], Rect(320, 10, 320 + Width("x") + 23, 63));
  g.SetShowLinesWithBars(false);
  EXPECT_EQ(Entries(Draw()), (EntryList{{"x", kRed}}));
}

// The widest name counts every entry, also those merged away or hidden; a name holding "="
// shows its part after the last "=".
TEST_F(StackedLegend, WidthCountsEveryEntry) {
  g.AddStackedData("A", "", 1, "FF0000");
  g.AddStackedData("A", "Long hidden name", 1, "FF0000");
  g.AddStackedData("B", "long HIDDEN name", 1, "00FF00");
  g.AddStackedData("B", "p=q", 1, "00FF00");
  g.SetLegendHideEmptyNames(true);
  const CanvasLog log = Draw();
  const int widest = std::max(Width("Long hidden name"), Width("long HIDDEN name"));
  EXPECT_EQ(Calls(log, {CanvasOp::kRectangle})[0], Rect(320, 10, 320 + widest + 23, 10 + 37));
  EXPECT_EQ(Entries(log), (EntryList{{"Long hidden name", kRed}, {"q", kGreen}}));
}

TEST_F(StackedLegend, HorizontalLayoutAndAnchors) {
  g.SetLegendVertical(false);
  g.SetLegendX(200);
  g.SetLegendY(100);
  g.AddStackedData("A", "Alpha", 1, "FF0000");
  g.AddStackedData("A", "Be", 1, "00FF00");
  const int wa = Width("Alpha");
  const int wb = Width("Be");
  const int w = wa + wb + 5 * 5 + 2 * 8;
  const int h = 21;
  const struct {
    TTextAlign align;
    int dx, dy;
  } cases[] = {{dgtaTopLeft, 0, 0},          {dgtaBaselineCentre, w / 2, h / 2},
               {dgtaBottomRight, w, h},      {dgtaTopRight, w, 0},
               {static_cast<TTextAlign>(9), 0, 0}};
  for (const auto& c : cases) {
    g.SetLegendAlign(c.align);
    const int x = 200 - c.dx;
    const int y = 100 - c.dy;
    EXPECT_EQ(Calls(Draw()), (std::vector<std::string>{
                                 Rect(x, y, x + w, y + h),
                                 Rect(x + 5, y + 6, x + 13, y + 14),
                                 Text(x + 18, y + 4, "Alpha"),
                                 Rect(x + 23 + wa, y + 6, x + 31 + wa, y + 14),
                                 Text(x + 36 + wa, y + 4, "Be"),
                             }))
        << "align " << c.align;
  }
}

TEST_F(StackedLegend, BoxOutlineEmptyLegendAndSwitchedOff) {
  g.AddStackedData("A", "", 1, "FF0000");
  g.SetLegendHideEmptyNames(true);
  g.SetShowLegendBox(false);
  g.SetLegendBGColor(0x00FFFF);
  CanvasLog log = Draw();
  // Nothing to list: the box of an empty name's width, Padding high, outlined in its fill.
  EXPECT_EQ(Calls(log), std::vector<std::string>{Rect(320, 10, 320 + 23, 15)});
  EXPECT_EQ(log[0].pen, 0x00FFFF);
  EXPECT_EQ(log[0].brush, 0x00FFFF);
  g.SetShowLegend(false);
  EXPECT_TRUE(Draw().empty());
}

}  // namespace
}  // namespace pv
