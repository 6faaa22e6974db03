// Vertical and horizontal bars through a recording canvas: the bar band, bar rectangles on both
// sides of the axis, totals and names with their placements, the read-back values, TextBottom
// and TextLeft, and the settings put back after a drawing. Most layout tests pin the scale
// (YTop, YGrad) so that they show the bars' own arithmetic; the calibrated scale has tests of
// its own at the end.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/drawgraph.h"
#include "engine/recording_canvas.h"
#include "platform/Exception.h"

namespace pv {
namespace {

using testing_support::CallText;

constexpr TColor kRed = 0x0000FF;
constexpr TColor kGreen = 0x00FF00;

struct Extent {
  int w;
  int h;
};

Extent Measure(const TFont& font, const std::string& text) {
  TBitmap bitmap;
  TCanvas canvas(bitmap);
  canvas.Font = font;
  const TSize s = canvas.TextExtent(text);
  return {s.cx, s.cy};
}

std::string Text(int x, int y, const std::string& s) {
  return "TextOut " + std::to_string(x) + " " + std::to_string(y) + " " + s;
}

// Halves to even, as the bar pass rounds.
int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

class Bars : public ::testing::Test {
 protected:
  Bars() {
    g.SetShowLegend(false);
    g.SetCanvasLog(&log);
  }

  void AddValues(std::initializer_list<double> values) {
    int i = 0;
    for (double v : values) {
      ++i;
      g.AddData("Item" + std::to_string(i), v, i % 2 ? "FF0000" : "00FF00");
    }
  }
  void PinScale(double top, double grad) {
    g.SetYTop(top);
    g.SetYGrad(grad);
  }

  // The calls after the category axis: the bars with their texts. The axis pass draws before it.
  std::vector<CanvasOp> BarOps(bool vertical = true) const {
    const int x = vertical ? g.OriginX() + g.MaxX() : g.OriginX();
    const int y = vertical ? g.OriginY() : g.OriginY() - g.MaxX();
    std::vector<CanvasOp> out;
    bool seen = false;
    for (const CanvasOp& op : log) {
      if (seen) out.push_back(op);
      if (!seen && op.kind == CanvasOp::kLineTo && op.args == std::vector<int>{x, y}) seen = true;
    }
    EXPECT_TRUE(seen) << "no category axis";
    return out;
  }
  std::vector<std::string> BarCalls(CanvasOp::Kind kind, bool vertical = true) const {
    std::vector<std::string> out;
    for (const CanvasOp& op : BarOps(vertical)) {
      if (op.kind == kind) out.push_back(CallText(op));
    }
    return out;
  }
  std::vector<CanvasOp> BarTexts(bool vertical = true) const {
    std::vector<CanvasOp> out;
    for (const CanvasOp& op : BarOps(vertical)) {
      if (op.kind == CanvasOp::kTextOut) out.push_back(op);
    }
    return out;
  }
  Extent Label(const std::string& s) const { return Measure(*g.LabelFont(), s); }
  int LabelHeight() const { return std::abs(g.LabelFont()->Height); }

