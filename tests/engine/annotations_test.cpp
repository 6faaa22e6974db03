// Title, axis captions, free texts, line-graph texts and extra lines through a recording
// canvas, with pixels where the pixels are the point: the title's anchor corner, text turned
// about its anchor, a line's width.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/drawgraph.h"
#include "engine/recording_canvas.h"

namespace pv {
namespace {

using testing_support::Calls;
using testing_support::Ops;

constexpr TColor kRed = 0x0000FF;

// The passes run alone on a prepared, white 400 x 300 bitmap, recording only their own calls.
class Annotations : public ::testing::Test {
 protected:
  // The log is attached only after SetUpBitmap, so the calls made while preparing the bitmap never
  // reach it and each test sees only the pass it runs.
  Annotations() {
    g.PrepareBitmap(dgtPie);
    g.SetUpBitmap();
    g.SetCanvasLog(&log);
  }
  // Prepares again after settings that add colours (the palette is chosen up front).
  void Prepare() {
    g.PrepareBitmap(dgtPie);
    g.SetUpBitmap();
    // The log stays attached across the re-preparation, so clearing it here drops the calls made
    // while setting the bitmap up again.
    log.clear();
  }
  // Measures on a throwaway bitmap and canvas, so measuring neither changes the engine canvas's
  // font nor adds entries to the log.
  int TextWidth(const TFont& font, const std::string& text) {
    TBitmap bitmap;
    TCanvas canvas(bitmap);
    canvas.Font = font;
    return canvas.TextWidth(text);
  }
  // The bounding box of every pixel that is not white: left, top, right, bottom (inclusive).
  TRect Ink() const {
    // On an all-white bitmap no pixel updates the rectangle, and it comes back inverted as
    // {INT_MAX, INT_MAX, INT_MIN, INT_MIN}.
    const TBitmap& b = g.Bitmap();
    TRect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 0; y < b.Height(); ++y) {
      for (int x = 0; x < b.Width(); ++x) {
        if (b.GetPixel(x, y) == clWhite) continue;
        r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x), std::max(r.Bottom, y)};
      }
    }
    return r;
  }

  TDrawGraph g;
  CanvasLog log;
};

// ---------------------------------------------------------------------------------------------
// DrawTitle

TEST_F(Annotations, TitleAnchorsMapToTextAlignFlags) {
  g.SetTitle("Title");
  g.SetTitleX(200);
  g.SetTitleY(100);
  // Each flag value is a row part (0 top, 24 baseline, 8 bottom) plus a column part (0 left, 6
  // centre, 2 right); for example baseline centre is 24 + 6 = 30. The out-of-range alignment -1
  // gets 0, the same flags as top-left.
  const struct {
    TTextAlign align;
    unsigned flags;
  } cases[] = {
      {dgtaTopLeft, 0},         {dgtaTopCentre, 6},         {dgtaTopRight, 2},
      {dgtaBaselineLeft, 24},   {dgtaBaselineCentre, 30},   {dgtaBaselineRight, 26},
      {dgtaBottomLeft, 8},      {dgtaBottomCentre, 14},     {dgtaBottomRight, 10},
      {static_cast<TTextAlign>(-1), 0},
  };
  // One engine draws every case, so the log is cleared each time to leave exactly one TextOut per
  // alignment.
  for (const auto& c : cases) {
    log.clear();
    g.SetTitleTextAlign(c.align);
    g.DrawTitle();
    const std::vector<CanvasOp> texts = Ops(log, CanvasOp::kTextOut);
    ASSERT_EQ(texts.size(), 1u);
    // The anchor reaches TextOut unchanged whatever the alignment; only the recorded flags place
    // the text around it.
    EXPECT_EQ(testing_support::CallText(texts[0]), "TextOut 200 100 Title");
    EXPECT_EQ(texts[0].align, c.flags) << "align " << c.align;
    EXPECT_EQ(g.Canvas().GetTextAlign(), 0u) << "the alignment is put back";
  }
}

