// The pie pass through a recording canvas: slices, rim points (halves to even), the two-piece
// slice and its seam, labels and their lift. Pixels are checked only for the seam and the disc.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/drawgraph.h"
#include "engine/recording_canvas.h"

namespace pv {
namespace {

using testing_support::Calls;
using testing_support::Ops;

constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;

int TextWidth(const TFont& font, const std::string& text) {
  TBitmap bitmap;
  TCanvas canvas(bitmap);
  canvas.Font = font;
  return canvas.TextWidth(text);
}

class Pie : public ::testing::Test {
 protected:
  Pie() {
    g.SetShowLegend(false);
    g.SetCanvasLog(&log);
  }
  void Draw() { g.GetGraph(out, dgtPie); }
  int LabelWidth(const std::string& text) const { return TextWidth(*g.LabelFont(), text); }
  std::vector<std::string> Slices() const { return Calls(log, {CanvasOp::kPie}); }
  std::vector<std::string> Texts() const { return Calls(log, {CanvasOp::kTextOut}); }

  TDrawGraph g;
  CanvasLog log;
  TBitmap out;
};

// Defaults: centre (175, 150), diameter 200 made 201, so k = 100 and r = 100.5; the box is
// (76, 51)-(275, 250). Rim points at half pixels round to even: 250.5 -> 250, 49.5 -> 50.
TEST_F(Pie, TwoEqualItemsSplitIntoRightAndLeftHalvesWithLabelsOnTheirSides) {
  g.AddData("Right", 1, "FF0000");
  g.AddData("Left", 1, "0000FF");
  Draw();
  EXPECT_EQ(g.PieDia(), 201) << "the setting keeps the odd diameter";
  EXPECT_EQ(Calls(log, {CanvasOp::kEllipse}), std::vector<std::string>{"Ellipse 76 51 275 250"});
  EXPECT_EQ(Slices(), (std::vector<std::string>{"Pie 76 51 275 250 175 250 175 50",
                                                "Pie 76 51 275 250 175 50 175 250"}));
  // Right label at Round(175 + 110.5) = 286, left at Round(175 - 110.5) = 64 minus its width;
  // ly = 150 - lift 1; names 12 pixels above ly, numbers 1 below.
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         "TextOut 286 137 Right",
                         "TextOut 286 150 1",
                         "TextOut " + std::to_string(64 - LabelWidth("Left")) + " 137 Left",
                         "TextOut " + std::to_string(64 - LabelWidth("1")) + " 150 1",
                     }));
  // The first slice runs counter-clockwise from the bottom, over the right, to the top.
  EXPECT_EQ(out.GetPixel(225, 150), kRed);
  EXPECT_EQ(out.GetPixel(125, 150), kBlue);
}

TEST_F(Pie, TheOutlineDiscIsDrawnInThePenColourFirst) {
  g.SetGraphPen(0x123456);
  g.AddData("a", 1, "FF0000");
  g.AddData("b", 3, "00FF00");
  Draw();
  const std::vector<CanvasOp> discs = Ops(log, CanvasOp::kEllipse);
  ASSERT_EQ(discs.size(), 1u);
  EXPECT_EQ(discs[0].brush, 0x123456);
  EXPECT_EQ(discs[0].pen, 0x123456);
  for (const CanvasOp& slice : Ops(log, CanvasOp::kPie)) EXPECT_EQ(slice.pen, 0x123456);
}

TEST_F(Pie, OneItemIsAWholeDiscWithoutSeamLabelledAtTheTop) {
  g.AddData("All", 42, "FF8000");
  Draw();
  // Two pieces (the second ends where the first began), then the disc over them.
  EXPECT_EQ(Calls(log, {CanvasOp::kEllipse, CanvasOp::kPie}),
            (std::vector<std::string>{"Ellipse 76 51 275 250",
                                      "Pie 76 51 275 250 175 250 79 179",
                                      "Pie 76 51 275 250 79 179 175 250",
                                      "Ellipse 76 51 275 250"}));
  EXPECT_EQ(Ops(log, CanvasOp::kEllipse).back().brush, 0x0080FF);
  // Every pixel well inside the rim has the item's colour: no radius, no seam.
  const TColor item = 0x0080FF;
  int wrong = 0;
  for (int y = 55; y < 250; ++y) {
    for (int x = 80; x < 275; ++x) {
      const double dx = x - 175, dy = y - 150;
      if (dx * dx + dy * dy < 97.0 * 97.0 && out.GetPixel(x, y) != item) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  // The mid-angle is pi, straight up, which counts as the left half: right-aligned at x 175.
  // ly = Round(150 - 120.5) - 1 = 29.
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         "TextOut " + std::to_string(175 - LabelWidth("All")) + " 17 All",
                         "TextOut " + std::to_string(175 - LabelWidth("42")) + " 30 42",
                     }));
}

