// The overlays of bar charts through a recording canvas: the least-squares trend line from the
// centre of the first bar to the centre of the last, and point series laid bar by bar over
// vertical, horizontal and stacked bars. The bar pass runs first and leaves the geometry the
// overlays read.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/drawgraph.h"
#include "engine/recording_canvas.h"

namespace pv {
namespace {

using testing_support::CallText;

constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;

class Overlays : public ::testing::Test {
 protected:
  Overlays() {
    g.SetShowLegend(false);
    g.SetShowLabel(false);
  }

  // Draws the bars (with the scale pinned at YTop by YGrad), then the overlay alone into the log.
  void Bars(TGraphType type, double top, double grad) {
    g.SetYTop(top);
    g.SetYGrad(grad);
    if (type == dgtVBar) {
      g.DrawVBars();
    } else {
      g.DrawHBars();
    }
    g.SetCanvasLog(&log);
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (const CanvasOp& op : log) {
      if (op.kind == CanvasOp::kMoveTo || op.kind == CanvasOp::kLineTo) out.push_back(CallText(op));
    }
    return out;
  }

  TDrawGraph g;
  CanvasLog log;
};

// ---------------------------------------------------------------------------------------------
// Trend line

// Three bars on the defaults: W 42, G 41, off 21, so the centres are 92, 175 and 258.
TEST_F(Overlays, TrendLineThroughOneTwoThree) {
  for (double v : {1, 2, 3}) g.AddData("x", v, "FF0000");
  Bars(dgtVBar, 4, 1);  // u = 50
  ASSERT_EQ(g.FirstBarPos(), 92);
  ASSERT_EQ(g.LastBarPos(), 258);
  g.SetTrendLineColor(kBlue);
  g.SetTrendLineWidth(3);
  g.DrawTrendLine(dgtVBar);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"MoveTo 92 200", "LineTo 258 100"}));
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].pen, kBlue);
  EXPECT_EQ(log[1].pen_width, 3);
  // The pen is as the bar pass left it.
  EXPECT_EQ(g.Canvas().Pen.Color, g.GraphPen());
  EXPECT_EQ(g.Canvas().Pen.Width, 1);
}

TEST_F(Overlays, TrendLineIsTheLeastSquaresFit) {
  struct Case {
    std::vector<double> values;
    double top;
    int first_row;  // OriginY - Round(a * u)
    int last_row;   // OriginY - Round(z * u)
  };
  const Case cases[] = {
      {{2, 4, 3}, 4, 250 - 125, 250 - 175},  // a = 2.5, b = 0.5, z = 3.5; u = 50
      {{5, 5, 5, 5}, 5, 50, 50},             // flat
      {{4, 0}, 4, 50, 250},                  // two points: the line through both
      {{0, 10, 0, 10, 0}, 10, 170, 170},     // a = z = 4; u = 20
  };
  for (const Case& c : cases) {
    TDrawGraph e;
    e.SetShowLegend(false);
    for (double v : c.values) e.AddData("x", v, "FF0000");
    e.SetYTop(c.top);
    e.SetYGrad(1);
    e.DrawVBars();
    CanvasLog l;
    e.SetCanvasLog(&l);
    e.DrawTrendLine(dgtVBar);
    ASSERT_EQ(l.size(), 2u);
    const double u = e.YPixelsPerUnit();
    SCOPED_TRACE(testing::Message() << "first value " << c.values[0] << " u " << u);
    EXPECT_EQ(l[0].args, (std::vector<int>{e.FirstBarPos(), c.first_row}));
    EXPECT_EQ(l[1].args, (std::vector<int>{e.LastBarPos(), c.last_row}));
  }
}

TEST_F(Overlays, TrendLineUsesThePlainValuesUnderPercentages) {
  for (double v : {1, 2, 3}) g.AddData("x", v, "FF0000");
  g.SetShowPercent(true);
  Bars(dgtVBar, 4, 1);
  g.DrawTrendLine(dgtVBar);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"MoveTo 92 200", "LineTo 258 100"}));
}