TEST_F(Annotations, ATitleAlignedBottomRightEndsAtItsAnchor) {
  g.SetTitle("Quarterly");
  g.SetTitleX(300);
  g.SetTitleY(120);
  g.SetTitleTextAlign(dgtaBottomRight);
  g.SetTitleBGColor(kRed);
  Prepare();
  g.DrawTitle();
  // With an opaque red background the whole text cell is inked, so the ink box equals the cell,
  // and a bottom-right anchor leaves the cell one column left of and one row above (300, 120).
  const int w = TextWidth(*g.TitleFont(), "Quarterly");
  const int h = g.Canvas().TextHeight("Quarterly");
  // The cell covers columns 300 - w .. 299 and rows 120 - h .. 119, no further.
  EXPECT_EQ(Ink(), (TRect{300 - w, 120 - h, 299, 119}));
  // Both opposite corners of the cell must carry the background colour, not just some ink inside
  // it.
  EXPECT_EQ(g.Bitmap().GetPixel(299, 119), kRed);
  EXPECT_EQ(g.Bitmap().GetPixel(300 - w, 120 - h), kRed);
}

TEST_F(Annotations, TitleBackgroundAndBrushStyle) {
  g.SetTitle("T");
  g.SetTitleBGColor(0x00FFFF);
  g.TitleFont()->Color = 0x800000;
  for (bool transparent : {false, true}) {
    log.clear();
    g.SetTitleTransparent(transparent);
    // The brush is set to clear before each draw, so the final check shows the style that was
    // there before the draw is restored, and not merely left by chance.
    g.Canvas().Brush.SetStyle(TBrushStyle::bsClear);
    g.DrawTitle();
    const std::vector<CanvasOp> texts = Ops(log, CanvasOp::kTextOut);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].brush_clear, transparent);
    EXPECT_EQ(texts[0].font_color, 0x800000);
    // The brush colour matters only for opaque text; transparent text is checked through
    // brush_clear alone.
    if (!transparent) {
      EXPECT_EQ(texts[0].brush, 0x00FFFF);
    }
    EXPECT_EQ(g.Canvas().Brush.Style(), TBrushStyle::bsClear) << "the brush style is put back";
  }
}

TEST_F(Annotations, AnEmptyTitleDrawsNothing) {
  // No title was set, so DrawTitle must record nothing at all, not even font or brush changes.
  g.DrawTitle();
  EXPECT_TRUE(log.empty());
}

// ---------------------------------------------------------------------------------------------
// DrawAxisText

// R((room - w) / 2), halves to even, as the captions are centred.
int Centre(int room, int w) { return static_cast<int>(std::nearbyint((room - w) / 2.0)); }

TEST_F(Annotations, VerticalChartCaptionsSitUnderAndLeftOfTheAxisLabels) {
  g.AddPoint(87, 40, "FF0000", "s");
  g.SetXAxisText("Weeks");
  g.SetYAxisText("Sales");
  g.SetMaxX(300);
  g.AxisTextFont()->Color = 0x000080;
  Prepare();
  // The axes leave where their labels end: TextLeft a column, TextBottom a row.
  g.DrawVValueAxis(dgtLine);
  g.DrawLineXAxis();
  // The axis passes above only fix TextLeft and TextBottom; clearing the log leaves only the
  // captions.
  log.clear();
  g.DrawAxisText(dgtLine);
  const std::vector<CanvasOp> texts = Ops(log, CanvasOp::kTextOut);
  ASSERT_EQ(texts.size(), 2u);
  const int w = TextWidth(*g.AxisTextFont(), "Weeks");
  // The X caption is centred across the 300-pixel axis starting at OriginX 50 and written 3 rows
  // below TextBottom. If w were 31, Centre(300, 31) = R(134.5) = 134, because halves round to
  // even, giving x = 184.
  EXPECT_EQ(testing_support::CallText(texts[0]),
            "TextOut " + std::to_string(50 + Centre(300, w)) + " " +
                std::to_string(g.TextBottomValue() + 3) + " Weeks");
  EXPECT_EQ(texts[0].escapement, 0);
  // The Y caption is turned 900 tenths of a degree. Its height t.cy therefore lies across the page
  // and places it t.cy + 5 columns left of TextLeft. Its width runs upward from row 250, centred
  // in the 200 rows of MaxY.
  TCanvas probe(g.Bitmap());
  probe.Font = *g.AxisTextFont();
  const TSize t = probe.TextExtent("Sales");
  EXPECT_EQ(testing_support::CallText(texts[1]),
            "TextOut " + std::to_string(g.TextLeftValue() - t.cy - 5) + " " +
                std::to_string(250 - Centre(200, t.cx)) + " Sales");
  EXPECT_EQ(texts[1].escapement, 900);
  EXPECT_EQ(texts[1].font_color, 0x000080);
  // Escapement 0 on the canvas font shows the turned font was used only for the Y caption.
  EXPECT_EQ(g.Canvas().Font.Escapement, 0) << "the turned font is released";
}

