// Line graphs through a recording canvas: the plot rectangle, series split where the colour
// changes, markers of every style, the line legend, the read-back values and the scale put back.
// The scale is pinned at one pixel per unit where coordinates are checked, so the point (x, y)
// is the pixel (50 + x, 250 - y). Pixels are compared for the merged column runs of dense data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/drawgraph.h"
#include "engine/recording_canvas.h"

namespace pv {
namespace {

using testing_support::CallText;
using testing_support::Ops;

// Pens, brushes and pixels are compared as TColor values, so the red and blue that AddPoint
// receives as text are written here in that form.
constexpr TColor kRed = 0x0000FF;   // colour text FF0000
constexpr TColor kBlue = 0xFF0000;  // colour text 0000FF

// Each test gets a fresh engine whose canvas calls are appended to log and whose line graph Draw
// writes into out; LineLegend derives from it.
class Lines : public ::testing::Test {
 protected:
  Lines() {
    // With the legend off, its squares and names stay out of the log, so SeriesCalls and
    // ColouredOps see only series and markers; LineLegend turns it back on.
    g.SetShowLegend(false);
    // From here on every canvas call the engine makes is appended to log, which the helpers below
    // filter.
    g.SetCanvasLog(&log);
    // 250 x units over MaxX 250 and 200 y units over MaxY 200: one pixel per unit.
    g.SetXTop(250);
    // Grid steps of 50 units; SetScalesAreKeptAndReadBack expects them back unchanged.
    g.SetXGrad(50);
    g.SetYTop(200);
    g.SetYGrad(50);
  }
  // The log is never cleared here, so a test that draws twice clears it in between or it sees both
  // drawings.
  void Draw() { g.GetGraph(out, dgtLine); }

  // The moves and lines drawn in a colour other than the axes' black, in order.
  std::vector<std::string> SeriesCalls() const {
    std::vector<std::string> calls;
    for (const CanvasOp& op : log) {
      // Only the pen colour separates series from the axes, so a series drawn in black is dropped
      // too, which is why the unreadable-colour test filters on pen width instead.
      if ((op.kind == CanvasOp::kMoveTo || op.kind == CanvasOp::kLineTo) && op.pen != clBlack) {
        calls.push_back(CallText(op));
      }
    }
    return calls;
  }
  // Calls of the kinds a marker draws, in a colour other than black, from the first one on.
  std::vector<CanvasOp> ColouredOps(CanvasOp::Kind kind) const {
    std::vector<CanvasOp> out_ops;
    // Ops keeps only calls of the given kind; the black ones among them belong to axes, grid or
    // borders.
    for (const CanvasOp& op : Ops(log, kind)) {
      if (op.pen != clBlack) out_ops.push_back(op);
    }
    return out_ops;
  }

  TDrawGraph g;
  CanvasLog log;
  TBitmap out;
};

// ---------------------------------------------------------------------------------------------
// Series

TEST_F(Lines, ColoursRedBlueRedMakeTwoPolylinesTheRedOneThroughBothRedPoints) {
  // Colour text is read without regard to case, so this point and the third join one red series,
  // listed before blue because red came first.
  g.AddPoint(10, 20, "ff0000", "r");
  g.AddPoint(30, 40, "0000FF", "b");
  g.AddPoint(50, 60, "FF0000", "r");
  Draw();
  // Red: (10, 20) is pixel (60, 230) and (50, 60) is (100, 190), joined by one line; blue's single
  // point (30, 40) at (80, 210) is only a move.
  EXPECT_EQ(SeriesCalls(),
            (std::vector<std::string>{"MoveTo 60 230", "LineTo 100 190", "MoveTo 80 210"}));
  const std::vector<CanvasOp> moves = ColouredOps(CanvasOp::kMoveTo);
  // One move per series, in the order the series' colours first appear.
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0].pen, kRed);
  EXPECT_EQ(moves[1].pen, kBlue);
  // No width was set, so the series line uses the default width of 1.
  EXPECT_EQ(ColouredOps(CanvasOp::kLineTo)[0].pen_width, 1);
  // The red segment shows on the bitmap between its points.
  EXPECT_EQ(out.GetPixel(61, 229), kRed);
}