TEST_F(Overlays, HorizontalTrendLineRunsUpTheBars) {
  for (double v : {1, 2, 3}) g.AddData("x", v, "FF0000");
  Bars(dgtHBar, 4, 1);  // W = G = 41, spare 45, off 22: centres 208, 126, 44; u = 50
  ASSERT_EQ(g.FirstBarPos(), 250 - 22 - 20);
  g.DrawTrendLine(dgtHBar);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"MoveTo 100 208", "LineTo 200 44"}));
}

TEST_F(Overlays, NoTrendLineForOneBar) {
  g.AddData("x", 3, "FF0000");
  Bars(dgtVBar, 4, 1);
  g.DrawTrendLine(dgtVBar);
  EXPECT_TRUE(log.empty());
}

TEST_F(Overlays, TrendLineInThePipelineAndItsLegendEntry) {
  for (double v : {1, 2, 3}) g.AddData("x", v, "FF0000");
  g.SetShowLegend(true);
  g.SetShowTrendLine(true);
  g.SetTrendLineName("Trend");
  g.SetTrendLineColor(kBlue);
  g.SetCanvasLog(&log);
  TBitmap out;
  g.GetGraph(out, dgtVBar);
  int trend = 0;
  for (const CanvasOp& op : log) {
    if (op.kind == CanvasOp::kLineTo && op.pen == kBlue) ++trend;
  }
  EXPECT_EQ(trend, 1);
  bool entry = false;
  for (const CanvasOp& op : log)
    entry = entry || (op.kind == CanvasOp::kTextOut && op.text == "Trend");
  EXPECT_TRUE(entry);
  // A pixel on the line halfway: (175, 150) is value 2 at the centre of bar 2.
  EXPECT_EQ(out.GetPixel(175, 150), kBlue);
}

TEST_F(Overlays, WideTrendPensDrawWithoutFault) {
  for (double v : {1, 2, 3}) g.AddData("x", v, "FF0000");
  for (int width : {0, -5, 65535, INT_MAX}) {
    g.SetTrendLineWidth(width);
    Bars(dgtVBar, 4, 1);
    g.DrawTrendLine(dgtVBar);
    EXPECT_EQ(g.Canvas().Pen.Width, 1);
  }
}

// ---------------------------------------------------------------------------------------------
// Lines over bars

// Five points of one colour over three bars: segments join the centres of bars 1, 2 and 3;
// points 4 and 5 draw nothing.
TEST_F(Overlays, ASeriesStopsAtTheLastBar) {
  for (double v : {1, 2, 3}) g.AddData("x", v, "00FF00");
  for (double y : {1, 3, 2, 4, 4}) g.AddPoint(99, y, "FF0000", "S");
  g.SetLineWidth(2);
  Bars(dgtVBar, 4, 1);
  g.DrawLinesWithBars(dgtVBar);
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"MoveTo 92 200", "LineTo 175 100", "LineTo 258 150"}));
  for (const CanvasOp& op : log) {
    EXPECT_EQ(op.pen, kRed);
    if (op.kind == CanvasOp::kLineTo) {
      EXPECT_EQ(op.pen_width, 2);
    }
  }
  EXPECT_EQ(g.Canvas().Pen.Color, g.GraphPen());
  EXPECT_EQ(g.Canvas().Pen.Width, 1);
}

TEST_F(Overlays, EachColourStartsAgainAtTheFirstBar) {
  for (double v : {1, 2, 3}) g.AddData("x", v, "00FF00");
  g.AddPoint(0, 1, "A00000", "one");
  g.AddPoint(0, 2, "A00000", "one");
  g.AddPoint(0, 3, "0000B0", "two");
  g.AddPoint(0, 4, "0000B0", "two");
  Bars(dgtVBar, 4, 1);
  g.DrawLinesWithBars(dgtVBar);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"MoveTo 92 200", "LineTo 175 150", "MoveTo 92 100",
                                               "LineTo 175 50"}));
  EXPECT_EQ(log[0].pen, 0x0000A0);
  EXPECT_EQ(log[3].pen, 0xB00000);
}