TEST_F(Annotations, ACaptionOf81PixelsStartsAt160) {
  // OriginX 50, MaxX 300: R(219 / 2) = R(109.5) = 110.
  g.SetMaxX(300);
  std::string caption;
  // Tries 0 to 11 leading 'm's with a few narrow tails until some caption measures exactly 81
  // pixels in the current font. An odd width makes (300 - w) / 2 end in .5, the case where the
  // rounding rule decides.
  for (int wide = 0; wide < 12 && caption.empty(); ++wide) {
    for (const char* tail : {"", "i", "l", "r", "t", "f", "ri", "il", "ti"}) {
      const std::string c = std::string(static_cast<std::size_t>(wide), 'm') + "Axis" + tail;
      if (TextWidth(*g.AxisTextFont(), c) == 81) caption = c;
    }
  }
  // The widths depend on the font, so without an 81-pixel caption the test stops instead of
  // checking a different rounding.
  ASSERT_FALSE(caption.empty()) << "some caption should be 81 pixels wide";
  g.SetXAxisText(caption);
  // Only the X caption is set and no axis has run, so the test checks just the single TextOut's x.
  g.DrawAxisText(dgtVBar);
  ASSERT_EQ(Ops(log, CanvasOp::kTextOut).size(), 1u);
  EXPECT_EQ(Ops(log, CanvasOp::kTextOut)[0].args[0], 160);
}

TEST_F(Annotations, HorizontalChartsSwapTheCaptions) {
  for (double v : {10.0, 20.0}) g.AddData("x", v, "FF0000");
  g.SetXAxisText("Regions");
  g.SetYAxisText("Revenue");
  g.SetYAxisNegative(20);
  g.SetXAxisNegative(10);
  g.SetXValuesVertical(false);
  for (TGraphType type : {dgtHBar, dgtHStackedBar}) {
    Prepare();
    // The text a vertical chart puts under the axis labels, here the Y axis text, goes to the
    // bottom on horizontal charts and is centred in 200 pixels starting at OriginX less
    // YAxisNegative (50 - 20).
    g.DrawHValueAxis(dgtHBar);  // TextBottom: the depth of the flat labels, 11
    log.clear();
    g.DrawAxisText(type);
    const std::vector<CanvasOp> texts = Ops(log, CanvasOp::kTextOut);
    ASSERT_EQ(texts.size(), 2u);
    const int w = TextWidth(*g.AxisTextFont(), "Revenue");
    EXPECT_EQ(testing_support::CallText(texts[0]),
              "TextOut " + std::to_string(50 - 20 + Centre(200, w)) + " " +
                  std::to_string(250 + 11 + 11 + 4 + 3) + " Revenue");
    TCanvas probe(g.Bitmap());
    probe.Font = *g.AxisTextFont();
    const TSize t = probe.TextExtent("Regions");
    // The X axis text becomes the turned caption on the left, centred in 250 rows that end at the
    // raised origin row, 250 - XAxisNegative 10.
    EXPECT_EQ(testing_support::CallText(texts[1]),
              "TextOut " + std::to_string(g.TextLeftValue() - t.cy - 5) + " " +
                  std::to_string(250 - 10 - Centre(250, t.cx)) + " Regions");
    EXPECT_EQ(texts[1].escapement, 900);
  }
}

TEST_F(Annotations, CaptionBackgroundAndBrushStyle) {
  g.SetXAxisText("x");
  g.SetYAxisText("y");
  g.SetAxisTextBGColor(0x00FFFF);
  for (bool transparent : {false, true}) {
    log.clear();
    g.SetAxisTextTransparent(transparent);
    // Unlike the title, the caption pass does not restore this clear style, as the last check of
    // each case shows.
    g.Canvas().Brush.SetStyle(TBrushStyle::bsClear);
    g.DrawAxisText(dgtVBar);
    const std::vector<CanvasOp> texts = Ops(log, CanvasOp::kTextOut);
    ASSERT_EQ(texts.size(), 2u);
    for (const CanvasOp& op : texts) {
      EXPECT_EQ(op.brush_clear, transparent);
      // The caption colour is recorded as the brush even when the caption is transparent; the
      // title test checks it only when opaque.
      EXPECT_EQ(op.brush, 0x00FFFF);
    }
    // The style kept is the solid one of the caption colour, as it was remembered after it.
    EXPECT_EQ(g.Canvas().Brush.Style(), TBrushStyle::bsSolid);
  }
}