TEST_F(Lines, TheLinePenHasTheLineWidthAndAnUnreadableColourIsBlack) {
  // Width 3 tells the series lines apart from the one-pixel axes, so the black series can be found
  // at all.
  g.SetLineWidth(3);
  g.AddPoint(0, 0, "#00ff00", "green");
  g.AddPoint(10, 0, "#00ff00", "green");
  // An unreadable colour gives black, so these two points form a black series of their own, drawn
  // after the green one.
  g.AddPoint(0, 100, "not a colour", "black");
  g.AddPoint(10, 100, "not a colour", "black");
  Draw();
  std::vector<CanvasOp> lines;
  for (const CanvasOp& op : Ops(log, CanvasOp::kLineTo)) {
    if (op.pen_width == 3) lines.push_back(op);
  }
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].pen, 0x00FF00);
  EXPECT_EQ(lines[1].pen, clBlack);
  // (10, 100) maps to (50 + 10, 250 - 100) = (60, 150).
  EXPECT_EQ(CallText(lines[1]), "LineTo 60 150");
  EXPECT_EQ(g.Canvas().Pen.Width, 1) << "markers and later passes draw one pixel wide";
}

TEST_F(Lines, SameColourUnderTwoNamesIsOneSeriesWithOneLegendEntry) {
  // The legend is on here so its names can be checked.
  g.SetShowLegend(true);
  g.AddPoint(0, 0, "00FF00", "first");
  g.AddPoint(100, 100, "00FF00", "second");
  Draw();
  // (0, 0) is (50, 250) and (100, 100) is (150, 150): one polyline although the names differ.
  EXPECT_EQ(SeriesCalls(), (std::vector<std::string>{"MoveTo 50 250", "LineTo 150 150"}));
  std::vector<std::string> names;
  for (const CanvasOp& op : Ops(log, CanvasOp::kTextOut)) names.push_back(op.text);
  EXPECT_NE(std::find(names.begin(), names.end(), "first"), names.end());
  // The single legend entry takes its name from the series' first point.
  EXPECT_EQ(std::find(names.begin(), names.end(), "second"), names.end());
}

TEST_F(Lines, AOnePointSeriesIsAMoveAndWithAStyleItsMarker) {
  // (50, 50) maps to the pixel (100, 200).
  g.AddPoint(50, 50, "FF0000", "one");
  Draw();
  // A series of one point still gets its move, though no line follows it.
  EXPECT_EQ(SeriesCalls(), std::vector<std::string>{"MoveTo 100 200"});
  g.SetPointStyle(dgpsSquare);
  // Cleared so only the second drawing's calls are checked.
  log.clear();
  Draw();
  EXPECT_EQ(SeriesCalls(), std::vector<std::string>{"MoveTo 100 200"});
  std::vector<CanvasOp> squares;
  for (const CanvasOp& op : Ops(log, CanvasOp::kRectangle)) {
    if (op.pen == kRed) squares.push_back(op);
  }
  ASSERT_EQ(squares.size(), 1u);
  // With the default size the square reaches 2 pixels each side of (100, 200).
  EXPECT_EQ(CallText(squares[0]), "Rectangle 98 198 102 202");
}

TEST_F(Lines, WithoutLinesOnlyMovesAndCirclesAreDrawn) {
  // With lines off each series is still started with one move: red at (0, 0), blue at (20, 0).
  g.SetShowLine(false);
  g.SetPointStyle(dgpsCircle);
  g.AddPoint(0, 0, "FF0000", "a");
  g.AddPoint(10, 10, "FF0000", "a");
  g.AddPoint(20, 0, "0000FF", "b");
  Draw();
  EXPECT_EQ(SeriesCalls(), (std::vector<std::string>{"MoveTo 50 250", "MoveTo 70 250"}));
  std::vector<std::string> circles;
  for (const CanvasOp& op : ColouredOps(CanvasOp::kEllipse)) circles.push_back(CallText(op));
  // Circles of radius 2 around (50, 250), (60, 240) and (70, 250), red, red, then blue.
  EXPECT_EQ(circles, (std::vector<std::string>{"Ellipse 48 248 52 252", "Ellipse 58 238 62 242",
                                               "Ellipse 68 248 72 252"}));
  EXPECT_EQ(out.GetPixel(60, 240), clWhite) << "circles are outlines";
  // (60, 238) is the top of the middle circle's outline.
  EXPECT_EQ(out.GetPixel(60, 238), kRed);
}

// ---------------------------------------------------------------------------------------------
// Markers