TEST_F(Pie, ALargeSliceDrawnInTwoPiecesHasItsSeamRepaired) {
  g.AddData("Big", 97, "FF0000");
  g.AddData("a", 2, "FF0000");
  g.AddData("b", 1, "00AA00");
  Draw();
  const std::vector<std::string> slices = Slices();
  ASSERT_EQ(slices.size(), 4u) << "the big slice in two pieces, then one each";
  // The seam runs from the centre to M = P(5.0): (Round(175 + sin 5 * 100.5), Round(150 +
  // cos 5 * 100.5)) = (79, 179). Every pixel on it away from the centre and rim is red again.
  const std::vector<CanvasOp> pies = Ops(log, CanvasOp::kPie);
  EXPECT_EQ(pies[0].args[6], 79);
  EXPECT_EQ(pies[0].args[7], 179);
  int seam = 0;
  for (int step = 5; step <= 90; ++step) {
    const double t = step / 100.5;
    const int x = static_cast<int>(std::lround(175 + (79 - 175) * t));
    const int y = static_cast<int>(std::lround(150 + (179 - 150) * t));
    if (out.GetPixel(x, y) != kRed) ++seam;
  }
  EXPECT_EQ(seam, 0);
  // The real edges stay: the slice's radius at the bottom of the pie is in the pen colour.
  EXPECT_EQ(out.GetPixel(175, 200), clBlack);
}

TEST_F(Pie, ASliceTooThinToReachAnotherRimPixelIsSkippedWithoutLabel) {
  g.AddData("zero", 0, "FF0000");
  g.AddData("sliver", 1e-9, "00FF00");
  g.AddData("half", 1, "0000FF");
  g.AddData("other half", 1, "FFFF00");
  Draw();
  EXPECT_EQ(Slices(), (std::vector<std::string>{"Pie 76 51 275 250 175 250 175 50",
                                                "Pie 76 51 275 250 175 50 175 250"}));
  const std::vector<std::string> texts = Texts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], "TextOut 286 137 half");
}

TEST_F(Pie, NumbersAreValueTextsWithAffixesOrPercentagesWithout) {
  const struct {
    bool percent;
    std::vector<std::string> numbers;
  } cases[] = {
      {true, {"25%", "25%", "50%"}},
      {false, {"$1 units", "-$1 units", "$2 units"}},
  };
  for (const auto& c : cases) {
    TDrawGraph fresh;
    CanvasLog record;
    fresh.SetCanvasLog(&record);
    fresh.SetShowLegend(false);
    fresh.SetShowLabel(false);
    fresh.SetShowPercent(c.percent);
    fresh.SetPrefix("$");
    fresh.SetSuffix(" units");
    fresh.AddData("a", 1, "FF0000");
    fresh.AddData("b", -1, "00FF00");  // counts by its magnitude
    fresh.AddData("c", 2, "0000FF");
    TBitmap bitmap;
    fresh.GetGraph(bitmap, dgtPie);
    std::vector<std::string> numbers;
    for (const CanvasOp& op : Ops(record, CanvasOp::kTextOut)) numbers.push_back(op.text);
    EXPECT_EQ(numbers, c.numbers) << "percent " << c.percent;
  }
}

TEST_F(Pie, PercentagesFollowDecimalsAndSeparators) {
  g.SetShowPercent(true);
  g.SetShowLabel(false);
  g.SetDecimals(1);
  g.AddData("a", 1, "FF0000");
  g.AddData("b", 2, "00FF00");
  Draw();
  const std::vector<CanvasOp> texts = Ops(log, CanvasOp::kTextOut);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "33.3%");
  EXPECT_EQ(texts[1].text, "66.7%");
}

// The right-hand label of two equal items: lx 286; ly = Round(150 + tiny) - lift with
// lift = |Height| - Size - 2.
TEST_F(Pie, LabelsLiftAndPlaceByTheLabelFont) {
  const struct {
    int height;  // Font.Height; Size follows
    bool show_label;
    bool show_numbers;
    std::vector<int> tops;  // name top, number top (as drawn)
  } cases[] = {
      {-11, true, true, {137, 150}},   // size 8: lift 1, ly 149
      {-16, true, true, {131, 149}},   // size 12: lift 2, ly 148
      {-13, true, true, {135, 150}},   // size 10: lift 1, ly 149
      {-11, false, true, {144}},       // the number alone, centred: ly - 11 div 2
      {-16, false, true, {140}},       // 148 - 8
      {-11, true, false, {137}},       // the name alone stays above the line
      {-11, false, false, {}},         // slices only
  };
  for (const auto& c : cases) {
    TDrawGraph fresh;
    CanvasLog record;
    fresh.SetCanvasLog(&record);
    fresh.SetShowLegend(false);
    fresh.LabelFont()->Height = c.height;
    fresh.SetShowLabel(c.show_label);
    fresh.SetShowNumbers(c.show_numbers);
    fresh.AddData("R", 1, "FF0000");
    fresh.AddData("L", 1, "00FF00");
    TBitmap bitmap;
    fresh.GetGraph(bitmap, dgtPie);
    std::vector<int> tops;
    for (const CanvasOp& op : Ops(record, CanvasOp::kTextOut)) {
      if (op.args[0] == 286) tops.push_back(op.args[1]);
    }
    EXPECT_EQ(tops, c.tops) << "height " << c.height << " label " << c.show_label
                            << " numbers " << c.show_numbers;
    EXPECT_EQ(Ops(record, CanvasOp::kPie).size(), 2u);
  }
}