  TDrawGraph g;
  CanvasLog log;
};

// ---------------------------------------------------------------------------------------------
// The bar band

struct BandCase {
  int max_x;
  std::int64_t n;
  int bar_width;
  int bar_gap;
  bool widen;
  std::int64_t w, gap, spare, off;
};

TEST(BarBand, WidthGapAndSpareFromTheSettings) {
  const BandCase cases[] = {
      // Both automatic: half the axis each, vertical bars one pixel wider where it fits.
      {250, 4, 0, 0, true, 32, 31, 29, 14},  // Round(14.5) = 14, halves to even
      {250, 4, 0, 0, false, 31, 31, 33, 16},
      {300, 3, 0, 0, true, 51, 50, 47, 24},  // Round(23.5) = 24
      {300, 3, 0, 0, false, 50, 50, 50, 25},
      {250, 1, 0, 0, true, 126, 125, 124, 62},
      // One set: the room left is shared among n, not n - 1, rounding down.
      {250, 4, 20, 0, true, 20, 42, 44, 22},
      {250, 4, 0, 10, true, 52, 10, 12, 6},
      {250, 3, 0, 100, false, -17, 100, 101, 50},  // floor(-50 / 3) = -17
      // Both set: used as they are.
      {250, 4, 10, 5, true, 10, 5, 195, 98},
      // Too narrow for the bars: no width, everything is spare.
      {3, 4, 0, 0, true, 0, 0, 3, 2},
      {5, 4, 0, 0, false, 0, 0, 5, 2},
      {5, 4, 0, 0, true, 1, 0, 1, 0},  // 4 one-pixel bars fit in 5 when widened
      {0, 2, 0, 0, true, 0, 0, 0, 0},
  };
  for (const BandCase& c : cases) {
    TDrawGraph g;
    g.SetMaxX(static_cast<std::uint16_t>(c.max_x));
    g.SetBarWidth(c.bar_width);
    g.SetBarGap(c.bar_gap);
    const TBarBand band = g.CalibrateBarBand(c.n, c.widen);
    SCOPED_TRACE(testing::Message() << "MaxX " << c.max_x << " n " << c.n << " W " << c.bar_width
                                    << " G " << c.bar_gap << (c.widen ? " widen" : ""));
    EXPECT_EQ(band.Width, c.w);
    EXPECT_EQ(band.Gap, c.gap);
    EXPECT_EQ(band.Spare, c.spare);
    EXPECT_EQ(band.Off(), c.off);
    // The values used stand in the settings for the rest of the drawing.
    EXPECT_EQ(g.BarWidth(), c.w);
    EXPECT_EQ(g.BarGap(), c.gap);
  }
}

TEST(BarBand, ExtremeSettingsStayInRange) {
  TDrawGraph g;
  g.SetMaxX(65535);
  g.SetBarWidth(INT32_MAX);
  const TBarBand band = g.CalibrateBarBand(1000, true);
  EXPECT_EQ(band.Width, INT32_MAX);
  EXPECT_EQ(band.Gap, -2147483582);  // floor(65.535 - (2^31 - 1)), past the int range on the way
  EXPECT_EQ(band.Spare, 65535 - 1000 * std::int64_t{INT32_MAX} + 999 * std::int64_t{2147483582});

  // floor(65535 + 2^31) is above the Integer range: the width stops at its end.
  g.SetBarWidth(0);
  g.SetBarGap(INT32_MIN);
  const TBarBand wide = g.CalibrateBarBand(1, true);
  EXPECT_EQ(wide.Width, INT32_MAX);
  EXPECT_EQ(g.BarWidth(), INT32_MAX);
}

TEST(BarBand, CentresOfBarsAndTheirTexts) {
  const TBarBand band{4, 32, 31, 29};
  EXPECT_EQ(band.Pitch(), 63);
  EXPECT_EQ(band.Start(0), 14);
  EXPECT_EQ(band.Start(3), 14 + 189);
  EXPECT_DOUBLE_EQ(band.Centre(0), 14.5 + 16);
  EXPECT_DOUBLE_EQ(band.Centre(2), 14.5 + 126 + 16);
  EXPECT_EQ(band.FirstCentre(), 30);
  const TBarBand odd{3, 31, 31, 33};
  EXPECT_EQ(odd.FirstCentre(), 16 + 16);  // Round(16.5) + Round(15.5)
}

// ---------------------------------------------------------------------------------------------
// Vertical bars

// Defaults with 10, 20, 30, 40: W 32, G 31, off 14; scale 40 by 10, u = 200 / 40 = 5.
TEST_F(Bars, VerticalWorkedExample) {
  AddValues({10, 20, 30, 40});
  PinScale(40, 10);
  g.DrawVBars();
  // The plot area first, then the bars outlined in the graph pen.
  EXPECT_EQ(CallText(log.front()), "Rectangle 0 0 400 300");  // the background
  EXPECT_EQ(CallText(log[1]), "Rectangle 50 50 300 251");
  EXPECT_EQ(BarCalls(CanvasOp::kRectangle),
            (std::vector<std::string>{"Rectangle 64 251 96 200", "Rectangle 127 251 159 150",
                                      "Rectangle 190 251 222 100", "Rectangle 253 251 285 50"}));
  for (const CanvasOp& op : BarOps()) {
    if (op.kind == CanvasOp::kRectangle) EXPECT_EQ(op.pen, g.GraphPen());
  }
  EXPECT_EQ(BarOps()[0].brush, kRed);

  EXPECT_EQ(g.FirstBarPos(), 80);
  EXPECT_EQ(g.LastBarPos(), 269);
  EXPECT_DOUBLE_EQ(g.XPixelsPerUnit(), 63);
  EXPECT_DOUBLE_EQ(g.YPixelsPerUnit(), 5);
  EXPECT_EQ(g.ReadBarWidth(), 32);
  EXPECT_EQ(g.ReadBarGap(), 31);
  EXPECT_DOUBLE_EQ(g.ReadYTop(), 40);
  EXPECT_DOUBLE_EQ(g.ReadYGrad(), 10);
  EXPECT_DOUBLE_EQ(g.TotalValue(), 100);

  // Names centred under the axis: Round(14.5 + (i-1) * 63 + 50 + 16 - w / 2).
  std::vector<std::string> names;
  for (int i = 0; i < 4; ++i) {
    const std::string m = "Item" + std::to_string(i + 1);
    names.push_back(Text(Round(80.5 + i * 63 - Label(m).w / 2.0), 253, m));
  }
  std::vector<std::string> texts;
  for (const CanvasOp& op : BarTexts()) texts.push_back(CallText(op));
  EXPECT_EQ(texts, names);
  EXPECT_EQ(g.TextBottomValue(), 250 + LabelHeight() + 3);

  // Automatic width and gap last for the drawing only.
  EXPECT_EQ(g.BarWidth(), 0);
  EXPECT_EQ(g.BarGap(), 0);
}

TEST_F(Bars, TheCategoryAxisAndThePlotBorder) {
  AddValues({5});
  PinScale(10, 5);
  g.SetShowPlotBorder(true);
  g.SetGraphPen(0x123456);
  g.SetPlotAreaColor(0xEEEEEE);
  g.DrawVBars();
  std::vector<CanvasOp> plot;
  for (const CanvasOp& op : log) {
    if (CallText(op) == "Rectangle 50 50 300 251") plot.push_back(op);
  }
  ASSERT_EQ(plot.size(), 2u);
  EXPECT_EQ(plot[0].brush, 0xEEEEEE);
  EXPECT_EQ(plot[0].pen, 0xEEEEEE);
  EXPECT_FALSE(plot[0].brush_clear);
  EXPECT_TRUE(plot[1].brush_clear) << "the border is an outline only";
  EXPECT_EQ(plot[1].pen, 0x123456);
  const std::vector<CanvasOp> after = BarOps();
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after[0].kind, CanvasOp::kRectangle);
  EXPECT_FALSE(after[0].brush_clear) << "setting the item colour makes the brush solid again";
}

TEST_F(Bars, TotalsAboveTheBarsOnThePlotAreaColour) {
  AddValues({10, 20});
  PinScale(20, 10);
  g.SetShowBarTotal(true);
  g.SetShowLabel(false);
  g.SetPlotAreaColor(0xDDDDDD);
  g.DrawVBars();
  // n = 2: W = 63 (62 widened), G = 62, spare = 62, off = 31; u = 10.
  ASSERT_EQ(g.ReadBarWidth(), 63);
  const std::vector<CanvasOp> texts = BarTexts();
  ASSERT_EQ(texts.size(), 2u);
  const int xh = Label("X").h;
  EXPECT_EQ(CallText(texts[0]), Text(Round(31 + 50 + 31.5 - Label("10").w / 2.0),
                                     250 - 100 - xh - 1, "10"));
  EXPECT_EQ(CallText(texts[1]), Text(Round(31 + 125 + 50 + 31.5 - Label("20").w / 2.0),
                                     250 - 200 - xh - 1, "20"));
  EXPECT_EQ(texts[0].brush, 0xDDDDDD);
  EXPECT_EQ(texts[0].escapement, 0);
}

// Percentages: |v| * (100 / Total), and the bars are as long as the percentages.
TEST_F(Bars, PercentBarsAndTotals) {
  AddValues({1, 1, 2});
  PinScale(50, 10);
  g.SetShowPercent(true);
  g.SetShowBarTotal(true);
  g.SetShowLabel(false);
  g.DrawVBars();
  std::vector<std::string> totals;
  for (const CanvasOp& op : BarTexts()) totals.push_back(op.text);
  EXPECT_EQ(totals, (std::vector<std::string>{"25%", "25%", "50%"}));
  const std::vector<std::string> bars = BarCalls(CanvasOp::kRectangle);
  ASSERT_EQ(bars.size(), 3u);
  // u = 200 / 50 = 4: 25% is 100 pixels, 50% is 200.
  EXPECT_EQ(bars[0].substr(bars[0].rfind(' ')), " 150");
  EXPECT_EQ(bars[2].substr(bars[2].rfind(' ')), " 50");
}

TEST_F(Bars, AllValuesZeroGiveZeroPercent) {
  AddValues({0, 0});
  PinScale(10, 5);
  g.SetShowPercent(true);
  g.SetShowBarTotal(true);
  g.SetShowLabel(false);
  g.DrawVBars();
  for (const CanvasOp& op : BarTexts()) EXPECT_EQ(op.text, "0%");
}

// A negative value with YOffset 0: the bar runs down from the axis row, its name goes above the
// axis and its total under the bar's lower end, pushing TextBottom down.
TEST_F(Bars, NegativeValueHangsFromTheAxis) {
  AddValues({10, -10});
  PinScale(20, 10);  // u = 10
  g.SetShowBarTotal(true);
  g.DrawVBars();
  const std::vector<std::string> bars = BarCalls(CanvasOp::kRectangle);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0], "Rectangle 81 251 144 150");
  EXPECT_EQ(bars[1], "Rectangle 206 250 269 351") << "rows 250 .. 350";

  const std::vector<CanvasOp> texts = BarTexts();
  ASSERT_EQ(texts.size(), 4u);  // total and name of each bar, in that order
  const double c2 = 31 + 125 + 50 + 31.5;
  EXPECT_EQ(CallText(texts[2]), Text(Round(c2 - Label("-10").w / 2.0), 351, "-10"));
  EXPECT_EQ(CallText(texts[3]),
            Text(Round(c2 - Label("Item2").w / 2.0), 250 - LabelHeight() - 4, "Item2"));
  // e + 1 + the total font's size in points.
  EXPECT_EQ(g.TextBottomValue(), 351 + 8);
}