TEST_F(Lines, EveryPointStyleDrawsItsMarkerRoundedAsGiven) {
  // Size 3: 0.577 * 3 = 1.731 and 0.866 * 3 = 2.598.
  const struct {
    // Each case gives a style, the calls its marker makes around the pixel (100, 100) and whether
    // it is filled in the series colour.
    TPointStyle style;
    std::vector<std::string> calls;
    bool filled;
  } cases[] = {
      {dgpsNone, {}, false},
      {dgpsDot, {"Ellipse 97 97 103 103"}, true},
      {dgpsCircle, {"Ellipse 97 97 103 103"}, false},
      {dgpsDCross, {"MoveTo 97 97", "LineTo 104 104", "MoveTo 97 103", "LineTo 104 96"}, false},
      {dgpsVCross, {"MoveTo 100 97", "LineTo 100 104", "MoveTo 97 100", "LineTo 104 100"}, false},
      {dgpsSquare, {"Rectangle 97 97 103 103"}, true},
      {dgpsDiamond, {"Polygon 98 100 100 103 102 100 100 97"}, true},
      {dgpsTriangleU, {"Polygon 97 103 103 103 100 97"}, true},
      {dgpsTriangleD, {"Polygon 97 97 103 97 100 103"}, true},
      {static_cast<TPointStyle>(9), {}, false},
      {static_cast<TPointStyle>(-1), {}, false},
  };
  // Lines off, so the only red calls after the series' move are the marker's.
  g.SetShowLine(false);
  // Size 3 gives the 97..103 extents of the dot, circle and square; the diamond's side corners sit
  // 2 pixels out, 1.731 rounded, and the triangles' base corners 3, 2.598 rounded; crosses end at
  // 104 because LineTo leaves its end pixel out.
  g.SetPointSize(3);
  g.AddPoint(50, 150, "FF0000", "p");  // pixel (100, 100)
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    g.SetPointStyle(c.style);
    // Cleared per case so each style's calls are looked at alone.
    log.clear();
    Draw();
    std::vector<std::string> calls;
    bool after_move = false;
    for (const CanvasOp& op : log) {
      // Axes, plot and other non-red calls are skipped; only the series colour is followed.
      if (op.pen != kRed) continue;
      if (!after_move) {  // the series' own move comes first
        // Collecting starts only once a red MoveTo has been seen.
        after_move = op.kind == CanvasOp::kMoveTo;
        continue;
      }
      calls.push_back(CallText(op));
      // Filled markers draw with a red brush, the others, crosses included, with a clear one.
      EXPECT_EQ(op.brush_clear, !c.filled);
      if (c.filled) {
        EXPECT_EQ(op.brush, kRed);
      }
    }
    // Styles 9 and -1, outside the known ones, expect no calls at all, like dgpsNone.
    EXPECT_EQ(calls, c.calls);
    // The centre pixel is red wherever the marker covers it, and stays white inside a circle and
    // where no marker is drawn.
    EXPECT_EQ(out.GetPixel(100, 100), c.filled || c.style == dgpsDCross || c.style == dgpsVCross
                                          ? kRed
                                          : clWhite);
  }
}

TEST_F(Lines, ACrossOfSizeTwoLeavesOutItsEndPixels) {
  // At the default size the crosses below span 98..103: two pixels out each way, plus the end
  // pixel that LineTo does not paint.
  g.SetPointStyle(dgpsDCross);
  g.AddPoint(50, 150, "FF0000", "p");
  Draw();
  // The series' own move to (100, 100), then the two diagonals.
  EXPECT_EQ(SeriesCalls(), (std::vector<std::string>{"MoveTo 100 100", "MoveTo 98 98",
                                                     "LineTo 103 103", "MoveTo 98 102",
                                                     "LineTo 103 97"}));
  // (102, 102) is painted and (103, 103) is the left-out end; the other diagonal behaves the same.
  EXPECT_EQ(out.GetPixel(102, 102), kRed);
  EXPECT_EQ(out.GetPixel(103, 103), clWhite);
  EXPECT_EQ(out.GetPixel(102, 98), kRed);
  EXPECT_EQ(out.GetPixel(103, 97), clWhite);
}

TEST_F(Lines, MarkersFollowTheLinesInEachSeriesColour) {
  // Size 1 dots, one for each of (50, 250), (60, 250) and (70, 250).
  g.SetPointStyle(dgpsDot);
  g.SetPointSize(1);
  g.AddPoint(0, 0, "FF0000", "a");
  g.AddPoint(10, 0, "FF0000", "a");
  g.AddPoint(20, 0, "0000FF", "b");
  Draw();
  const std::vector<CanvasOp> dots = ColouredOps(CanvasOp::kEllipse);
  ASSERT_EQ(dots.size(), 3u);
  EXPECT_EQ(dots[0].pen, kRed);
  EXPECT_EQ(dots[1].pen, kRed);
  EXPECT_EQ(dots[2].pen, kBlue);
  // Dots are filled in their series' colour.
  EXPECT_EQ(dots[2].brush, kBlue);
  // The lines come first, so the dots lie over them.
  std::size_t last_line = 0, first_dot = log.size();
  for (std::size_t i = 0; i < log.size(); ++i) {
    // last_line ends as the index of the last red LineTo, first_dot as that of the first Ellipse
    // of any colour, log.size() meaning none was found.
    if (log[i].kind == CanvasOp::kLineTo && log[i].pen == kRed) last_line = i;
    if (log[i].kind == CanvasOp::kEllipse && first_dot == log.size()) first_dot = i;
  }
  EXPECT_LT(last_line, first_dot);
}