TEST_F(Pie, SlicesStartAtStartAngleCounterClockwiseFromStraightDown) {
  g.SetStartAngle(90);  // the first slice starts at the right
  g.SetCenterX(100);
  g.SetCenterY(100);
  g.SetPieDia(51);      // odd already: k 25, r 25.5
  g.AddData("a", 1, "FF0000");
  g.AddData("b", 1, "00FF00");
  Draw();
  EXPECT_EQ(g.PieDia(), 51);
  // P(pi/2) = (Round(125.5), Round(100)) = (126, 100); P(3 pi/2) = (Round(74.5), 100) = (74, 100).
  EXPECT_EQ(Slices(), (std::vector<std::string>{"Pie 76 76 125 125 126 100 74 100",
                                                "Pie 76 76 125 125 74 100 126 100"}));
}

TEST_F(Pie, LabelBackgroundIsOpaqueUnlessTransparent) {
  for (bool transparent : {false, true}) {
    TDrawGraph fresh;
    CanvasLog record;
    fresh.SetCanvasLog(&record);
    fresh.SetShowLegend(false);
    fresh.SetLabelBGColor(0x00FFFF);
    fresh.SetLabelTransparent(transparent);
    fresh.AddData("a", 1, "FF0000");
    TBitmap bitmap;
    fresh.GetGraph(bitmap, dgtPie);
    for (const CanvasOp& op : Ops(record, CanvasOp::kTextOut)) {
      EXPECT_EQ(op.brush_clear, transparent);
      EXPECT_EQ(op.brush, 0x00FFFF);
      EXPECT_EQ(op.font_color, fresh.LabelFont()->Color);
    }
  }
}

TEST_F(Pie, NoItemsOrOnlyZerosGiveAnEmptyBitmap) {
  Draw();
  EXPECT_TRUE(out.Empty());
  g.AddData("zero", 0, "FF0000");
  g.AddData("also zero", -0.0, "00FF00");
  g.SetTitle("still nothing");
  g.SetShowLegend(true);
  Draw();
  EXPECT_TRUE(out.Empty());
  EXPECT_EQ(g.PieDia(), 200) << "nothing drawn, nothing changed";
  EXPECT_TRUE(Slices().empty());
}

// Values whose sum passes the largest double still share the pie by their ratio.
TEST_F(Pie, HugeValuesStillSplitThePie) {
  g.SetShowPercent(true);
  g.AddData("a", 1e308, "FF0000");
  g.AddData("b", 1e308, "00FF00");
  Draw();
  EXPECT_EQ(Slices(), (std::vector<std::string>{"Pie 76 51 275 250 175 250 175 50",
                                                "Pie 76 51 275 250 175 50 175 250"}));
  const std::vector<CanvasOp> texts = Ops(log, CanvasOp::kTextOut);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[1].text, "50%");
}

TEST_F(Pie, AStartAngleOfAnySizeDrawsAndEnds) {
  for (float angle : {1e30f, -1e30f, std::nanf(""), INFINITY}) {
    TDrawGraph fresh;
    fresh.AddData("a", 1, "FF0000");
    fresh.AddData("b", 2, "00FF00");
    fresh.SetStartAngle(angle);
    TBitmap bitmap;
    fresh.GetGraph(bitmap, dgtPie);
    EXPECT_EQ(bitmap.Width(), 400);
  }
}

TEST_F(Pie, APieRunsItsLegendAndTitleAfterTheSlices) {
  g.SetShowLegend(true);
  g.SetTitle("Title");
  g.AddData("a", 1, "FF0000");
  g.AddData("b", 2, "00FF00");
  Draw();
  std::vector<CanvasOp::Kind> kinds;
  for (const CanvasOp& op : log) {
    if (kinds.empty() || kinds.back() != op.kind) kinds.push_back(op.kind);
  }
  // Background, disc, slices with labels, legend box and entries, title.
  ASSERT_GE(kinds.size(), 4u);
  EXPECT_EQ(kinds.front(), CanvasOp::kRectangle);
  EXPECT_EQ(Calls(log).back(), "TextOut 0 0 Title");
  EXPECT_EQ(Calls(log, {CanvasOp::kRectangle})[1].rfind("Rectangle 320 10 ", 0), 0u);
}

}  // namespace
}  // namespace pv
