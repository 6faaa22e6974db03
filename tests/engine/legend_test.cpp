// The data legend through a recording canvas: its entries (items, inversion, hidden names, the
// trend line, line series, the custom legend), its two layouts and nine anchors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/drawgraph.h"
#include "engine/recording_canvas.h"

namespace pv {
namespace {

using testing_support::Calls;
using testing_support::Ops;

// Turns a coordinate into the text form used in the expected call lists.
std::string N(int v) { return std::to_string(v); }

// Runs the legend pass alone on a prepared 400 x 300 bitmap, recording only its calls.
class Legend : public ::testing::Test {
 protected:
  // The bitmap is prepared and set up before the log is attached, so only DrawDataLegend's calls
  // are recorded; the log is detached before returning because it is a local whose address the
  // graph would otherwise keep.
  CanvasLog Draw(TGraphType type = dgtPie) {
    g.PrepareBitmap(type);
    g.SetUpBitmap();
    CanvasLog log;
    g.SetCanvasLog(&log);
    g.DrawDataLegend(type);
    g.SetCanvasLog(nullptr);
    return log;
  }
  // Measures text with the legend's font on a separate canvas, so expected coordinates follow the
  // platform's font metrics instead of fixed widths.
  int Width(const std::string& text) {
    TBitmap bitmap;
    TCanvas canvas(bitmap);
    canvas.Font = *g.LegendFont();
    return canvas.TextWidth(text);
  }
  // The entries as drawn: each name with its square's fill colour.
  static std::vector<std::pair<std::string, TColor>> Entries(const CanvasLog& log) {
    std::vector<std::pair<std::string, TColor>> out;
    const std::vector<CanvasOp> squares = Ops(log, CanvasOp::kRectangle);
    const std::vector<CanvasOp> names = Ops(log, CanvasOp::kTextOut);
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Squares start at index 1 because the first Rectangle is the legend box; at() throws if a
      // drawn name has no square after it.
      out.emplace_back(names[i].text, squares.at(i + 1).brush);
    }
    return out;
  }