TEST_F(Bars, BarsBelowAnOffsetHangFromTheAxis) {
  g.AddData("low", 5, "FF0000");
  g.AddData("high", 30, "00FF00");
  PinScale(40, 10);
  g.SetYOffset(10);  // u = 200 / 30
  g.DrawVBars();
  const std::vector<std::string> bars = BarCalls(CanvasOp::kRectangle);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0], "Rectangle 81 250 144 284");  // d = Round(-33.3) = -33
  EXPECT_EQ(bars[1], "Rectangle 206 251 269 117");  // d = Round(133.3) = 133
}

TEST_F(Bars, TotalsForValuesAtTheOffset) {
  struct Case {
    bool if_zero;
    double offset;
    std::vector<std::string> totals;
  };
  const Case cases[] = {
      {true, 0, {"0", "5"}},
      {false, 0, {"5"}},
      {false, 5, {"0"}},  // the bar at the offset is the one of value 5
  };
  for (const Case& c : cases) {
    TDrawGraph e;
    CanvasLog l;
    e.SetCanvasLog(&l);
    e.SetShowLegend(false);
    e.SetShowLabel(false);
    e.SetShowBarTotal(true);
    e.SetShowTotalIfZero(c.if_zero);
    e.SetYTop(10);
    e.SetYGrad(5);
    e.SetYOffset(c.offset);
    e.AddData("a", 0, "FF0000");
    e.AddData("b", 5, "FF0000");
    e.DrawVBars();
    std::vector<std::string> totals;
    bool after_axis = false;
    for (const CanvasOp& op : l) {
      if (op.kind == CanvasOp::kLineTo && op.args == std::vector<int>{300, 250}) after_axis = true;
      if (after_axis && op.kind == CanvasOp::kTextOut) totals.push_back(op.text);
    }
    EXPECT_EQ(totals, c.totals) << "ShowTotalIfZero " << c.if_zero << " YOffset " << c.offset;
  }
}