TEST_F(Lines, APointMarkerPutsBackThePenAndLeavesTheBackgroundBrush) {
  // The marker calls below reuse the canvas of this drawing; the log is cleared after it.
  g.AddPoint(0, 0, "FF0000", "a");
  Draw();
  TCanvas& canvas = g.Canvas();
  canvas.Pen.Color = 0x123456;
  canvas.Brush.SetColor(0x00FF00);
  log.clear();
  // A blue square of size 4 at (20, 20) is a single call, with a blue pen and brush.
  g.DrawPointMarker(20, 20, dgpsSquare, 4, kBlue);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].pen, kBlue);
  EXPECT_EQ(log[0].brush, kBlue);
  // The pen is restored to its colour from before the call, but the brush ends in the background
  // colour rather than 0x00FF00.
  EXPECT_EQ(canvas.Pen.Color, 0x123456);
  EXPECT_EQ(canvas.Brush.Color(), g.BGColor());
  EXPECT_EQ(canvas.Brush.Style(), TBrushStyle::bsSolid);
  // Circles leave the brush colour alone, only its style returns to solid.
  canvas.Brush.SetColor(0x00FF00);
  g.DrawPointMarker(20, 20, dgpsCircle, 4, kBlue);
  EXPECT_EQ(canvas.Brush.Color(), 0x00FF00);
  EXPECT_EQ(canvas.Brush.Style(), TBrushStyle::bsSolid);
}

TEST_F(Lines, HugeMarkersAndFarPointsDrawWithoutHarm) {
  g.SetPointSize(65535);
  g.SetLineWidth(65535);
  // Each marker style is drawn at size 65535 with a 400-wide line through points at plus and minus
  // 1e300, NaN and infinity.
  for (TPointStyle s : {dgpsDot, dgpsDiamond, dgpsTriangleD, dgpsDCross}) {
    TDrawGraph h;
    h.SetPointStyle(s);
    h.SetPointSize(65535);
    h.SetLineWidth(400);
    h.AddPoint(0, 0, "FF0000", "a");
    h.AddPoint(1e300, -1e300, "FF0000", "a");
    h.AddPoint(std::numeric_limits<double>::quiet_NaN(), 5, "FF0000", "a");
    h.AddPoint(std::numeric_limits<double>::infinity(), 5, "00FF00", "b");
    TBitmap bmp;
    // Nothing is checked on the pixels: the drawing must finish and the bitmap keep its default
    // width of 400.
    h.GetGraph(bmp, dgtLine);
    EXPECT_EQ(bmp.Width(), 400);
  }
}

// ---------------------------------------------------------------------------------------------
// Plot rectangle

TEST_F(Lines, ThePlotRectangleGrowsByTheLabelSizeWhereNumbersStandPastANegativePart) {
  // Each case: the negative parts of both axes, whether numbers are shown, and the expected plot
  // rectangle.
  const struct {
    int x_negative, y_negative;
    bool numbers;
    const char* rect;
  } cases[] = {
      {0, 0, true, "Rectangle 50 50 301 251"},
      // 8 pixels further right than OriginX + MaxX with an 8-point font.
      {0, 20, true, "Rectangle 50 70 309 271"},
      {30, 0, true, "Rectangle 20 42 271 251"},
      {30, 20, true, "Rectangle 12 62 279 279"},
      {30, 20, false, "Rectangle 20 70 271 271"},
  };
  // A plot colour of its own tells the plot rectangle's pen and brush apart from the background.
  g.SetPlotAreaColor(0xEEEEEE);
  g.AddPoint(10, 10, "FF0000", "a");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rect);
    g.SetXAxisNegative(static_cast<std::uint16_t>(c.x_negative));
    g.SetYAxisNegative(static_cast<std::uint16_t>(c.y_negative));
    g.SetShowNumbers(c.numbers);
    log.clear();
    Draw();
    const std::vector<CanvasOp> rects = Ops(log, CanvasOp::kRectangle);
    // The first rectangle fills the whole 400 x 300 bitmap; the second is the plot area.
    ASSERT_GE(rects.size(), 2u);
    EXPECT_EQ(CallText(rects[0]), "Rectangle 0 0 400 300");
    // Rectangle leaves its right and bottom edges out, so OriginX + MaxX = 300 appears as 301 and
    // OriginY = 250 as 251; the last two cases differ only in the numbers, and with them each edge
    // lies 8 pixels further out: 12 against 20, 62 against 70, 279 against 271.
    EXPECT_EQ(CallText(rects[1]), c.rect);
    EXPECT_EQ(rects[1].pen, 0xEEEEEE);
    EXPECT_EQ(rects[1].brush, 0xEEEEEE);
  }
}