  // Default settings as the tests show them: square 8, padding 5, legend placed at (320, 10) on
  // the 400 x 300 bitmap.
  TDrawGraph g;
};

using EntryList = std::vector<std::pair<std::string, TColor>>;

TEST_F(Legend, DefaultVerticalGeometry) {
  // Texts give red first, so "FF0000" fills its square with 0x0000FF, as the brush checks below
  // show.
  g.AddData("North", 1, "FF0000");
  g.AddData("South", 2, "00FF00");
  g.AddData("Everywhere else", 3, "0000FF");
  const CanvasLog log = Draw();
  // base = 11 (the font is taller than the square), row 16; first row line y = Round(10.5) + 10
  // = 20, squares from y - 4, names from y - Round(5.5) = y - 6.
  const int right = 343 + Width("Everywhere else");
  EXPECT_EQ(Calls(log), (std::vector<std::string>{
                            "Rectangle 320 10 " + N(right) + " 63",
                            "Rectangle 325 16 333 24",
                            "TextOut 338 14 North",
                            "Rectangle 325 32 333 40",
                            "TextOut 338 30 South",
                            "Rectangle 325 48 333 56",
                            "TextOut 338 46 Everywhere else",
                        }));
  const std::vector<CanvasOp> ops = Ops(log, CanvasOp::kRectangle);
  EXPECT_EQ(ops[0].brush, clWhite);  // LegendBGColor
  EXPECT_EQ(ops[0].pen, clBlack);    // the legend font's colour
  EXPECT_EQ(ops[1].brush, 0x0000FF);
  EXPECT_EQ(ops[2].brush, 0x00FF00);
  EXPECT_EQ(ops[3].brush, 0xFF0000);
  // Names are drawn left and top aligned on an opaque background of the box's colour.
  for (const CanvasOp& name : Ops(log, CanvasOp::kTextOut)) {
    EXPECT_EQ(name.brush, clWhite);
    EXPECT_FALSE(name.brush_clear);
    EXPECT_EQ(name.align, taLeft | taTop);
  }
}

TEST_F(Legend, ASquareTallerThanTheFontSetsTheRows) {
  g.SetSquare(20);
  g.SetPadding(4);
  g.AddData("a", 1, "FF0000");
  g.AddData("b", 1, "00FF00");
  // Box right is three paddings and the square past the text, 12 + 20, and height is two 24-pixel
  // rows plus a padding, 10 + 48 + 4 = 62.
  const CanvasLog log = Draw();
  // base 20, row 24; y = Round(14) + 10 = 24; s = 10; t = 6.
  EXPECT_EQ(Calls(log), (std::vector<std::string>{
                            "Rectangle 320 10 " + N(320 + Width("a") + 12 + 20) + " 62",
                            "Rectangle 324 14 344 34",
                            "TextOut 348 18 a",
                            "Rectangle 324 38 344 58",
                            "TextOut 348 42 b",
                        }));
}

TEST_F(Legend, HorizontalLayoutPutsEntriesSideBySide) {
  g.SetLegendVertical(false);
  g.SetLegendX(10);
  g.SetLegendY(200);
  g.AddData("Alpha", 1, "FF0000");
  g.AddData("Be", 1, "00FF00");
  const CanvasLog log = Draw();
  // The second square starts after the first entry, 15 + 8 + 5 + wa + 5 = 33 + wa, and its name 13
  // further at 46 + wa.
  const int wa = Width("Alpha");
  const int wb = Width("Be");
  // W = the widths + 5 paddings + 2 squares, H = row 16 + 5 = 21; names at y = Round(10.5) +
  // 200 = 210 less t = 6; squares at q = (21 - 8) div 2 + 200 = 206.
  EXPECT_EQ(Calls(log), (std::vector<std::string>{
                            "Rectangle 10 200 " + N(10 + wa + wb + 25 + 16) + " 221",
                            "Rectangle 15 206 23 214",
                            "TextOut 28 204 Alpha",
                            "Rectangle " + N(33 + wa) + " 206 " + N(41 + wa) + " 214",
                            "TextOut " + N(46 + wa) + " 204 Be",
                        }));
}

// Box of one entry "x" at the default place: W = w + 23, H = 21 (vertical).
TEST_F(Legend, TheNineAnchorsShiftTheWholeLegend) {
  g.AddData("x", 1, "FF0000");
  const int w = Width("x") + 23;
  const int h = 21;
  // Each anchor moves the legend left by none, half or all of its width and up by none, half or
  // all of its height, halves rounded down, with baseline anchors taking the half; an unknown
  // value such as 42 keeps the top-left place.
  const struct {
    TTextAlign align;
    int dx, dy;
  } cases[] = {
      {dgtaTopLeft, 0, 0},           {dgtaTopCentre, w / 2, 0},
      {dgtaTopRight, w, 0},          {dgtaBaselineLeft, 0, h / 2},
      {dgtaBaselineCentre, w / 2, h / 2}, {dgtaBaselineRight, w, h / 2},
      {dgtaBottomLeft, 0, h},        {dgtaBottomCentre, w / 2, h},
      {dgtaBottomRight, w, h},       {static_cast<TTextAlign>(42), 0, 0},
  };
  for (const auto& c : cases) {
    g.SetLegendAlign(c.align);
    const CanvasLog log = Draw();
    EXPECT_EQ(Calls(log), (std::vector<std::string>{
                              "Rectangle " + N(320 - c.dx) + " " + N(10 - c.dy) + " " +
                                  N(320 + w - c.dx) + " " + N(10 + h - c.dy),
                              "Rectangle " + N(325 - c.dx) + " " + N(16 - c.dy) + " " +
                                  N(333 - c.dx) + " " + N(24 - c.dy),
                              "TextOut " + N(338 - c.dx) + " " + N(14 - c.dy) + " x",
                          }))
        << "align " << c.align;
  }
}

TEST_F(Legend, InvertedAndHiddenEmptyNames) {
  g.AddData("A", 1, "FF0000");
  g.AddData("", 1, "00FF00");
  g.AddData("C", 1, "0000FF");
  // Inverting reverses the order and hiding drops the unnamed entry; each colour stays with its
  // name under both settings.
  const struct {
    bool invert, hide;
    EntryList entries;
  } cases[] = {
      {false, false, {{"A", 0x0000FF}, {"", 0x00FF00}, {"C", 0xFF0000}}},
      {true, false, {{"C", 0xFF0000}, {"", 0x00FF00}, {"A", 0x0000FF}}},
      {false, true, {{"A", 0x0000FF}, {"C", 0xFF0000}}},
      {true, true, {{"C", 0xFF0000}, {"A", 0x0000FF}}},
  };
  for (const auto& c : cases) {
    g.SetLegendInvert(c.invert);
    g.SetLegendHideEmptyNames(c.hide);
    EXPECT_EQ(Entries(Draw()), c.entries) << "invert " << c.invert << " hide " << c.hide;
  }
}

TEST_F(Legend, BarChartsAddTheTrendLineAndOneEntryPerLineSeries) {
  g.AddData("bar", 1, "FF0000");
  g.SetShowTrendLine(true);
  g.SetTrendLineName("Trend");
  g.SetTrendLineColor(0x00FF00);
  g.SetShowLinesWithBars(true);
  g.AddPoint(1, 1, "FF00FF", "S1");
  g.AddPoint(2, 1, "00FFFF", "S2");
  g.AddPoint(3, 1, "FF00FF", "S1 again");  // joins the first series
  // With lines shown beside bars, each series appears once under its first point's name, so "S1
  // again" adds nothing; the trend entry sits between the bars and the series.
  const EntryList bars = {
      {"bar", 0x0000FF}, {"Trend", 0x00FF00}, {"S1", 0xFF00FF}, {"S2", 0xFFFF00}};
  EXPECT_EQ(Entries(Draw(dgtVBar)), bars);
  EXPECT_EQ(Entries(Draw(dgtHBar)), bars);
  EXPECT_EQ(Entries(Draw(dgtPie)), (EntryList{{"bar", 0x0000FF}})) << "a pie has neither";

  // With the trend name emptied and line series switched off together, only the bar entry remains.
  g.SetTrendLineName("");
  g.SetShowLinesWithBars(false);
  EXPECT_EQ(Entries(Draw(dgtVBar)), (EntryList{{"bar", 0x0000FF}}));
}

TEST_F(Legend, AHiddenEmptyNameLetsASeriesTakeItsFirstNamedPoint) {
  g.AddData("bar", 1, "FF0000");
  g.SetShowLinesWithBars(true);
  g.AddPoint(1, 1, "FF00FF", "");
  g.AddPoint(2, 1, "FF00FF", "late name");
  g.AddPoint(3, 1, "FF00FF", "third");
  g.AddPoint(1, 1, "00FFFF", "");  // a series without any name
  // Without hiding, a series whose first point is unnamed shows an empty name; with hiding it
  // takes its first named point, "late name" not "third", and a series with no name at all
  // disappears.
  EXPECT_EQ(Entries(Draw(dgtVBar)),
            (EntryList{{"bar", 0x0000FF}, {"", 0xFF00FF}, {"", 0xFFFF00}}));
  g.SetLegendHideEmptyNames(true);
  EXPECT_EQ(Entries(Draw(dgtVBar)), (EntryList{{"bar", 0x0000FF}, {"late name", 0xFF00FF}}));
}

TEST_F(Legend, ACustomLegendReplacesEverything) {
  g.AddData("bar", 1, "FF0000");
  g.SetShowTrendLine(true);
  g.SetTrendLineName("Trend");
  g.SetShowLinesWithBars(true);
  g.AddPoint(1, 1, "FF00FF", "S1");
  g.SetLegendInvert(true);
  g.SetLegendHideEmptyNames(true);
  g.AddCustomLegend("first", "123456");
  g.AddCustomLegend("", "#ABCDEF");
  g.SetCustomLegend(true);
  // Custom entries stand alone and keep their order and empty name despite the invert and hide
  // settings; their colours parse as SetColour does, so "123456" gives 0x563412.
  EXPECT_EQ(Entries(Draw(dgtVBar)), (EntryList{{"first", 0x563412}, {"", 0xEFCDAB}}));
}

TEST_F(Legend, WithoutTheBoxOutlineTheBoxKeepsItsSizeAndFill) {
  g.SetShowLegendBox(false);
  g.SetLegendBGColor(0x00FFFF);
  g.LegendFont()->Color = 0x800000;
  g.AddData("x", 1, "FF0000");
  const CanvasLog log = Draw();
  // Without the outline the box pen takes the background colour, so the box keeps its 10 + 21 = 31
  // bottom while its edge no longer shows.
  const std::vector<CanvasOp> rects = Ops(log, CanvasOp::kRectangle);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(testing_support::CallText(rects[0]),
            "Rectangle 320 10 " + N(343 + Width("x")) + " 31");
  EXPECT_EQ(rects[0].pen, 0x00FFFF);
  EXPECT_EQ(rects[0].brush, 0x00FFFF);
  EXPECT_EQ(rects[1].pen, 0x800000) << "squares keep their outline";
  const std::vector<CanvasOp> names = Ops(log, CanvasOp::kTextOut);
  EXPECT_EQ(names[0].font_color, 0x800000);
  EXPECT_EQ(names[0].brush, 0x00FFFF);
}

TEST_F(Legend, ALegendWithoutEntriesStillDrawsItsBox) {
  g.AddData("", 1, "FF0000");
  g.SetLegendHideEmptyNames(true);
  // With no entries the box is still drawn, 23 by 5 when vertical and 5 by 18 when horizontal, and
  // an empty custom legend draws the same box.
  EXPECT_EQ(Calls(Draw()), std::vector<std::string>{"Rectangle 320 10 343 15"});
  g.SetLegendVertical(false);
  EXPECT_EQ(Calls(Draw()), std::vector<std::string>{"Rectangle 320 10 325 28"});
  g.SetCustomLegend(true);  // no custom entries either
  EXPECT_EQ(Calls(Draw()), std::vector<std::string>{"Rectangle 320 10 325 28"});
}

TEST_F(Legend, ShowLegendOffDrawsNothing) {
  g.AddData("x", 1, "FF0000");
  g.SetShowLegend(false);
  // Turning the legend off records nothing at all, not even the box.
  EXPECT_TRUE(Draw().empty());
}

TEST_F(Legend, ManyEntriesAtLargeSettingsDrawWithoutOverflow) {
  // Rows of a 65535 square plus 65535 padding, times 40000 entries, reach about 5.2 billion
  // pixels, beyond the 32-bit int range; every name must still be drawn once.
  g.SetSquare(65535);
  g.SetPadding(65535);
  g.SetLegendY(65535);
  g.SetLegendAlign(dgtaBottomRight);
  for (int i = 0; i < 40000; ++i) g.AddData("n", 1, "FF0000");
  const CanvasLog log = Draw();
  EXPECT_EQ(Ops(log, CanvasOp::kTextOut).size(), 40000u);
}

}  // namespace
}  // namespace pv