TEST_F(Annotations, NoCaptionsOnPiesOrWhenEmpty) {
  // With no caption texts a bar chart writes no text; with texts set, a pie records no call of any
  // kind.
  g.DrawAxisText(dgtVBar);
  EXPECT_TRUE(Ops(log, CanvasOp::kTextOut).empty());
  g.SetXAxisText("x");
  g.SetYAxisText("y");
  g.DrawAxisText(dgtPie);
  EXPECT_TRUE(log.empty());
}

// ---------------------------------------------------------------------------------------------
// DrawTextItems

TEST_F(Annotations, FreeTextsTurnByTheirAngleRoundedHalvesToEven) {
  // The escapement is the angle times 10, rounded with halves to even: 22.25 gives 222.5 and then
  // 222, 22.75 gives 227.5 and then 228, and 360 stays 3600 without wrapping.
  const struct {
    float angle;
    int escapement;
  } cases[] = {
      {0, 0}, {90, 900}, {45, 450}, {22.25f, 222}, {22.75f, 228}, {-22.25f, -222}, {360, 3600},
  };
  // All items share one anchor, and the recorded texts follow the order they were added in.
  for (const auto& c : cases) g.AddText("t", 10, 20, c.angle);
  g.DrawTextItems();
  const std::vector<CanvasOp> texts = Ops(log, CanvasOp::kTextOut);
  ASSERT_EQ(texts.size(), std::size(cases));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(texts[i].escapement, cases[i].escapement) << "angle " << cases[i].angle;
    EXPECT_EQ(testing_support::CallText(texts[i]), "TextOut 10 20 t");
    // Free texts are always drawn with alignment 0; the anchor is the top-left of the unturned
    // cell.
    EXPECT_EQ(texts[i].align, 0u);
  }
  EXPECT_EQ(g.Canvas().Font.Escapement, 0) << "the turned font lasts for its text only";
}

TEST_F(Annotations, AFreeTextAt90DegreesReadsUpwardFromItsAnchor) {
  g.AddText("Upward", 100, 200, 90);
  g.DrawTextItems();
  const int w = TextWidth(*g.TextFont(), "Upward");
  const int h = g.Canvas().TextHeight("Upward");
  const TRect ink = Ink();
  // The cell lies right of x (its top side faces left) and above y.
  EXPECT_GE(ink.Left, 100);
  EXPECT_LT(ink.Right, 100 + h);
  EXPECT_LE(ink.Bottom, 200);
  EXPECT_GE(ink.Top, 200 - w);
  // A vertical reading is shown by the ink being more than twice as tall as it is wide.
  EXPECT_GT(ink.Bottom - ink.Top, 2 * (ink.Right - ink.Left)) << "taller than wide";
}

TEST_F(Annotations, AFreeTextAt45DegreesRisesToTheRight) {
  g.AddText("Rising text", 100, 200, 45);
  g.DrawTextItems();
  const TBitmap& b = g.Bitmap();
  const TRect ink = Ink();
  // Returns the topmost non-white row of column x, or -1 if the column is blank.
  auto row_of_column = [&](int x) {
    for (int y = 0; y < b.Height(); ++y) {
      if (b.GetPixel(x, y) != clWhite) return y;
    }
    return -1;
  };
  EXPECT_GE(ink.Left, 99);
  EXPECT_LT(ink.Top, 200 - 20);
  // The top of the rightmost inked column lies more than 20 rows above that of the leftmost, so
  // the text climbs as it goes right.
  EXPECT_LT(row_of_column(ink.Right), row_of_column(ink.Left) - 20);
}

TEST_F(Annotations, FreeTextBackgroundIsTransparentByDefaultOrOpaque) {
  g.AddText("a", 10, 10, 0);
  g.SetTextBGColor(0x00FFFF);
  g.TextFont()->Color = 0x800000;
  // The first draw uses the default transparent setting, and the second draws the same item opaque
  // into the same log.
  g.DrawTextItems();
  g.SetTextTransparent(false);
  g.DrawTextItems();
  const std::vector<CanvasOp> texts = Ops(log, CanvasOp::kTextOut);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_TRUE(texts[0].brush_clear);
  EXPECT_FALSE(texts[1].brush_clear);
  EXPECT_EQ(texts[1].brush, 0x00FFFF);
  EXPECT_EQ(texts[1].font_color, 0x800000);
}

