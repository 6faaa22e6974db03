// The value axes, grid and line x axis, run alone on a prepared engine through a recording
// canvas: the calibration table, marks, numbers and grid lines at exact coordinates, label
// replacement, date texts, negative axis parts, and extreme scales that must stay bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/drawgraph.h"
#include "engine/recording_canvas.h"
#include "platform/Exception.h"
#include "platform/FormatSettings.h"

namespace pv {
namespace {

using testing_support::Calls;
using testing_support::CallText;
using testing_support::Ops;

using Strings = std::vector<std::string>;

constexpr double kInf = std::numeric_limits<double>::infinity();

int TextWidth(const TFont& font, const std::string& text) {
  TBitmap bitmap;
  TCanvas canvas(bitmap);
  canvas.Font = font;
  return canvas.TextWidth(text);
}

// Defaults: OriginX 50, OriginY 250, MaxX 250, MaxY 200, mark size 4, an 8-point label font of
// pixel height 11 (labels sit Round(5.5) = 6 rows above their mark's row).
class Axes : public ::testing::Test {
 protected:
  Axes() { g.SetCanvasLog(&log); }
  // A fresh white bitmap; the log then holds only the pass's own calls.
  void Prepare(TGraphType type = dgtVBar) {
    g.PrepareBitmap(type);
    g.SetUpBitmap();
    log.clear();
  }
  int W(const std::string& text) const { return TextWidth(*g.LabelFont(), text); }
  // "TextOut x y s" for a value label ending 2 pixels left of a mark at `row`.
  std::string VLabel(const std::string& s, int row) const {
    return "TextOut " + std::to_string(50 - 4 - W(s) - 2) + " " + std::to_string(row - 6) + " " + s;
  }
  Strings Lines() const { return Calls(log, {CanvasOp::kMoveTo, CanvasOp::kLineTo}); }
  Strings Texts() const { return Calls(log, {CanvasOp::kTextOut}); }