TEST_F(Lines, ThePlotBorderIsTheSameRectangleOutlinedInTheGraphPen) {
  // The border is picked out below as the rectangle with the graph pen and a clear brush.
  g.SetShowPlotBorder(true);
  g.SetGraphPen(0x0000AA);
  g.AddPoint(10, 10, "FF0000", "a");
  Draw();
  std::vector<CanvasOp> borders;
  for (const CanvasOp& op : Ops(log, CanvasOp::kRectangle)) {
    if (op.pen == 0x0000AA && op.brush_clear) borders.push_back(op);
  }
  ASSERT_EQ(borders.size(), 1u);
  // The same corners as the plot area fill in the default case.
  EXPECT_EQ(CallText(borders[0]), "Rectangle 50 50 301 251");
  // Column 300 is the border's right edge, since 301 is left out; the column inside it stays
  // white.
  EXPECT_EQ(out.GetPixel(300, 100), 0x0000AA);
  EXPECT_EQ(out.GetPixel(299, 100), clWhite);
}

// ---------------------------------------------------------------------------------------------
// Scale: read-back values, settings put back, GraphX and GraphY

TEST_F(Lines, ReadBackValuesHoldTheCalibratedScaleAndTheSettingsComeBack) {
  // Zero tops and grads leave the scale to the engine, which picks it from the data.
  g.SetXTop(0);
  g.SetXGrad(0);
  g.SetYTop(0);
  g.SetYGrad(0);
  g.AddPoint(0, 0, "FF0000", "a");
  g.AddPoint(1234, 87, "FF0000", "a");
  Draw();
  // Data reaching 1234 and 87 gives tops of 2000 and 90.
  EXPECT_EQ(g.ReadXTop(), 2000);
  EXPECT_EQ(g.ReadYTop(), 90);
  EXPECT_GT(g.ReadXGrad(), 0);
  EXPECT_GT(g.ReadYGrad(), 0);
  // After drawing, the pixels-per-unit values equal the XLinePXValue and YLinePXValue read-backs.
  EXPECT_EQ(g.XPixelsPerUnit(), g.XLinePXValue());
  EXPECT_EQ(g.YPixelsPerUnit(), g.YLinePXValue());
  EXPECT_DOUBLE_EQ(g.XPixelsPerUnit(), 250.0 / 2000);
  EXPECT_DOUBLE_EQ(g.YPixelsPerUnit(), 200.0 / 90);
  // The zeros written are kept; only the read-back values hold the chosen scale.
  EXPECT_EQ(g.XTop(), 0);
  EXPECT_EQ(g.XGrad(), 0);
  EXPECT_EQ(g.YTop(), 0);
  EXPECT_EQ(g.YGrad(), 0);
  // The last point: 1234 * 0.125 = 154.25 and 87 * 200 / 90 = 193.33.
  EXPECT_EQ(SeriesCalls(), (std::vector<std::string>{"MoveTo 50 250", "LineTo 204 57"}));
}

TEST_F(Lines, SetScalesAreKeptAndReadBack) {
  // The point lies inside the fixed scale, which is used and read back as written.
  g.AddPoint(5, 5, "FF0000", "a");
  Draw();
  EXPECT_EQ(g.ReadXTop(), 250);
  EXPECT_EQ(g.ReadXGrad(), 50);
  EXPECT_EQ(g.ReadYTop(), 200);
  EXPECT_EQ(g.ReadYGrad(), 50);
  EXPECT_EQ(g.XTop(), 250);
  EXPECT_EQ(g.YGrad(), 50);
}