TEST_F(Annotations, FreeTextsPutTheBrushStyleBackOnlyWhenThereAreAny) {
  g.Canvas().Brush.SetStyle(TBrushStyle::bsSolid);
  g.DrawTextItems();  // no items: the brush stays clear, as step one left it
  EXPECT_EQ(g.Canvas().Brush.Style(), TBrushStyle::bsClear);
  g.AddText("a", 1, 1, 0);
  g.Canvas().Brush.SetStyle(TBrushStyle::bsSolid);
  g.DrawTextItems();
  EXPECT_EQ(g.Canvas().Brush.Style(), TBrushStyle::bsSolid);
}

// ---------------------------------------------------------------------------------------------
// DrawExtraLines

TEST_F(Annotations, AnExtraLineThreePixelsWideAndDotted) {
  g.AddExtraLine(10, 100, 200, 100, 3, TPenStyle::psDot, kRed);
  Prepare();
  g.DrawExtraLines();
  // Pen width, style and colour are recorded as attributes of the LineTo, not as calls of their
  // own, so the call list holds only the two moves.
  EXPECT_EQ(Calls(log), (std::vector<std::string>{"MoveTo 10 100", "LineTo 200 100"}));
  const CanvasOp line = Ops(log, CanvasOp::kLineTo)[0];
  EXPECT_EQ(line.pen_width, 3);
  EXPECT_EQ(line.pen_style, TPenStyle::psDot);
  EXPECT_EQ(line.pen, kRed);
  // Three rows wide, dotted like a one-pixel pen: three columns red, three not, the end column
  // left out.
  const TBitmap& b = g.Bitmap();
  // Columns 4 to 9 and 200 to 205 lie outside the line and must stay white. Inside it the pattern
  // repeats every 6 columns: x = 12 gives (12 - 10) % 6 = 2, which is red, and x = 13 gives 3,
  // which is not. Rows 98 and 102 bound the three rows 99 to 101 of the 3-pixel pen.
  for (int x = 4; x < 206; ++x) {
    const bool dot = x >= 10 && x < 200 && (x - 10) % 6 < 3;
    EXPECT_EQ(b.GetPixel(x, 98), clWhite) << x;
    for (int y = 99; y <= 101; ++y) EXPECT_EQ(b.GetPixel(x, y) == kRed, dot) << x << "," << y;
    EXPECT_EQ(b.GetPixel(x, 102), clWhite) << x;
  }
}

TEST_F(Annotations, ExtraLineStylesOutsideTheSevenCountAsSolid) {
  const struct {
    int ordinal;
    TPenStyle used;
  } cases[] = {
      {0, TPenStyle::psSolid},      {1, TPenStyle::psDash},        {2, TPenStyle::psDot},
      {3, TPenStyle::psDashDot},    {4, TPenStyle::psDashDotDot},  {5, TPenStyle::psClear},
      {6, TPenStyle::psInsideFrame}, {7, TPenStyle::psSolid},      {-1, TPenStyle::psSolid},
      {12, TPenStyle::psSolid},
  };
  // Ordinals 0 to 6 map to the seven styles in order, while 7, -1 and 12 all draw solid.
  for (const auto& c : cases) {
    g.AddExtraLine(-5, -7, 50, 60, 1, static_cast<TPenStyle>(c.ordinal),
                   static_cast<TColor>(0xFF000008u));
  }
  g.DrawExtraLines();
  const std::vector<CanvasOp> lines = Ops(log, CanvasOp::kLineTo);
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].pen_style, cases[i].used) << "ordinal " << cases[i].ordinal;
    // The colour, top byte included, reaches the pen unchanged.
    EXPECT_EQ(lines[i].pen, static_cast<TColor>(0xFF000008u));
  }
  // Negative start coordinates are passed through as given.
  EXPECT_EQ(Calls(log)[0], "MoveTo -5 -7");
}

TEST_F(Annotations, ExtraLinesPutThePenBack) {
  g.AddExtraLine(0, 0, 10, 10, 4, TPenStyle::psDash, 0x00FF00);
  // A zero-width pen is among the lines, and the pen in place before the pass is still restored in
  // full afterwards.
  g.AddExtraLine(0, 0, 10, 10, 0, TPenStyle::psSolid, 0x0000FF);
  g.Canvas().Pen = TPen{0x123456, 2, TPenStyle::psDashDot};
  g.DrawExtraLines();
  EXPECT_EQ(g.Canvas().Pen.Color, 0x123456);
  EXPECT_EQ(g.Canvas().Pen.Width, 2);
  EXPECT_EQ(g.Canvas().Pen.Style, TPenStyle::psDashDot);
}