  TDrawGraph g;
  CanvasLog log;
};

// ---------------------------------------------------------------------------------------------
// CalibrateScale

TEST(CalibrateScale, WorkedExamples) {
  struct Case {
    std::int64_t e;
    std::uint16_t L;
    double top_in, grad_in, offset;
    bool percent;
    double top, grad;
  };
  const Case cases[] = {
      // Leading power of ten 10^3, span 2000; i = 6 (n 4) divides evenly nearest 6 x 8 pixels.
      {1234, 200, 0, 0, 0, false, 2000, 500},
      // i = 5 and i = 7 are equally near 6: the smaller stays, n 5.
      {87, 200, 0, 0, 0, false, 90, 18},
      {7, 200, 0, 0, 0, false, 8, 2},  // odd small extremes step up to even
      {5, 200, 0, 0, 0, false, 6, 2},
      {40, 200, 0, 0, 0, false, 40, 10},  // a multiple of its power of ten is the top itself
      {12, 200, 0, 0, 0, false, 20, 5},
      {0, 200, 0, 0, 0, false, 1, 1},            // no data: a scale of one, the step not 0
      {-35, 100, 0, 0, 0, false, -35, 35},       // negative: the extreme is the top, step positive
      {250, 200, 0, 0, 0, true, 100, 25},        // percent scales stop at 100
      {1234, 200, 100, 0, 0, false, 100, 25},    // a set top: only the step is calibrated
      {1234, 200, 0, 300, 0, false, 2000, 300},  // a set step stays
      {90, 200, 0, 0, 10, false, 90, 20},        // the search divides the span above the offset
      {1234, 0, 0, 0, 0, false, 2000, 1234},     // no pixels: the step is the extreme
  };
  for (const Case& c : cases) {
    TDrawGraph g;
    g.SetShowPercent(c.percent);
    double top = c.top_in, grad = c.grad_in, offset = c.offset;
    g.CalibrateScale(grad, top, offset, c.e, c.L);
    EXPECT_EQ(top, c.top) << "e " << c.e;
    EXPECT_EQ(grad, c.grad) << "e " << c.e;
    EXPECT_EQ(offset, c.offset) << "the offset is not the calibration's to change";
  }
}

TEST(CalibrateScale, ExtremeInputsGiveFiniteScales) {
  for (std::int64_t e : {std::numeric_limits<std::int64_t>::max(),
                         std::numeric_limits<std::int64_t>::min(), std::int64_t{999999999999}}) {
    TDrawGraph g;
    double top = 0, grad = 0, offset = 0;
    g.CalibrateScale(grad, top, offset, e, 200);
    EXPECT_TRUE(std::isfinite(top)) << e;
    EXPECT_TRUE(std::isfinite(grad) && grad > 0) << e;
  }
  // A label font of no size counts as one point instead of dividing by zero: graduations are
  // tried 2 to 10 pixels apart; 40 steps of 50 (i = 5) divide 2000 evenly.
  TDrawGraph g;
  g.LabelFont()->Height = 0;
  double top = 0, grad = 0, offset = 0;
  g.CalibrateScale(grad, top, offset, 1234, 200);
  EXPECT_EQ(top, 2000);
  EXPECT_EQ(grad, 50);
}

TEST(DataExtremes, RoundUpAndFallBackToTheLowestValue) {
  TDrawGraph g;
  g.AddData("a", 12.1, "FF0000");
  g.AddData("b", -40, "FF0000");
  EXPECT_EQ(g.BarValueExtreme(), 13);
  TDrawGraph neg;
  neg.AddData("a", -35.5, "FF0000");
  neg.AddData("b", -10, "FF0000");
  EXPECT_EQ(neg.BarValueExtreme(), -35);

  TDrawGraph pts;
  pts.AddPoint(-5, -7, "FF0000", "s");
  EXPECT_EQ(pts.PointXExtreme(), 0) << "negative points never lower the extreme";
  EXPECT_EQ(pts.PointYExtreme(), 0);
  pts.AddPoint(86.2, 3.5, "00FF00", "t");
  EXPECT_EQ(pts.PointXExtreme(), 87);
  EXPECT_EQ(pts.PointYExtreme(), 4);

  TDrawGraph st;
  st.AddStackedData("Q1", "a", 1.5, "FF0000");  // counts as 2
  st.AddStackedData("Q1", "b", 3, "FF0000");
  st.AddStackedData("q1", "c", 10, "FF0000");  // another group: names are case-sensitive
  EXPECT_EQ(st.StackedValueExtreme(), 10);
  st.AddStackedData("Q1", "d", 6, "FF0000");
  EXPECT_EQ(st.StackedValueExtreme(), 11);
}

TEST(DataExtremes, HugeValuesStayInRange) {
  TDrawGraph g;
  g.AddData("a", 1e300, "FF0000");
  EXPECT_EQ(g.BarValueExtreme(), std::numeric_limits<std::int64_t>::max());
  TDrawGraph st;
  st.AddStackedData("G", "a", 3e9, "FF0000");
  st.AddStackedData("G", "b", 3e9, "FF0000");
  EXPECT_EQ(st.StackedValueExtreme(), std::numeric_limits<std::int32_t>::max());
}

// ---------------------------------------------------------------------------------------------
// DrawVValueAxis

TEST_F(Axes, DefaultAxisForALargestBarOf1234) {
  g.AddData("a", 1234, "FF0000");
  Prepare();
  g.DrawVValueAxis(dgtVBar);
  EXPECT_EQ(g.YTop(), 2000);
  EXPECT_EQ(g.YGrad(), 500);
  EXPECT_DOUBLE_EQ(g.YLinePXValue(), 0.1);
  EXPECT_EQ(Lines(), (Strings{"MoveTo 50 50", "LineTo 50 251", "MoveTo 46 200", "LineTo 50 200",
                              "MoveTo 46 150", "LineTo 50 150", "MoveTo 46 100", "LineTo 50 100",
                              "MoveTo 46 50", "LineTo 50 50"}));
  EXPECT_EQ(Texts(), (Strings{VLabel("500", 200), VLabel("1000", 150), VLabel("1500", 100),
                              VLabel("2000", 50), VLabel("0", 250)}));
  const int widest = std::max({W("500"), W("1000"), W("1500"), W("2000")});
  EXPECT_EQ(g.TextLeftValue(), 50 - 4 - widest - 2) << "the origin label does not count";
  // The canvas is left as the bar passes expect it.
  EXPECT_EQ(g.Canvas().Font, *g.LabelFont());
  EXPECT_EQ(g.Canvas().Pen.Color, g.GraphPen());
  EXPECT_EQ(g.Canvas().Pen.Style, TPenStyle::psSolid);
}

TEST_F(Axes, SetTopAndStepAreNotCalibratedAndTheTopGetsNoMark) {
  g.AddData("a", 1234, "FF0000");
  g.SetYTop(100);
  g.SetYGrad(30);
  Prepare();
  g.DrawVValueAxis(dgtVBar);
  EXPECT_EQ(g.YTop(), 100);
  EXPECT_EQ(g.YGrad(), 30);
  // P = 200 x 30 / 100 = 60: graduations 30, 60, 90 at 60, 120 and 180 pixels.
  EXPECT_EQ(Texts(),
            (Strings{VLabel("30", 190), VLabel("60", 130), VLabel("90", 70), VLabel("0", 250)}));
}

TEST_F(Axes, NegativeDataFillTheNegativePartOfTheAxis) {
  g.AddData("a", -35.5, "FF0000");
  g.AddData("b", -10, "FF0000");
  g.SetYAxisNegative(100);
  Prepare();
  g.DrawVValueAxis(dgtVBar);
  EXPECT_EQ(g.YTop(), -35);
  EXPECT_EQ(g.YGrad(), 35);
  EXPECT_EQ(Lines(), (Strings{"MoveTo 50 150", "LineTo 50 351", "MoveTo 46 150", "LineTo 50 150",
                              "MoveTo 46 350", "LineTo 50 350"}));
  EXPECT_EQ(Texts(), (Strings{VLabel("35", 150), VLabel("-35", 350), VLabel("0", 250)}));
}

TEST_F(Axes, AllDataZeroGiveOneGraduationAtTheTop) {
  g.AddData("a", 0, "FF0000");
  Prepare();
  g.DrawVValueAxis(dgtVBar);
  EXPECT_EQ(g.YTop(), 1);
  EXPECT_EQ(g.YGrad(), 1);
  EXPECT_EQ(Texts(), (Strings{VLabel("1", 50), VLabel("0", 250)}));
}

TEST_F(Axes, PercentLineGraphStopsAt100) {
  g.AddPoint(1, 250, "FF0000", "s");
  g.SetShowPercent(true);
  Prepare(dgtLine);
  g.DrawVValueAxis(dgtLine);
  EXPECT_EQ(g.YTop(), 100);
  EXPECT_EQ(g.YGrad(), 25);
  EXPECT_EQ(Texts(), (Strings{VLabel("25%", 200), VLabel("50%", 150), VLabel("75%", 100),
                              VLabel("100%", 50), VLabel("0%", 250)}));
}

TEST_F(Axes, AnOffsetAtOrAboveTheTopIsResetForGood) {
  g.AddData("a", 150, "FF0000");
  g.SetYOffset(500);
  g.SetYTop(200);
  Prepare();
  g.DrawVValueAxis(dgtVBar);
  EXPECT_EQ(g.YOffset(), 0);
}

TEST_F(Axes, OnlyTheVerticalStackedAxisClearsShowPercent) {
  g.AddStackedData("G", "a", 5, "FF0000");
  g.SetShowPercent(true);
  Prepare(dgtHStackedBar);
  g.DrawHValueAxis(dgtHStackedBar);
  EXPECT_TRUE(g.ShowPercent());
  const Strings texts = Texts();
  ASSERT_FALSE(texts.empty());
  for (const std::string& t : texts) EXPECT_EQ(t.back(), '%') << t;
  EXPECT_EQ(Ops(log, CanvasOp::kTextOut).back().text, "0%");

  Prepare(dgtVStackedBar);
  g.DrawVValueAxis(dgtVStackedBar);
  EXPECT_FALSE(g.ShowPercent());
}

TEST_F(Axes, ReplacementLabelsShowOnlyWhereAKeyMatches) {
  g.AddData("a", 1234, "FF0000");
  g.AddYValue(1000, "High");
  g.SetUseYAxisLabels(true);
  ScopedFormatSettings locale(".", ",");
  for (bool separator : {false, true}) {
    g.SetShowSeparatorY(separator);  // "1,000" is looked up as 1000
    Prepare();
    g.DrawVValueAxis(dgtVBar);
    EXPECT_EQ(Texts(), Strings{VLabel("High", 150)}) << "separator " << separator;
    EXPECT_EQ(Calls(log, {CanvasOp::kLineTo}).size(), 5u) << "every mark is drawn";
  }
}

TEST_F(Axes, LabelsRoundedByThePatternAreLookedUpAsShown) {
  // Step 2.5 with no decimals: the graduation 2.5 shows and is looked up as 3 (halves away).
  g.AddData("a", 10, "FF0000");
  g.SetYTop(10);
  g.SetYGrad(2.5);
  g.AddYValue(3, "three");
  g.AddYValue(2.5, "never");
  g.SetUseYAxisLabels(true);
  Prepare();
  g.DrawVValueAxis(dgtVBar);
  EXPECT_EQ(Texts(), Strings{VLabel("three", 200)});
}

TEST_F(Axes, ANegativeXPartRemovesTheOriginLabelAndWidensTextLeft) {
  g.AddData("a", 1234, "FF0000");
  g.SetXAxisNegative(20);
  Prepare();
  g.DrawVValueAxis(dgtVBar);
  EXPECT_EQ(Texts().size(), 4u);
  g.SetShowNumbers(false);
  Prepare();
  g.DrawVValueAxis(dgtVBar);
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(g.TextLeftValue(), 30) << "no half line of room without numbers";
  g.SetShowNumbers(true);
  g.SetYTop(100);
  g.SetYGrad(1000);  // no graduation at all
  Prepare();
  g.DrawVValueAxis(dgtVBar);
  EXPECT_EQ(g.TextLeftValue(), 30 - 11 / 2);
}

TEST_F(Axes, LabelBrushFollowsLabelSettings) {
  g.AddData("a", 1234, "FF0000");
  g.SetLabelBGColor(0x00FFFF);
  Prepare();
  g.DrawVValueAxis(dgtVBar);
  for (const CanvasOp& op : Ops(log, CanvasOp::kTextOut)) {
    EXPECT_FALSE(op.brush_clear);
    EXPECT_EQ(op.brush, 0x00FFFF);
  }
  g.SetLabelTransparent(true);
  Prepare();
  g.DrawVValueAxis(dgtVBar);
  for (const CanvasOp& op : Ops(log, CanvasOp::kTextOut)) EXPECT_TRUE(op.brush_clear);
}

TEST_F(Axes, DatesAndReplacementLabelsOnOneAxisFailAndKeepTheCalibration) {
  g.AddData("a", 1234, "FF0000");
  g.SetUseYAxisDates(true);
  g.SetUseYAxisLabels(true);
  Prepare();
  EXPECT_THROW(g.DrawVValueAxis(dgtVBar), EConvertError);
  EXPECT_EQ(g.YTop(), 2000);
}

TEST_F(Axes, DateAxisLabelsAreDateTexts) {
  g.AddData("a", 1234, "FF0000");
  g.SetUseYAxisDates(true);
  g.SetDateTimeFormat(dtDate);
  g.SetDateFormatString("yyyy-mm-dd");
  Prepare();
  g.DrawVValueAxis(dgtVBar);
  // Day 500 after 30 December 1899 and the origin, day 0.
  EXPECT_EQ(Texts().front(), VLabel("1901-05-14", 200));
  EXPECT_EQ(Texts().back(), VLabel("1899-12-30", 250));
}

// The raw text of a graduation is worked out before the tests that end the walk and whether or
// not numbers are shown, so a date axis always reads the locale's patterns afresh.
TEST_F(Axes, DateAxesReadTheLocalePatternsEvenWithoutNumbers) {
  g.AddData("a", 1234, "FF0000");
  g.AddPoint(87, 3, "FF0000", "s");
  g.SetUseYAxisDates(true);
  g.SetUseXAxisDates(true);
  g.SetShowNumbers(false);
  TFormatSettings fs = GetFormatSettings();
  const struct {
    const char* name;
    void (*pass)(TDrawGraph&);
  } passes[] = {
      {"value axis", [](TDrawGraph& d) { d.DrawVValueAxis(dgtVBar); }},
      {"line x axis", [](TDrawGraph& d) { d.DrawLineXAxis(); }},
      // A top below the first step: the walk ends at its first test, after the raw text.
      {"ends at the top", [](TDrawGraph& d) {
         d.SetYTop(1);
         d.SetYGrad(1.5);  // one step by count, but 1.5 passes the top
         d.DrawVValueAxis(dgtVBar);
       }},
  };
  int k = 0;
  for (const auto& p : passes) {
    fs.ShortDateFormat = "yyyy.mm.dd." + std::to_string(k);
    fs.LongTimeFormat = "hh.nn." + std::to_string(k++);
    ScopedFormatSettings locale(fs);
    Prepare(dgtLine);
    p.pass(g);
    EXPECT_EQ(g.DefaultShortDateValue(), fs.ShortDateFormat) << p.name;
    EXPECT_EQ(g.DefaultLongTimeValue(), fs.LongTimeFormat) << p.name;
  }
}

// ---------------------------------------------------------------------------------------------
// DrawGrid

TEST_F(Axes, GridLiesUnderTheAxisInGridPen) {
  g.AddData("a", 1234, "FF0000");
  g.SetShowGrid(true);
  g.SetGridColor(0x808080);
  Prepare();
  g.DrawVValueAxis(dgtVBar);
  const Strings lines = Lines();
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(Strings(lines.begin(), lines.begin() + 8),
            (Strings{"MoveTo 50 200", "LineTo 300 200", "MoveTo 50 150", "LineTo 300 150",
                     "MoveTo 50 100", "LineTo 300 100", "MoveTo 50 50", "LineTo 300 50"}));
  const CanvasOp first = Ops(log, CanvasOp::kLineTo).front();
  EXPECT_EQ(first.pen, 0x808080);
  EXPECT_EQ(first.pen_style, TPenStyle::psDot);
  EXPECT_EQ(Ops(log, CanvasOp::kLineTo).back().pen_style, TPenStyle::psSolid) << "axis marks";
}

TEST_F(Axes, GridWithNegativePartsRunsAcrossTheWholePlot) {
  g.AddData("a", 1234, "FF0000");
  g.SetYTop(100);
  g.SetYGrad(50);
  g.SetYAxisNegative(100);  // L = 100, P = 50
  g.SetXAxisNegative(30);
  Prepare();
  g.DrawGrid(dgtVBar);
  EXPECT_EQ(Lines(),
            (Strings{"MoveTo 270 200", "LineTo 20 200", "MoveTo 270 150", "LineTo 20 150",
                     "MoveTo 270 300", "LineTo 20 300", "MoveTo 270 350", "LineTo 20 350"}));
}

TEST_F(Axes, LineGridAddsVerticalLinesUnlessHidden) {
  g.AddPoint(87, 40, "FF0000", "s");
  Prepare(dgtLine);
  g.SetHideHGrid(true);
  g.DrawGrid(dgtLine);
  // x scale 90 / 18 over 250 pixels: P = 50.
  EXPECT_EQ(Lines(), (Strings{"MoveTo 100 250", "LineTo 100 50", "MoveTo 150 250", "LineTo 150 50",
                              "MoveTo 200 250", "LineTo 200 50", "MoveTo 250 250", "LineTo 250 50",
                              "MoveTo 300 250", "LineTo 300 50"}));
  EXPECT_EQ(g.XTop(), 90);
  EXPECT_EQ(g.XGrad(), 18);
  EXPECT_EQ(g.XLinePXValue(), 1.0) << "the grid leaves the pixels per unit to the axes";
  g.SetHideVGrid(true);
  Prepare(dgtLine);
  g.DrawGrid(dgtLine);
  EXPECT_TRUE(Lines().empty());
}

// ---------------------------------------------------------------------------------------------
// DrawHValueAxis

TEST_F(Axes, HorizontalAxisMarksLabelsAndTextBottom) {
  for (double v : {10.0, 20.0, 30.0, 40.0}) g.AddData("x", v, "FF0000");
  g.SetXValuesVertical(false);
  g.SetLabelBGColor(0x00FFFF);  // never used on this axis
  Prepare(dgtHBar);
  g.DrawHValueAxis(dgtHBar);
  EXPECT_EQ(g.TotalValue(), 100);
  EXPECT_EQ(g.YTop(), 40);
  EXPECT_EQ(g.YGrad(), 10);
  EXPECT_EQ(Lines(), (Strings{"MoveTo 250 250", "LineTo 49 250", "MoveTo 100 254", "LineTo 100 250",
                              "MoveTo 150 254", "LineTo 150 250", "MoveTo 200 254",
                              "LineTo 200 250", "MoveTo 250 254", "LineTo 250 250"}));
  auto flat = [&](const std::string& s, int x) {
    return "TextOut " + std::to_string(x - static_cast<int>(std::nearbyint(W(s) / 2.0))) + " 256 " +
           s;
  };
  EXPECT_EQ(Texts(), (Strings{flat("10", 100), flat("20", 150), flat("30", 200), flat("40", 250),
                              flat("0", 50)}));
  for (const CanvasOp& op : Ops(log, CanvasOp::kTextOut)) EXPECT_TRUE(op.brush_clear);
  EXPECT_EQ(g.TextBottomValue(), 11);
}

TEST_F(Axes, HorizontalAxisTurnedLabelsAndGrid) {
  for (double v : {10.0, 20.0, 30.0, 40.0}) g.AddData("x", v, "FF0000");
  g.SetShowGrid(true);
  g.SetXAxisNegative(10);  // the origin label shows anyway
  Prepare(dgtHBar);
  g.DrawHValueAxis(dgtHBar);
  const std::vector<CanvasOp> texts = Ops(log, CanvasOp::kTextOut);
  ASSERT_EQ(texts.size(), 5u);
  for (const CanvasOp& op : texts) EXPECT_EQ(op.escapement, 900);
  EXPECT_EQ(CallText(texts[0]), "TextOut 94 " + std::to_string(256 + W("10")) + " 10");
  EXPECT_EQ(CallText(texts[4]), "TextOut 44 " + std::to_string(256 + W("0")) + " 0");
  EXPECT_EQ(g.TextBottomValue(), W("40"));
  // Each mark continues as a grid line up to OriginY - MaxX.
  const Strings lines = Lines();
  EXPECT_EQ(Strings(lines.begin() + 2, lines.begin() + 5),
            (Strings{"MoveTo 100 254", "LineTo 100 250", "LineTo 100 0"}));
  const std::vector<CanvasOp> line_ops = Ops(log, CanvasOp::kLineTo);
  EXPECT_EQ(line_ops[2].pen_style, TPenStyle::psDot);
  EXPECT_EQ(g.Canvas().Pen.Style, TPenStyle::psSolid);
  EXPECT_EQ(g.Canvas().Font.Escapement, 0);
}

// ---------------------------------------------------------------------------------------------
// DrawLineXAxis

TEST_F(Axes, LineXAxisTurnedLabelsAndTheOriginLabelByPointSize) {
  g.AddPoint(0, 1, "FF0000", "s");
  g.AddPoint(87, 3, "FF0000", "s");
  Prepare(dgtLine);
  g.DrawLineXAxis();
  EXPECT_EQ(g.XTop(), 90);
  EXPECT_EQ(g.XGrad(), 18);
  EXPECT_DOUBLE_EQ(g.XLinePXValue(), 250.0 / 90);
  const std::vector<CanvasOp> texts = Ops(log, CanvasOp::kTextOut);
  ASSERT_EQ(texts.size(), 6u);
  // Graduation labels Round(5.5) = 6 left of the mark, the origin label 8 / 2 = 4 left of it.
  EXPECT_EQ(CallText(texts[0]), "TextOut 94 " + std::to_string(256 + W("18")) + " 18");
  EXPECT_EQ(CallText(texts[5]), "TextOut 46 " + std::to_string(256 + W("0")) + " 0");
  EXPECT_EQ(g.TextBottomValue(), 256 + std::max({W("18"), W("36"), W("54"), W("72"), W("90")}));
  EXPECT_EQ(Lines().front(), "MoveTo 300 250");
  EXPECT_EQ(Lines()[1], "LineTo 49 250");
  EXPECT_EQ(Lines()[2], "MoveTo 100 254");
}

TEST_F(Axes, LineXAxisFlatLabelsReplacementAndNegativeY) {
  g.AddPoint(87, 3, "FF0000", "s");
  g.SetXValuesVertical(false);
  g.AddXValue(36, "mid");
  g.SetUseXAxisLabels(true);
  g.SetYAxisNegative(50);  // no origin label; TextBottom starts half a line lower
  Prepare(dgtLine);
  g.DrawLineXAxis();
  EXPECT_EQ(
      Texts(),
      Strings{"TextOut " + std::to_string(150 - static_cast<int>(std::nearbyint(W("mid") / 2.0))) +
              " 256 mid"});
  EXPECT_EQ(g.TextBottomValue(), 300 + 11 / 2) << "the labels end above the negative part";
  g.SetShowNumbers(false);
  Prepare(dgtLine);
  g.DrawLineXAxis();
  EXPECT_EQ(g.TextBottomValue(), 300) << "OriginY + YAxisNegative";
}

TEST_F(Axes, MappingHelpersFollowTheScaleLeftByTheAxes) {
  g.AddPoint(87, 40, "FF0000", "s");
  Prepare(dgtLine);
  g.DrawVValueAxis(dgtLine);
  g.DrawLineXAxis();
  EXPECT_EQ(g.LinePixelX(0), 50);
  EXPECT_EQ(g.LinePixelX(90), 300);
  EXPECT_EQ(g.LinePixelY(0), 250);
  EXPECT_EQ(g.LinePixelY(g.YTop()), 50);
  // Far-off points clamp instead of overflowing.
  EXPECT_EQ(g.LinePixelX(1e300), std::numeric_limits<std::int32_t>::max());
  EXPECT_DOUBLE_EQ(g.GraphX(g.LinePixelX(45)), 45);
  g.SetYTop(40);
  g.SetYOffset(-10);
  EXPECT_DOUBLE_EQ(g.BarPixelsPerUnit(), 200.0 / 50);
  g.SetYTop(-35);
  g.SetYOffset(0);
  g.SetYAxisNegative(100);
  EXPECT_DOUBLE_EQ(g.BarPixelsPerUnit(), 100.0 / 35);
  EXPECT_DOUBLE_EQ(g.StackedPixelsPerUnit(), 100.0 / -35);
  g.SetYTop(0);
  EXPECT_EQ(g.BarPixelsPerUnit(), 0);
  EXPECT_EQ(g.StackedPixelsPerUnit(), 0);
}

// ---------------------------------------------------------------------------------------------
// Label lookups and dates

TEST(AxisLabelText, KeysAreTheNumberAsShown) {
  TDrawGraph g;
  g.AddYValue(1000, "High");
  g.AddYValue(0.5, "half");
  g.AddYValue(1.0 / 3, "third");  // stored with 7 digits, looked up with 15: never found
  g.AddXValue(250, "x250");
  ScopedFormatSettings locale(".", ",");
  EXPECT_EQ(g.YAxisLabelText("1000"), "High");
  EXPECT_EQ(g.YAxisLabelText("1,000"), "High");
  EXPECT_EQ(g.YAxisLabelText("1000.00"), "High");
  EXPECT_EQ(g.YAxisLabelText("0.5"), "half");
  EXPECT_EQ(g.YAxisLabelText("0.333333333333333"), "");
  EXPECT_EQ(g.YAxisLabelText("250"), "");
  EXPECT_EQ(g.XAxisLabelText("250"), "x250");
  try {
    g.YAxisLabelText("15/05/1901");
    FAIL() << "a date is not a number";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'15/05/1901' is not a valid floating point value");
  }
}

TEST(AxisLabelText, ThousandsSeparatorOfTheLocale) {
  ScopedFormatSettings locale(",", ".");
  TDrawGraph g;
  g.AddYValue(1000.5, "x");
  EXPECT_EQ(g.YAxisLabelText("1.000,5"), "x");
}

TEST(DateAxisText, FormsAndPatterns) {
  TFormatSettings fs = GetFormatSettings();
  fs.ShortDateFormat = "dd/mm/yyyy";
  fs.LongTimeFormat = "hh:nn:ss";
  ScopedFormatSettings locale(fs);
  TDrawGraph g;
  const struct {
    TDateTimeFormat form;
    std::string date, time;
    double value;
    std::string text;
  } cases[] = {
      {dtDateTime, "", "", 45000.75, "15/03/2023 18:00:00"},
      {dtDateTime, "", "", 45000, "15/03/2023"},  // midnight: the date alone
      {dtDateTime, "yyyy-mm-dd", "h:nn am/pm", 45000.75, "2023-03-15 6:00 pm"},
      {dtDate, "dddd d mmmm yy", "", 45000.75, "Wednesday 15 March 23"},
      {dtTime, "", "hh:nn", 45000.75, "18:00"},
      {dtTime, "", "", 45000, "00:00:00"},
      {dtDate, "''", "", 45000, " "},  // an empty text becomes one blank
      {dtDate, "", "", std::nan(""), " "},
  };
  for (const auto& c : cases) {
    g.SetDateTimeFormat(c.form);
    g.SetDateFormatString(c.date);
    g.SetTimeFormatString(c.time);
    EXPECT_EQ(g.DateAxisText(c.value), c.text) << c.date << " " << c.time;
  }
  EXPECT_EQ(g.DefaultShortDateValue(), "dd/mm/yyyy");
  EXPECT_EQ(g.DefaultLongTimeValue(), "hh:nn:ss");
  EXPECT_EQ(GetFormatSettings(), fs) << "the locale's patterns are not changed";
}

// ---------------------------------------------------------------------------------------------
// Extreme scales: every pass ends promptly with a bounded number of calls.

namespace {

struct ExtremeScale {
  double top, grad, offset;
  int negative, max_y;
  int decimals;
};

// Draws each value axis of each axis chart type at the given scale and checks that the number
// of drawing calls stays within what the axis may draw: each side draws its graduations one by
// one up to 64 per pixel of the axis, and one per row beyond; a few calls each, the grid
// included. A hang is left to the test runner's time limit.
void ExpectBoundedAxes(const ExtremeScale& c) {
  for (TGraphType type : {dgtVBar, dgtHBar, dgtLine}) {
    TDrawGraph e;
    CanvasLog calls;
    e.AddData("a", 5, "FF0000");
    e.AddPoint(5, 5, "FF0000", "s");
    e.SetYTop(c.top);
    e.SetYGrad(c.grad);
    e.SetYOffset(c.offset);
    e.SetXTop(c.top);
    e.SetXGrad(c.grad);
    e.SetXOffset(c.offset);
    e.SetYAxisNegative(static_cast<std::uint16_t>(c.negative));
    e.SetXAxisNegative(static_cast<std::uint16_t>(c.negative));
    e.SetMaxY(static_cast<std::uint16_t>(c.max_y));
    e.SetMaxX(static_cast<std::uint16_t>(c.max_y));
    e.SetDecimals(c.decimals);
    e.SetShowGrid(true);
    e.PrepareBitmap(type);
    e.SetUpBitmap();
    e.SetCanvasLog(&calls);
    if (type == dgtHBar) {
      e.DrawHValueAxis(type);
    } else {
      e.DrawVValueAxis(type);
      if (type == dgtLine) e.DrawLineXAxis();
    }
    EXPECT_LE(calls.size(), 8u * (64 * 65536 + 65536) * 2) << c.top << " " << c.grad << " " << type;
  }
}

}  // namespace

TEST_F(Axes, ExtremeScalesStayBounded) {
  const ExtremeScale cases[] = {
      {1e9, 1e-3, 0, 0, 200, 0},        // a trillion graduations asked for
      {1e300, 1e-300, 0, 100, 200, 0},  // beyond any integer
      {1e9, 1, 0, 0, 0, 0},             // no pixels at all
      {100, -5, 0, 100, 200, 0},        // a negative step
      {100, std::nan(""), 0, 100, 200, 0},
      {100, 10, -1e308, 100, 200, 0},
      {100, 10, 0, 300, 200, 0},         // a negative part longer than the axis
      {100, 10, 0, 0, 200, 2147483647},  // two billion places
      {1e-300, 1e-310, 0, 0, 200, -5},
  };
  for (const ExtremeScale& c : cases) ExpectBoundedAxes(c);
}

// The longest axis with a step far below a pixel: its first steps down all round to the origin's
// row, some 760,000 graduations drawn there one by one on each axis. Seconds in an optimised
// build, many minutes under the sanitizers, which the other scales exercise already.
TEST_F(Axes, TheLongestAxisStaysBounded) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "millions of drawing calls; run in the optimised build";
#endif
  ExpectBoundedAxes({100, 1e-9, 0, 0, 65535, 0});
}

// Sub-pixel steps: every graduation is drawn, so each row shows the last label drawn on it.
TEST_F(Axes, SubPixelStepsDrawEveryGraduation) {
  g.AddData("a", 500, "FF0000");
  g.SetYTop(1000);
  g.SetYGrad(1);  // P = 0.2: five graduations to a row
  Prepare();
  g.DrawVValueAxis(dgtVBar);
  const Strings marks = Calls(log, {CanvasOp::kLineTo});
  // The axis, 1000 graduations, and the first two steps down, which round to the origin's row.
  ASSERT_EQ(marks.size(), 1u + 1000u + 2u);
  EXPECT_EQ(marks[1], "LineTo 50 250");
  EXPECT_EQ(marks[3], "LineTo 50 249");
  EXPECT_EQ(marks[1000], "LineTo 50 50");
  EXPECT_EQ(marks[1002], "LineTo 50 250");
  const Strings texts = Texts();
  ASSERT_EQ(texts.size(), 1000u + 2u + 1u);
  // 998, 999 and 1000 share the top row, in that order: 1000 is left on top.
  EXPECT_EQ(texts[997], VLabel("998", 50));
  EXPECT_EQ(texts[998], VLabel("999", 50));
  EXPECT_EQ(texts[999], VLabel("1000", 50));
  TBitmap top;
  top.SetSize(60, 11);
  TCanvas canvas(top);
  canvas.Font = *g.LabelFont();
  canvas.Brush.SetColor(clWhite);
  canvas.TextOut(0, 0, "1000");
  const int left = 50 - 4 - W("1000") - 2;
  for (int y = 0; y < 11; ++y) {
    for (int x = 0; x < W("1000"); ++x) {
      ASSERT_EQ(g.Bitmap().GetPixel(left + x, 44 + y), top.GetPixel(x, y)) << x << " " << y;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Dense axes: up to max(floor, 64 x the axis length) graduations on a side every one is drawn;
// beyond that one per row, the one the full walk leaves on top. The floor is moved here so that
// the full walk stays cheap: infinity forces it, 0 leaves the bound at 64 x the axis length
// (12800 for the 200-pixel value axis, 16000 for the 250-pixel line x axis).

struct DenseAxis {
  const char* what;
  TGraphType type;
  double top, grad, offset;
  int negative;
  bool numbers, grid, labels, transparent, vertical;
};


// The bitmap after the axis passes of c, walked with the given floor.
std::vector<std::uint8_t> DenseAxisPixels(const DenseAxis& c, double floor,
                                          CanvasLog* log = nullptr) {
  TDrawGraph e;
  e.SetFullAxisWalkFloor(floor);
  e.AddData("a", 5, "FF0000");
  e.AddPoint(5, 5, "FF0000", "s");
  e.SetYTop(c.top);
  e.SetYGrad(c.grad);
  e.SetYOffset(c.offset);
  e.SetXTop(c.top);
  e.SetXGrad(c.grad);
  e.SetXOffset(c.offset);
  e.SetYAxisNegative(static_cast<std::uint16_t>(c.negative));
  e.SetXAxisNegative(static_cast<std::uint16_t>(c.negative));
  e.SetShowNumbers(c.numbers);
  e.SetShowGrid(c.grid);
  e.SetLabelTransparent(c.transparent);
  e.SetXValuesVertical(c.vertical);
  if (c.labels) {
    // Labels at the top graduation, at the origin, on graduations inside rows (two on one row),
    // on the negative part, and keys that fall between graduations.
    e.SetUseYAxisLabels(true);
    e.SetUseXAxisLabels(true);
    for (double v : {c.top, c.offset, 0.5, c.top + 0.5, 77.0, 1234.0, 1235.0, 5000.0, -37.0}) {
      e.AddYValue(v, "Y" + std::to_string(static_cast<long long>(v)));
      e.AddXValue(v, "X" + std::to_string(static_cast<long long>(v)));
    }
  }
  e.PrepareBitmap(c.type);
  e.SetUpBitmap();
  e.SetCanvasLog(log);
  if (c.type == dgtHBar) {
    e.DrawHValueAxis(c.type);
  } else {
    e.DrawVValueAxis(c.type);
    if (c.type == dgtLine) e.DrawLineXAxis();
  }
  e.SetCanvasLog(nullptr);
  const auto bits = e.Bitmap().Bits();
  return std::vector<std::uint8_t>(bits.begin(), bits.end());
}

// Each mark (named by the MoveTo that starts it) with the last label written after it.
std::vector<std::string> LabelsLeftOnTop(const CanvasLog& log) {
  std::vector<std::string> marks;
  std::vector<std::string> texts;
  std::string mark;
  for (const CanvasOp& op : log) {
    if (op.kind == CanvasOp::kMoveTo) mark = CallText(op);
    if (op.kind != CanvasOp::kTextOut) continue;
    if (marks.empty() || marks.back() != mark) {
      marks.push_back(mark);
      texts.emplace_back();
    }
    texts.back() = op.text;
  }
  for (std::size_t i = 0; i < marks.size(); ++i) marks[i] += " -> " + texts[i];
  return marks;
}

// Walks that stay exact when thinned: labels with a background whose later neighbours on a row
// are at least as wide (numbers growing outward from the origin), marks and grid lines, and
// replacement labels of one width.
const DenseAxis kExactWhenThinned[] = {
    {"value axis, labels and grid", dgtVBar, 20000, 1, 0, 0, true, true, false, false, false},
    {"value axis, negative part", dgtVBar, 20000, 1, 0, 100, true, true, false, false, false},
    {"value axis, replacement labels", dgtVBar, 20000, 1, 0, 100, true, true, true, false, false},
    {"value axis, marks only", dgtVBar, 20000, 1, 0, 100, false, true, false, false, false},
    {"fractions", dgtVBar, 4, 1.0 / 8192, 0, 0, true, false, false, false, false},
    {"horizontal axis, marks and grid", dgtHBar, 20000, 1, 0, 100, false, true, false, true, false},
    {"line axes, flat labels and grids", dgtLine, 20000, 1, 0, 0, true, true, false, false, false},
    {"line axes, turned labels", dgtLine, 20000, 1, 0, 0, true, false, false, false, true},
    {"line axes, negative parts", dgtLine, 20000, 1, 0, 100, true, true, false, false, false},
    {"line axes, replacement labels", dgtLine, 20000, 1, 0, 0, true, true, true, false, false},
};

TEST(DenseAxes, ThinnedWalksDrawTheFullWalksPixels) {
  for (const DenseAxis& c : kExactWhenThinned) {
    SCOPED_TRACE(c.what);
    CanvasLog full_log;
    CanvasLog thinned_log;
    const std::vector<std::uint8_t> full = DenseAxisPixels(c, kInf, &full_log);
    const std::vector<std::uint8_t> thinned = DenseAxisPixels(c, 0, &thinned_log);
    EXPECT_LT(thinned_log.size() * 4, full_log.size()) << "the walk is thinned";
    EXPECT_TRUE(full == thinned) << "pixels differ";
    EXPECT_EQ(LabelsLeftOnTop(thinned_log), LabelsLeftOnTop(full_log));
  }
}

// Just within the bound nothing is thinned: the same calls as the full walk.
TEST(DenseAxes, WithinTheBoundEveryGraduationIsDrawn) {
  for (DenseAxis c : kExactWhenThinned) {
    SCOPED_TRACE(c.what);
    c.top = c.top == 4 ? 1.5 : 12000;  // 12288 and 12000 graduations: within 12800
    CanvasLog full_log;
    CanvasLog walked_log;
    const std::vector<std::uint8_t> full = DenseAxisPixels(c, kInf, &full_log);
    const std::vector<std::uint8_t> walked = DenseAxisPixels(c, 0, &walked_log);
    EXPECT_EQ(Calls(walked_log), Calls(full_log));
    EXPECT_TRUE(full == walked);
  }
}

// Transparent labels of different texts on one row add up in the full walk; the thinned walk
// keeps the label that ends each row, the one the full walk writes last there.
TEST(DenseAxes, ThinnedRowsKeepTheLabelLeftOnTop) {
  const DenseAxis cases[] = {
      {"horizontal axis", dgtHBar, 20000, 1, 0, 100, true, true, false, true, false},
      {"horizontal axis, turned", dgtHBar, 20000, 1, 0, 0, true, false, false, true, true},
      {"value axis, transparent", dgtVBar, 20000, 1, -5000, 0, true, false, false, true, false},
      {"line axes, transparent", dgtLine, 30000, 1, 0, 50, true, false, false, true, false},
      {"horizontal axis, replacement labels", dgtHBar, 20000, 1, 0, 100, true, true, true, true,
       false},
      {"value axis, transparent replacement labels", dgtVBar, 20000, 1, 0, 100, true, false, true,
       true, false},
  };
  for (const DenseAxis& c : cases) {
    SCOPED_TRACE(c.what);
    CanvasLog full_log;
    CanvasLog thinned_log;
    DenseAxisPixels(c, kInf, &full_log);
    DenseAxisPixels(c, 0, &thinned_log);
    const std::vector<std::string> thinned = LabelsLeftOnTop(thinned_log);
    EXPECT_EQ(thinned, LabelsLeftOnTop(full_log));
    EXPECT_LT(thinned.size(), 600u);
  }
}

// The bound itself: a million graduations are drawn one by one on any axis; two million on a
// 200-pixel axis are thinned, to the same pixels.
TEST(DenseAxes, TheDefaultBound) {
  DenseAxis c = {"marks and grid", dgtVBar, 1e6, 1, 0, 0, false, true, false, false, false};
  CanvasLog log;
  DenseAxisPixels(c, kFullAxisWalkFloor, &log);
  // The axis, a grid line and a mark per graduation, and the few thousand steps down that round
  // to the origin's row.
  const std::size_t lines = Calls(log, {CanvasOp::kLineTo}).size();
  EXPECT_GT(lines, 2 * 1000000u);
  EXPECT_LT(lines, 2 * 1000000u + 20000u);
  c.top = 2e6;
  CanvasLog thinned_log;
  const std::vector<std::uint8_t> thinned = DenseAxisPixels(c, kFullAxisWalkFloor, &thinned_log);
  EXPECT_LT(thinned_log.size(), 30000u);
  EXPECT_TRUE(DenseAxisPixels(c, kInf) == thinned);
}

}  // namespace
}  // namespace pv