TEST_F(Bars, TurnedTotalsAndNames) {
  g.AddData("Short", 10, "FF0000");
  g.AddData("A longer name", -10, "00FF00");
  g.AddData("Mid name", 20, "0000FF");
  PinScale(20, 10);  // u = 10
  g.SetShowBarTotal(true);
  g.SetBarTotalVertical(true);
  g.SetLabelVertical(true);
  g.DrawVBars();
  // n = 3: W 42, G 41, spare 42, off 21.
  const std::vector<CanvasOp> texts = BarTexts();
  ASSERT_EQ(texts.size(), 6u);
  for (const CanvasOp& op : texts) EXPECT_EQ(op.escapement, 900) << op.text;
  const int th = Label("X").h;  // turned texts are centred by their height
  auto centre = [&](int i) { return Round(21 + i * 83 + 50 + 21 - th / 2.0); };
  // Totals: reference point 3 pixels above the bar's end; under a hanging bar, past its text.
  EXPECT_EQ(CallText(texts[0]), Text(centre(0), 250 - 100 - 3, "10"));
  EXPECT_EQ(CallText(texts[2]), Text(centre(1), 350 + Label("-10").w + 3, "-10"));
  EXPECT_EQ(CallText(texts[4]), Text(centre(2), 50 - 3, "20"));
  // Names read upward under the axis, or above it for a negative value.
  EXPECT_EQ(CallText(texts[1]), Text(centre(0), 250 + Label("Short").w + 3, "Short"));
  EXPECT_EQ(CallText(texts[3]), Text(centre(1), 250 - 3, "A longer name"));
  EXPECT_EQ(CallText(texts[5]), Text(centre(2), 250 + Label("Mid name").w + 3, "Mid name"));
  EXPECT_EQ(g.TextBottomValue(),
            std::max(350 + Label("-10").w + 3, 250 + Label("Mid name").w + 3));
  // The canvas is back at the flat label font.
  EXPECT_EQ(g.Canvas().Font.Escapement, 0);
}