TEST_F(Annotations, ExtraLinesOfAnyThicknessOrPlaceDrawAndEnd) {
  // Extreme widths, a zero-length line and the full int range of coordinates are drawn. The check
  // is only that each of the three lines reaches its LineTo.
  g.AddExtraLine(INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, TPenStyle::psSolid, kRed);
  g.AddExtraLine(-100000, 150, 100000, 150, 100000, TPenStyle::psDot, kRed);
  g.AddExtraLine(5, 5, 5, 5, INT_MIN, TPenStyle::psDash, kRed);
  g.DrawExtraLines();
  EXPECT_EQ(Ops(log, CanvasOp::kLineTo).size(), 3u);
}

// ---------------------------------------------------------------------------------------------
// DrawLineGraphText. The scale stays at one pixel per unit, so the data point (x, y) is the
// pixel (50 + x, 250 - y) with the default origin.

class LineGraphTexts : public Annotations {
 protected:
  // Reads the line-graph font's metrics on a throwaway canvas, away from the engine's canvas and
  // log.
  TTextMetric Metrics() {
    TBitmap bitmap;
    TCanvas canvas(bitmap);
    canvas.Font = *g.LineGraphFont();
    return canvas.GetTextMetrics();
  }
  int Width(const std::string& text) { return TextWidth(*g.LineGraphFont(), text); }
};

TEST_F(LineGraphTexts, NoItemsDrawNothingAndLeaveTheBrush) {
  g.Canvas().Brush.SetStyle(TBrushStyle::bsClear);
  // Unlike DrawTextItems, which leaves the brush clear even with no items, this pass records
  // nothing and leaves the brush alone.
  g.DrawLineGraphText();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(g.Canvas().Brush.Style(), TBrushStyle::bsClear);
}

TEST_F(LineGraphTexts, TextsSitAtTheirDataPointFollowingTheLineScale) {
  g.SetXLinePX(2);
  g.SetYLinePX(0.5);
  g.SetXOffset(10);
  g.SetYOffset(-20);
  // The data x less XOffset is scaled by XLinePX and the data y less YOffset by YLinePX: x = 50 +
  // 2 x (30 - 10) = 90 and y = 250 - 0.5 x (100 + 20) = 190.
  g.AddLineGraphText("a", 30, 100, 0);     // (50 + 2 * 20, 250 - 0.5 * 120)
  g.AddLineGraphText("b", 10.25f, 1, 0);   // 0.5 -> 0 and 10.5 -> 10: halves to even
  g.DrawLineGraphText();
  // Flat line-graph texts go through DrawText, not TextOut.
  EXPECT_EQ(Calls(log), (std::vector<std::string>{"DrawText 90 190 a", "DrawText 50 240 b"}));
}

TEST_F(LineGraphTexts, OffsetsMoveTheTextRightAndUpAndTheLeaderRunsFromThePoint) {
  g.SetLineGraphTextXOffset(10);
  g.SetLineGraphTextYOffset(10);
  g.SetLineGraphTextLeader(true);
  g.SetLineGraphLeaderColor(kRed);
  g.AddLineGraphText("peak", 100, 100, 0);
  // The point (100, 100) maps to (150, 150); the offsets move the text 10 right and 10 up to (160,
  // 140). The leader runs from the point to the text's anchor and is drawn before the text.
  g.DrawLineGraphText();
  EXPECT_EQ(Calls(log), (std::vector<std::string>{"MoveTo 150 150", "LineTo 160 140",
                                                  "DrawText 160 140 peak"}));
  EXPECT_EQ(Ops(log, CanvasOp::kLineTo)[0].pen, kRed);
  EXPECT_EQ(g.Canvas().Pen.Width, 1);
}

TEST_F(LineGraphTexts, TwoLinesGetABoxFromTwoPixelsLeftToOneBeyondTheWiderLine) {
  g.SetLineGraphTextBorder(true);
  g.SetLineGraphBorderColor(kRed);
  g.SetLineGraphTextBGColor(0x00FFFF);
  g.AddLineGraphText("short\nmuch longer", 100, 100, 0);
  Prepare();
  g.DrawLineGraphText();
  const int w = Width("much longer");
  // The box spans two line heights because both lines of the text are drawn.
  const int h = 2 * Metrics().tmHeight;
  // The box starts 2 columns left of the anchor and ends 1 past the wider line and 1 past both
  // lines' height, and it is drawn before the text so the text lies on top.
  EXPECT_EQ(Calls(log), (std::vector<std::string>{
                            "Rectangle 148 150 " + std::to_string(150 + w + 1) + " " +
                                std::to_string(150 + h + 1),
                            "DrawText 150 150 short\nmuch longer"}));
  const CanvasOp box = Ops(log, CanvasOp::kRectangle)[0];
  EXPECT_EQ(box.pen, kRed);
  EXPECT_EQ(box.brush, 0x00FFFF);
  EXPECT_FALSE(box.brush_clear);
  EXPECT_TRUE(Ops(log, CanvasOp::kDrawText)[0].brush_clear) << "the box already holds the colour";
  // Both lines show: ink on the second line's row band.
  EXPECT_GT(Ink().Bottom, 150 + h / 2);
}