TEST_F(Lines, GraphXAndGraphYInvertThePointMappingAfterALineGraph) {
  g.SetXTop(400);  // 250 pixels over 500 units from the offset
  g.SetYTop(60);   // 200 pixels over 50 units
  g.SetXOffset(-100);
  g.SetYOffset(10);
  g.SetXGrad(100);
  g.SetYGrad(10);
  g.AddPoint(100, 30, "FF0000", "a");
  Draw();
  // (100 + 100) * 0.5 = 100 right of the origin, (30 - 10) * 4 = 80 above it.
  EXPECT_EQ(SeriesCalls(), std::vector<std::string>{"MoveTo 150 170"});
  // Pixels map back to data: (150 - 50) / 0.5 - 100 = 100 and (250 - 170) / 4 + 10 = 30.
  EXPECT_DOUBLE_EQ(g.GraphX(150), 100);
  EXPECT_DOUBLE_EQ(g.GraphY(170), 30);
  // The origin pixels, column 50 and row 250, give back the offsets.
  EXPECT_DOUBLE_EQ(g.GraphX(50), -100);
  EXPECT_DOUBLE_EQ(g.GraphY(250), 10);
  // A pie drawn afterwards leaves that scale in place.
  g.AddData("x", 1, "FF0000");
  g.GetGraph(out, dgtPie);
  EXPECT_DOUBLE_EQ(g.GraphX(150), 100);
  EXPECT_DOUBLE_EQ(g.XPixelsPerUnit(), 0.5);
}

TEST_F(Lines, PointsMapRoundingHalvesToEvenAndAreNotClipped) {
  g.AddPoint(0.5, 0.5, "FF0000", "a");    // 50.5 -> 50 and 249.5 -> 250
  g.AddPoint(1.5, 1.5, "FF0000", "a");    // 51.5 -> 52 and 248.5 -> 248
  g.AddPoint(-300, 1000, "FF0000", "a");  // far outside the plot and the bitmap
  Draw();
  // (-300, 1000) maps to 50 - 300 = -250 and 250 - 1000 = -750, handed to LineTo unclipped.
  EXPECT_EQ(SeriesCalls(), (std::vector<std::string>{"MoveTo 50 250", "LineTo 52 248",
                                                     "LineTo -250 -750"}));
}

// ---------------------------------------------------------------------------------------------
// Legend

class LineLegend : public Lines {
 protected:
  // Turns the legend back on after the base fixture switched it off.
  LineLegend() { g.SetShowLegend(true); }
  // The legend's names, in the order written.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    // Only texts beginning with S count, so every legend name in these tests starts with S, and
    // empty names never show here.
    for (const CanvasOp& op : Ops(log, CanvasOp::kTextOut)) {
      if (!op.text.empty() && op.text[0] == 'S') {  // axis numbers are digits
        names.push_back(op.text);
      }
    }
    return names;
  }
  // The legend's colour squares, in order.
  std::vector<TColor> Squares() const {
    std::vector<TColor> colours;
    const std::vector<CanvasOp> rects = Ops(log, CanvasOp::kRectangle);
    for (const CanvasOp& op : rects) {
      // A rectangle counts as a legend square when both sides equal Square(); the expected squares
      // below are 8 pixels across, 325 to 333.
      if (op.args[2] - op.args[0] == g.Square() && op.args[3] - op.args[1] == g.Square()) {
        colours.push_back(op.brush);
      }
    }
    return colours;
  }
};

TEST_F(LineLegend, OneEntryPerSeriesNamedAfterItsFirstPointAtTheDataLegendPlaces) {
  // This point joins the red series, which keeps the name S1 of its first point, so S1 later never
  // shows.
  g.AddPoint(0, 0, "FF0000", "S1");
  g.AddPoint(1, 1, "0000FF", "S2");
  g.AddPoint(2, 2, "FF0000", "S1 later");
  Draw();
  EXPECT_EQ(Names(), (std::vector<std::string>{"S1", "S2"}));
  // Entries follow the order in which the series' colours first appear.
  EXPECT_EQ(Squares(), (std::vector<TColor>{kRed, kBlue}));
  // Default legend geometry with an 11-pixel font: squares at y 16 and 32, names at x 338.
  std::vector<std::string> squares;
  for (const CanvasOp& op : Ops(log, CanvasOp::kRectangle)) {
    // Among the rectangles, only the legend squares are filled red or blue.
    if (op.brush == kRed || op.brush == kBlue) squares.push_back(CallText(op));
  }
  EXPECT_EQ(squares, (std::vector<std::string>{"Rectangle 325 16 333 24",
                                               "Rectangle 325 32 333 40"}));
  for (const CanvasOp& op : Ops(log, CanvasOp::kTextOut)) {
    if (op.text == "S1") {
      // The name stands at x 338, 5 pixels right of the square's edge at 333, and at y 14, 2 above
      // the square's top at 16.
      EXPECT_EQ(CallText(op), "TextOut 338 14 S1");
    }
  }
}