TEST_F(Overlays, MarkersWithoutLines) {
  for (double v : {1, 2}) g.AddData("x", v, "00FF00");
  for (double y : {1, 2, 3}) g.AddPoint(0, y, "FF0000", "S");
  g.SetShowLine(false);
  g.SetPointStyle(dgpsSquare);
  g.SetPointSize(3);
  Bars(dgtVBar, 4, 1);  // two bars: W 63, G 62, off 31, centres 113 and 238
  g.DrawLinesWithBars(dgtVBar);
  std::vector<std::string> calls;
  for (const CanvasOp& op : log) calls.push_back(CallText(op));
  EXPECT_EQ(calls, (std::vector<std::string>{"MoveTo 113 200", "Rectangle 110 197 116 203",
                                             "MoveTo 113 200", "Rectangle 235 147 241 153",
                                             "MoveTo 238 150"}));
  EXPECT_EQ(log[1].brush, kRed);
}

TEST_F(Overlays, LinesOverHorizontalBars) {
  for (double v : {1, 2, 3}) g.AddData("x", v, "00FF00");
  for (double y : {1, 3, 2}) g.AddPoint(0, y, "FF0000", "S");
  Bars(dgtHBar, 4, 1);
  g.DrawLinesWithBars(dgtHBar);
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"MoveTo 100 208", "LineTo 200 126", "LineTo 150 44"}));
}

TEST_F(Overlays, LinesOverStackedBarsCountTheGroups) {
  // The bar geometry of three vertical bars, then two stacked groups: the series stops at two.
  for (double v : {1, 2, 3}) g.AddData("x", v, "00FF00");
  for (double y : {1, 2, 3}) g.AddPoint(0, y, "FF0000", "S");
  g.SetPointStyle(dgpsCircle);
  g.AddStackedData("G1", "a", 1, "FF0000");
  g.AddStackedData("G2", "a", 1, "FF0000");
  Bars(dgtVBar, 4, 1);
  g.DrawLinesWithBars(dgtVStackedBar);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"MoveTo 92 200", "MoveTo 92 200", "LineTo 175 150",
                                               "MoveTo 175 150"}));
  int markers = 0;
  for (const CanvasOp& op : log) markers += op.kind == CanvasOp::kEllipse;
  EXPECT_EQ(markers, 2);
}

TEST_F(Overlays, LinesInThePipelineWithTheirLegendEntries) {
  for (double v : {1, 2, 3}) g.AddData("x", v, "00FF00");
  g.AddPoint(0, 1, "FF0000", "S1");
  g.AddPoint(0, 2, "FF0000", "S1");
  g.AddPoint(0, 3, "0000FF", "S2");
  g.SetShowLinesWithBars(true);
  g.SetShowLegend(true);
  g.SetCanvasLog(&log);
  TBitmap out;
  g.GetGraph(out, dgtVBar);
  // The scale is calibrated from the larger of the bars and the points: 3, made 4.
  std::vector<std::string> legend;
  for (const CanvasOp& op : log) {
    if (op.kind == CanvasOp::kTextOut && (op.text == "S1" || op.text == "S2")) {
      legend.push_back(op.text);
    }
  }
  EXPECT_EQ(legend, (std::vector<std::string>{"S1", "S2"}));
  EXPECT_DOUBLE_EQ(g.ReadYTop(), 4);
  // Halfway between the first two points, (92, 200) and (175, 150), the line is red.
  bool red = false;
  for (int y = 173; y <= 177; ++y) red = red || out.GetPixel(133, y) == kRed;
  EXPECT_TRUE(red);
}

TEST_F(Overlays, FarOffValuesDrawWithoutFault) {
  g.SetShowTrendLine(true);
  g.SetShowLinesWithBars(true);
  g.SetPointStyle(dgpsDiamond);
  for (double v : {1e300, -1e300, 5.0}) g.AddData("x", v, "FF0000");
  for (double y : {-1e300, 1e300, 3.0}) g.AddPoint(0, y, "00FF00", "S");
  TBitmap out;
  for (TGraphType type : {dgtVBar, dgtHBar}) {
    g.GetGraph(out, type);
    EXPECT_EQ(out.Width(), 400);
  }
}

}  // namespace
}  // namespace pv