// Flat boxes by anchor: the columns move the box by none, half or all of the text's width, the
// rows lift it by none, the ascent or the height.
TEST_F(LineGraphTexts, FlatBoxesFollowTheAnchor) {
  const std::string text = "Anchor";
  const int W = Width(text);
  // The centre column shifts the box by half the width, rounded with halves to even.
  const int hw = static_cast<int>(std::nearbyint(W / 2.0));
  const TTextMetric tm = Metrics();
  const int H = tm.tmHeight;
  const int a[3] = {-2, -2 - hw, -2 - W};
  const int c[3] = {W + 1, hw + 1, 1};
  const int b[3] = {0, tm.tmAscent, tm.tmHeight};
  const unsigned flags[9] = {0, 6, 2, 24, 30, 26, 8, 14, 10};
  g.SetLineGraphTextBorder(true);
  g.AddLineGraphText(text, 100, 100, 0);
  for (int align = 0; align < 9; ++align) {
    SCOPED_TRACE(align);
    g.SetLineGraphTextAlign(static_cast<TTextAlign>(align));
    log.clear();
    g.DrawLineGraphText();
    // The alignment index splits into column (left, centre, right) and row (top, baseline,
    // bottom), the same order as the flags table. For align 4, baseline centre, the box is 150 - 2
    // - hw, 150 - tmAscent, 150 + hw + 1, 150 + H - tmAscent + 1.
    const int col = align % 3;
    const int row = align / 3;
    ASSERT_EQ(Calls(log, {CanvasOp::kRectangle}),
              std::vector<std::string>{"Rectangle " + std::to_string(150 + a[col]) + " " +
                                       std::to_string(150 - b[row]) + " " +
                                       std::to_string(150 + c[col]) + " " +
                                       std::to_string(150 + H - b[row] + 1)});
    EXPECT_EQ(Ops(log, CanvasOp::kDrawText)[0].align, flags[align]);
    EXPECT_EQ(g.Canvas().GetTextAlign(), 0u) << "the alignment is put back";
  }
}

// Upright boxes: the anchor's row picks the box's columns, its column how far the box reaches
// up along the text.
TEST_F(LineGraphTexts, UprightBoxesFollowTheAnchor) {
  const std::string text = "Upright";
  const int w = Width(text);
  const int hw = static_cast<int>(std::nearbyint(w / 2.0));
  const TTextMetric tm = Metrics();
  // Here the row part of the anchor picks the box's columns and the column part picks its rows.
  // For align 0 the box is 150, 150 - (w + 1), 150 + tmHeight + 1, 152, reaching from the anchor
  // up along the text.
  const int a[3] = {0, -tm.tmAscent, -tm.tmHeight};
  const int c[3] = {tm.tmHeight + 1, tm.tmDescent + 1, 1};
  const int b[3] = {w + 1, hw + 1, 1};
  const int d[3] = {-2, -2 - hw, -2 - w};
  g.SetLineGraphTextBorder(true);
  g.AddLineGraphText(text, 100, 100, 90.25f);  // the whole part counts
  // The cases 0, 4, 8 and 5 cover every row and every column of the anchor at least once.
  for (int align : {0, 4, 8, 5}) {
    SCOPED_TRACE(align);
    g.SetLineGraphTextAlign(static_cast<TTextAlign>(align));
    log.clear();
    g.DrawLineGraphText();
    const int row = align / 3;
    const int col = align % 3;
    EXPECT_EQ(Calls(log),
              (std::vector<std::string>{
                  "Rectangle " + std::to_string(150 + a[row]) + " " +
                      std::to_string(150 - b[col]) + " " + std::to_string(150 + c[row]) + " " +
                      std::to_string(150 - d[col]),
                  "TextOut 150 150 " + text}));
    EXPECT_EQ(Ops(log, CanvasOp::kTextOut)[0].escapement, 902)
        << "902.5 tenths round to the even 902";
  }
}