TEST_F(LineLegend, HiddenEmptyNamesTakeTheFirstNamedPointAndInvertChangesNothing) {
  g.SetLegendHideEmptyNames(true);
  g.SetLegendInvert(true);
  // Red's first point is unnamed, so with empty names hidden the entry takes S red from its second
  // point.
  g.AddPoint(0, 0, "FF0000", "");
  g.AddPoint(1, 1, "FF0000", "S red");
  g.AddPoint(2, 2, "00FF00", "");  // no name anywhere: no entry
  g.AddPoint(3, 3, "0000FF", "S blue");
  Draw();
  // Green has no named point and gets no entry; LegendInvert leaves the order as it was.
  EXPECT_EQ(Names(), (std::vector<std::string>{"S red", "S blue"}));
  EXPECT_EQ(Squares(), (std::vector<TColor>{kRed, kBlue}));

  // With empty names shown again green gets a square, though its empty name fails the S test in
  // Names.
  g.SetLegendHideEmptyNames(false);
  log.clear();
  Draw();
  EXPECT_EQ(Squares(), (std::vector<TColor>{kRed, 0x00FF00, kBlue}));
}

TEST_F(LineLegend, ACustomLegendReplacesTheSeries) {
  // With the custom legend on, only the entries added by AddCustomLegend are listed, not the
  // series.
  g.SetCustomLegend(true);
  g.AddCustomLegend("S custom", "123456");
  g.AddPoint(0, 0, "FF0000", "S1");
  Draw();
  EXPECT_EQ(Names(), std::vector<std::string>{"S custom"});
  // The square takes the custom colour text read through SetColour.
  EXPECT_EQ(Squares(), std::vector<TColor>{SetColour("123456", 0)});
}

TEST_F(LineLegend, NoLegendWhenSwitchedOff) {
  // Switched off again after the LineLegend constructor turned it on.
  g.SetShowLegend(false);
  g.AddPoint(0, 0, "FF0000", "S1");
  Draw();
  EXPECT_TRUE(Names().empty());
}

// ---------------------------------------------------------------------------------------------
// Dense data: column runs are merged, the pixels are those of the plain polyline

// Draws every segment one by one with the engine's scale onto a copy of a drawing made without
// lines, which is what the line pass would give drawing straightforwardly.
TBitmap PlainPolylines(TDrawGraph& g) {
  // Lines off, so the plain bitmap holds everything but the line pass.
  g.SetShowLine(false);
  TBitmap plain;
  g.GetGraph(plain, dgtLine);
  // Lines go back on, so later drawings of g include them.
  g.SetShowLine(true);
  // A canvas of its own on the copy, with the engine's line width.
  TCanvas canvas(plain);
  canvas.Pen.Width = g.LineWidth();
  // Each colour group is drawn as one polyline, point by point, at the engine's own pixel mapping.
  for (const TPointList::Series& s : g.LinePoints().Groups()) {
    canvas.Pen.Color = SetColour(s.Colour, 0);
    bool first = true;
    for (const TLinePoint& p : s.Points) {
      const int x = g.LinePixelX(p.X);
      const int y = g.LinePixelY(p.Y);
      if (first) {
        canvas.MoveTo(x, y);
      } else {
        canvas.LineTo(x, y);
      }
      first = false;
    }
  }
  return plain;
}