TEST_F(Bars, TurnedNamesGoAboveTheAxisOnlyBelowZero) {
  // With an offset of 10, the value 5 hangs from the axis but its turned name stays below it.
  g.AddData("five", 5, "FF0000");
  PinScale(20, 10);
  g.SetYOffset(10);
  g.SetLabelVertical(true);
  g.DrawVBars();
  const std::vector<CanvasOp> texts = BarTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].args[1], 250 + Label("five").w + 3);
}

TEST_F(Bars, LabelBrushAndTransparency) {
  g.AddData("a", 5, "FF0000");
  PinScale(10, 5);
  g.SetLabelBGColor(0x00FFFF);
  g.DrawVBars();
  ASSERT_EQ(BarTexts().size(), 1u);
  EXPECT_EQ(BarTexts()[0].brush, 0x00FFFF);
  EXPECT_FALSE(BarTexts()[0].brush_clear);

  log.clear();
  g.SetLabelTransparent(true);
  g.DrawVBars();
  ASSERT_EQ(BarTexts().size(), 1u);
  EXPECT_TRUE(BarTexts()[0].brush_clear);
}

TEST_F(Bars, NegativeAxisPartMovesTextBottom) {
  AddValues({5});
  PinScale(10, 5);
  g.SetShowLabel(false);
  g.SetYAxisNegative(50);
  g.DrawVBars();
  EXPECT_EQ(g.TextBottomValue(), 300 + LabelHeight() / 2);
  g.SetShowNumbers(false);
  g.DrawVBars();
  EXPECT_EQ(g.TextBottomValue(), 300);
}