TEST_F(LineGraphTexts, OtherAnglesGetNoBoxAndTheOpaqueBackgroundUnlessTransparent) {
  g.SetLineGraphTextBorder(true);
  g.SetLineGraphTextBGColor(0x00FFFF);
  g.AddLineGraphText("tilted", 100, 100, 45);
  // Set before Prepare, so the opaque background colour is available when the bitmap is set up.
  g.SetLineGraphTextTransparent(false);
  Prepare();
  g.DrawLineGraphText();
  EXPECT_EQ(Calls(log), std::vector<std::string>{"TextOut 150 150 tilted"});
  CanvasOp text = Ops(log, CanvasOp::kTextOut)[0];
  EXPECT_FALSE(text.brush_clear);
  EXPECT_EQ(text.brush, 0x00FFFF);
  EXPECT_EQ(text.escapement, 450);

  // The same item is drawn again without re-preparing; only the transparency changes.
  g.SetLineGraphTextTransparent(true);
  log.clear();
  g.DrawLineGraphText();
  EXPECT_TRUE(Ops(log, CanvasOp::kTextOut)[0].brush_clear);
}

TEST_F(LineGraphTexts, PutTheBrushStyleAndAlignmentBackAndKeepTheFontUnturned) {
  g.SetLineGraphTextAlign(dgtaBottomRight);
  g.SetLineGraphTextTransparent(false);
  g.AddLineGraphText("one", 10, 10, 30);
  // The empty text records no call.
  g.AddLineGraphText("", 20, 20, 0);  // nothing to write; the item still passes through
  g.Canvas().Brush.SetStyle(TBrushStyle::bsClear);
  g.DrawLineGraphText();
  // At angle 30 the text is neither flat nor upright, so it gets no box, and the bottom-right
  // anchor still reaches TextOut unchanged at (60, 240).
  EXPECT_EQ(Calls(log), std::vector<std::string>{"TextOut 60 240 one"});
  EXPECT_EQ(g.Canvas().Brush.Style(), TBrushStyle::bsClear);
  EXPECT_EQ(g.Canvas().GetTextAlign(), 0u);
  EXPECT_EQ(g.Canvas().Font.Escapement, 0);
}

TEST_F(LineGraphTexts, FarOffPointsAndOddAnglesDrawWithoutHarm) {
  // For the far point this scale times 3.4e38 is infinite in double, and the NaN position and
  // angle add non-finite input, so the pass must finish despite them.
  g.SetXLinePX(1e300);
  g.SetLineGraphTextBorder(true);
  g.SetLineGraphTextLeader(true);
  g.AddLineGraphText("far", 3.4e38f, -3.4e38f, 0);
  g.AddLineGraphText("nan", std::numeric_limits<float>::quiet_NaN(), 1,
                     std::numeric_limits<float>::quiet_NaN());
  // A huge angle counts as neither flat nor upright, so like the NaN angle it gets no box.
  g.AddLineGraphText("big", 1, 1, 3.4e38f);
  g.DrawLineGraphText();
  EXPECT_EQ(Ops(log, CanvasOp::kRectangle).size(), 1u) << "only the flat text is boxed";
}

// ---------------------------------------------------------------------------------------------
// In the pipeline

TEST(AnnotationsInAPie, TitleThenFreeTextsThenExtraLinesOnTop) {
  TDrawGraph g;
  CanvasLog log;
  g.SetCanvasLog(&log);
  // With legend, labels and numbers off, the only texts in the full pipeline are the title and the
  // free text.
  g.SetShowLegend(false);
  g.SetShowLabel(false);
  g.SetShowNumbers(false);
  g.AddData("a", 1, "FF0000");
  g.SetTitle("Title");
  g.AddText("free", 5, 6, 0);
  g.AddExtraLine(1, 2, 3, 4, 1, TPenStyle::psSolid, 0);
  TBitmap out;
  g.GetGraph(out, dgtPie);
  // The filtered call order shows the title drawn first, then the free texts, and the extra lines
  // last, on top of everything else.
  const std::vector<std::string> calls = Calls(log, {CanvasOp::kTextOut, CanvasOp::kMoveTo,
                                                     CanvasOp::kLineTo});
  EXPECT_EQ(calls, (std::vector<std::string>{"TextOut 0 0 Title", "TextOut 5 6 free",
                                             "MoveTo 1 2", "LineTo 3 4"}));
}

}  // namespace
}  // namespace pv