TEST(LinesDense, MergedColumnRunsGiveThePixelsOfThePlainPolyline) {
  // Each width draws its own three series from a generator seeded per width, so the data is the
  // same on every run.
  for (int width : {1, 2, 3, 6}) {
    SCOPED_TRACE(width);
    TDrawGraph g;
    g.SetShowLegend(false);
    g.SetLineWidth(static_cast<std::uint16_t>(width));
    std::mt19937 rng(7u + static_cast<unsigned>(width));
    std::uniform_real_distribution<double> jump(-60, 60);
    const char* colours[] = {"FF0000", "0000FF", "00A000"};
    for (int s = 0; s < 3; ++s) {
      double y = 50 + 40 * s;
      for (int i = 0; i < 3000; ++i) {
        // Many points per column, some repeated, big and small jumps, a few far off the plot.
        const int r = static_cast<int>(rng() % 20);
        if (r == 0) {
          y += 5 * jump(rng);
        } else if (r >= 3) {
          y += jump(rng) / 8;  // otherwise the point repeats
        }
        // The first 2900 points step x by 1/15, so many share a pixel column; the last 100 step 3
        // units, from 200 up to 497.
        const double x = i < 2900 ? i / 15.0 : 200 + (i - 2900) * 3.0;
        g.AddPoint(x, y, colours[s], "s");
      }
    }
    TBitmap merged;
    g.GetGraph(merged, dgtLine);
    // plain is drawn from the same engine, so both pictures share the scale and the series.
    const TBitmap plain = PlainPolylines(g);
    ASSERT_EQ(merged.Width(), plain.Width());
    int differing = 0;
    for (int y = 0; y < plain.Height(); ++y) {
      for (int x = 0; x < plain.Width(); ++x) {
        if (merged.GetPixel(x, y) != plain.GetPixel(x, y)) ++differing;
      }
    }
    // Every pixel of the merged drawing must equal the plain one.
    EXPECT_EQ(differing, 0);
  }
}

TEST(LinesDense, MarkersDrawnOncePerPixelGiveThePixelsOfOnePerPoint) {
  for (TPointStyle style : {dgpsCircle, dgpsDot, dgpsDiamond, dgpsDCross}) {
    SCOPED_TRACE(static_cast<int>(style));
    TDrawGraph g;
    g.SetShowLegend(false);
    g.SetPointSize(3);
    std::mt19937 rng(11);
    const char* colours[] = {"FF0000", "0000FF"};
    for (int s = 0; s < 2; ++s) {
      for (int i = 0; i < 4000; ++i) {
        // Crowded pixels, revisited out of order, and some points beyond the bitmap.
        const double x = (i % 500) / 2.0 + (i % 97 == 0 ? 1000 : 0);
        // y is 100 for the red series and 110 for the blue, plus 0 to 8.
        g.AddPoint(x, 100 + s * 10 + static_cast<double>(rng() % 9), colours[s], "s");
      }
    }
    g.SetPointStyle(style);
    TBitmap merged;
    g.GetGraph(merged, dgtLine);
    // Every marker, one per point, over the same drawing without markers.
    g.SetPointStyle(dgpsNone);
    TBitmap plain;
    g.GetGraph(plain, dgtLine);
    // A one-pixel pen, as the engine's markers use.
    g.Canvas().Pen.Width = 1;
    for (const TPointList::Series& s : g.LinePoints().Groups()) {
      const TColor colour = SetColour(s.Colour, 0);
      for (const TLinePoint& p : s.Points) {
        g.Canvas().Pen.Color = colour;
        g.DrawPointMarker(g.LinePixelX(p.X), g.LinePixelY(p.Y), style, 3, colour);
      }
    }
    int differing = 0;
    for (int y = 0; y < merged.Height(); ++y) {
      for (int x = 0; x < merged.Width(); ++x) {
        // Compared with g.Bitmap(), which now holds the plain drawing with one marker per point.
        if (merged.GetPixel(x, y) != g.Bitmap().GetPixel(x, y)) ++differing;
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

TEST(LinesDense, AColumnRunIsDrawnAsOneSpanAndTheSeriesGoesOnFromItsLastPoint) {
  // A fresh engine with the fixture's one-pixel-per-unit scale, since this test does not use the
  // fixture.
  TDrawGraph g;
  CanvasLog log;
  g.SetCanvasLog(&log);
  g.SetShowLegend(false);
  g.SetXTop(250);
  g.SetXGrad(50);
  g.SetYTop(200);
  g.SetYGrad(50);
  // Column 60: down to 230, up to 210, a repeat, back to 220; then on to column 70.
  for (double y : {20.0, 40.0, 30.0, 30.0}) g.AddPoint(10, y, "FF0000", "a");
  // (20, 0) maps to (70, 250).
  g.AddPoint(20, 0, "FF0000", "a");
  TBitmap out;
  g.GetGraph(out, dgtLine);
  std::vector<std::string> calls;
  for (const CanvasOp& op : log) {
    if ((op.kind == CanvasOp::kMoveTo || op.kind == CanvasOp::kLineTo) && op.pen == kRed) {
      calls.push_back(CallText(op));
    }
  }
  // Rows covered: 230 up to 211 (end left out), then 210 down to 219: the span 210..230.
  EXPECT_EQ(calls, (std::vector<std::string>{"MoveTo 60 230", "MoveTo 60 210", "LineTo 60 231",
                                             "MoveTo 60 220", "LineTo 70 250"}));
}

}  // namespace
}  // namespace pv