TEST_F(Bars, ScaleBelowZeroUsesTheNegativePart) {
  g.AddData("a", -20, "FF0000");
  PinScale(-20, 10);
  g.SetYAxisNegative(100);  // u = 100 / 20 = 5
  g.DrawVBars();
  EXPECT_DOUBLE_EQ(g.YPixelsPerUnit(), 5);
  const std::vector<std::string> bars = BarCalls(CanvasOp::kRectangle);
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0], "Rectangle 112 250 238 351");
}

TEST_F(Bars, PixelsOfABar) {
  AddValues({10, 20, 30, 40});
  PinScale(40, 10);
  g.SetCanvasLog(nullptr);
  g.DrawVBars();
  const TBitmap& b = g.Bitmap();
  EXPECT_EQ(b.GetPixel(80, 225), kRed);    // inside bar 1
  EXPECT_EQ(b.GetPixel(64, 225), clBlack);  // its left outline
  EXPECT_EQ(b.GetPixel(95, 225), clBlack);  // its right outline, the last column it covers
  EXPECT_EQ(b.GetPixel(96, 225), clWhite);  // the gap
  EXPECT_EQ(b.GetPixel(80, 199), clWhite);  // above it
  EXPECT_EQ(b.GetPixel(143, 200), kGreen);  // inside bar 2
}

// ---------------------------------------------------------------------------------------------
// Horizontal bars

// Defaults with 10, 20, 30, 40: W = G = 31, off 16; u = 5 along the value axis.
TEST_F(Bars, HorizontalWorkedExample) {
  AddValues({10, 20, 30, 40});
  PinScale(40, 10);
  g.DrawHBars();
  EXPECT_EQ(CallText(log[1]), "Rectangle 50 1 251 251");
  EXPECT_EQ(BarCalls(CanvasOp::kRectangle, false),
            (std::vector<std::string>{"Rectangle 50 234 101 203", "Rectangle 50 172 151 141",
                                      "Rectangle 50 110 201 79", "Rectangle 50 48 251 17"}));
  EXPECT_EQ(g.FirstBarPos(), 218);
  EXPECT_EQ(g.LastBarPos(), 32);
  EXPECT_DOUBLE_EQ(g.YPixelsPerUnit(), 62);
  EXPECT_DOUBLE_EQ(g.XPixelsPerUnit(), 5);
  EXPECT_EQ(g.ReadBarWidth(), 31);
  EXPECT_EQ(g.ReadBarGap(), 31);

  // Names end 3 pixels left of the axis, centred on the bar's rows.
  const std::vector<CanvasOp> texts = BarTexts(false);
  ASSERT_EQ(texts.size(), 4u);
  int left = 50;
  for (int i = 0; i < 4; ++i) {
    const std::string m = "Item" + std::to_string(i + 1);
    const Extent e = Label(m);
    const int y = 250 - Round(16.5 + i * 62 + 15.5 + e.h / 2.0);
    EXPECT_EQ(CallText(texts[static_cast<std::size_t>(i)]), Text(50 - e.w - 3, y, m));
    left = std::min(left, 50 - e.w - 3);
  }
  EXPECT_EQ(g.TextLeftValue(), left);
  EXPECT_EQ(g.BarWidth(), 0);
}

TEST_F(Bars, HorizontalTotalsAndNegativeBars) {
  g.AddData("up", 10, "FF0000");
  g.AddData("down", -10, "00FF00");
  PinScale(20, 10);
  g.SetYAxisNegative(100);  // u = 100 / 20 = 5
  g.SetShowBarTotal(true);
  g.DrawHBars();
  // n = 2: W = G = 62, spare 64, off 32.
  const std::vector<std::string> bars = BarCalls(CanvasOp::kRectangle, false);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0], "Rectangle 50 218 101 156");
  EXPECT_EQ(bars[1], "Rectangle 51 94 0 32") << "the bar includes the axis column";

  const std::vector<CanvasOp> texts = BarTexts(false);
  ASSERT_EQ(texts.size(), 4u);
  const int th_up = Label("up").h;
  const int th_down = Label("down").h;
  const int y0 = 250 - Round(32 + 31 + th_up / 2.0);
  const int y1 = 250 - Round(32 + 124 + 31 + th_down / 2.0);
  EXPECT_EQ(CallText(texts[0]), Text(50 + 50 + 4, y0, "10"));
  EXPECT_EQ(CallText(texts[1]), Text(50 - Label("up").w - 3, y0, "up"));
  const int total_x = 0 - Label("-10").w - 2;  // ends 2 pixels left of the bar
  EXPECT_EQ(CallText(texts[2]), Text(total_x, y1, "-10"));
  EXPECT_EQ(CallText(texts[3]), Text(53, y1, "down")) << "right of the axis";
  // TextLeft starts at the left end of the negative part.
  EXPECT_EQ(g.TextLeftValue(), std::min({-50, total_x, 50 - Label("up").w - 3}));
}

TEST_F(Bars, HorizontalPercentBars) {
  AddValues({1, 3});
  PinScale(100, 25);  // u = 2
  g.SetShowPercent(true);
  g.SetShowBarTotal(true);
  g.SetShowLabel(false);
  g.DrawHBars();
  const std::vector<std::string> bars = BarCalls(CanvasOp::kRectangle, false);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0], "Rectangle 50 218 101 156");  // 25% -> 50 pixels
  EXPECT_EQ(bars[1], "Rectangle 50 94 201 32");    // 75% -> 150 pixels
  const std::vector<CanvasOp> texts = BarTexts(false);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "25%");
  EXPECT_EQ(texts[0].args[0], 104);
  EXPECT_EQ(texts[1].text, "75%");
}

TEST_F(Bars, HorizontalTextsAreFlatWhateverTheTurnSettings) {
  AddValues({5, 7});
  PinScale(10, 5);
  g.SetShowBarTotal(true);
  g.SetLabelVertical(true);
  g.SetBarTotalVertical(true);
  g.DrawHBars();
  ASSERT_EQ(BarTexts(false).size(), 4u);
  for (const CanvasOp& op : BarTexts(false)) EXPECT_EQ(op.escapement, 0);
}

// ---------------------------------------------------------------------------------------------
// Extremes: nothing crashes, hangs or runs away.

TEST_F(Bars, ExtremeSettingsAndDataDrawWithoutFault) {
  struct Case {
    const char* what;
    void (*set)(TDrawGraph&);
  };
  const Case cases[] = {
      {"huge values", [](TDrawGraph& e) { e.AddData("a", 1e300, "R"), e.AddData("b", -1e300, "R"); }},
      {"max settings",
       [](TDrawGraph& e) {
         e.SetMaxX(65535), e.SetMaxY(65535), e.SetOriginX(65535), e.SetOriginY(65535);
         e.SetYAxisNegative(65535), e.SetXAxisNegative(65535);
       }},
      {"huge width", [](TDrawGraph& e) { e.SetBarWidth(INT32_MAX), e.SetBarGap(INT32_MIN); }},
      {"zero axes", [](TDrawGraph& e) { e.SetMaxX(0), e.SetMaxY(0); }},
      {"negative part longer than the axis", [](TDrawGraph& e) { e.SetYAxisNegative(300); }},
      {"tiny scale", [](TDrawGraph& e) { e.SetYTop(1e-300), e.SetYGrad(1e-300); }},
      {"nan", [](TDrawGraph& e) { e.AddData("n", std::numeric_limits<double>::quiet_NaN(), "R"); }},
      {"inf", [](TDrawGraph& e) { e.AddData("i", std::numeric_limits<double>::infinity(), "R"); }},
  };
  for (const Case& c : cases) {
    for (bool vertical : {true, false}) {
      for (bool percent : {false, true}) {
        TDrawGraph e;
        e.SetShowBarTotal(true);
        e.SetShowPercent(percent);
        e.SetLabelVertical(true);
        e.SetYTop(50);
        e.SetYGrad(10);
        e.AddData("x", 3, "FF0000");
        c.set(e);
        SCOPED_TRACE(c.what);
        if (vertical) {
          e.DrawVBars();
        } else {
          e.DrawHBars();
        }
        EXPECT_EQ(e.Bitmap().Width(), 400);
      }
    }
  }
}

TEST_F(Bars, ManyItemsOnANarrowAxis) {
  for (int i = 0; i < 2000; ++i) g.AddData("n", i, "R");
  PinScale(2000, 500);
  g.SetCanvasLog(nullptr);
  g.DrawVBars();
  EXPECT_EQ(g.ReadBarWidth(), 0);
  EXPECT_EQ(g.ReadBarGap(), 0);
  EXPECT_EQ(g.FirstBarPos(), 50 + 125);
  EXPECT_EQ(g.LastBarPos(), 50 + 125);
}


// ---------------------------------------------------------------------------------------------
// The calibrated scale, and what a drawing puts back

TEST_F(Bars, TheCalibratedScaleLastsOneDrawing) {
  AddValues({10, 20, 30, 40});
  g.DrawVBars();
  EXPECT_EQ(BarCalls(CanvasOp::kRectangle)[3], "Rectangle 253 251 285 50");
  EXPECT_DOUBLE_EQ(g.ReadYTop(), 40);
  EXPECT_DOUBLE_EQ(g.ReadYGrad(), 10);
  EXPECT_DOUBLE_EQ(g.YPixelsPerUnit(), 5);
  EXPECT_DOUBLE_EQ(g.YTop(), 0);
  EXPECT_DOUBLE_EQ(g.YGrad(), 0);

  // The next drawing calibrates afresh from its own data.
  g.AddData("big", 400, "FF0000");
  g.DrawHBars();
  EXPECT_DOUBLE_EQ(g.ReadYTop(), 400);
  EXPECT_DOUBLE_EQ(g.XPixelsPerUnit(), 0.5);
  EXPECT_DOUBLE_EQ(g.YTop(), 0);
}

TEST_F(Bars, PercentScaleIsCalibratedFromTheLargestShare) {
  AddValues({1, 1, 2});
  g.SetShowPercent(true);
  g.SetShowBarTotal(true);
  g.SetShowLabel(false);
  g.DrawVBars();
  EXPECT_DOUBLE_EQ(g.ReadYTop(), 50);
  std::vector<std::string> totals;
  for (const CanvasOp& op : BarTexts()) totals.push_back(op.text);
  EXPECT_EQ(totals, (std::vector<std::string>{"25%", "25%", "50%"}));
}

// A label lookup on a date text fails with a conversion error; the settings still go back to
// what the caller set, so the next drawing is not stuck with this one's scale.
TEST_F(Bars, AFailedDrawingPutsTheSettingsBack) {
  AddValues({10, 20});
  g.SetUseYAxisLabels(true);
  g.SetUseYAxisDates(true);
  g.SetBarGap(7);
  TBitmap out;
  for (TGraphType type : {dgtVBar, dgtHBar}) {
    if (type == dgtVBar) {
      EXPECT_THROW(g.GetGraph(out, type), EConvertError);
    } else {
      EXPECT_NO_THROW(g.GetGraph(out, type)) << "the horizontal axis has no date form";
    }
    EXPECT_DOUBLE_EQ(g.YTop(), 0);
    EXPECT_DOUBLE_EQ(g.YGrad(), 0);
    EXPECT_EQ(g.BarGap(), 7);
    EXPECT_EQ(g.BarWidth(), 0);
  }
}

TEST_F(Bars, EndToEndThroughThePipeline) {
  AddValues({10, 20, 30, 40});
  g.SetShowLegend(true);
  g.SetShowTrendLine(true);
  g.SetTrendLineName("Trend");
  g.SetTitle("Sales");
  g.SetCanvasLog(nullptr);
  TBitmap out;
  for (TGraphType type : {dgtVBar, dgtHBar}) {
    g.GetGraph(out, type);
    EXPECT_EQ(out.Width(), 400);
    EXPECT_EQ(out.Height(), 300);
  }
  // The fourth horizontal bar spans columns 50 .. 250 on rows 17 .. 47.
  EXPECT_EQ(out.GetPixel(150, 30), kGreen);
}

}  // namespace
}  // namespace pv
