/*
 * Tests the whole drawing pipeline of TDrawGraph. Types that find nothing to draw raise before the
 * caller's bitmap is touched, and a failed drawing leaves the caller's bitmap, the working bitmap
 * and every setting as they were. Charts handed out by DrawGraph stay intact while later drawings
 * reuse storage. The Prepare fixture checks how PrepareBitmap picks depth and palette from the
 * colours a type uses, and how SetUpBitmap then sizes and fills the bitmap. The last tests read
 * values and pixels back from the last drawing. Each test builds its own engine, so no state is
 * shared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/drawgraph.h"
#include "platform/Exception.h"

namespace pv {
namespace {

// The exact text EInvalidGraphic carries when a type finds no data; ExpectError compares it
// character for character.
constexpr const char* kNoData = "No data items or points defined.";

// Checks the type and message of what a call raises.
template <typename E, typename F>
void ExpectError(F&& f, const std::string& message) {
  // If f returns normally the test fails; an exception of a type other than E is not caught here
  // and reaches gtest as an unexpected throw.
  try {
    f();
    ADD_FAILURE() << "nothing raised, expected: " << message;
  } catch (const E& e) {
    EXPECT_EQ(e.what(), message);
  }
}

// A 3 x 2 bitmap with one known pixel, so ExpectUnchanged can tell whether a call wrote into the
// caller's bitmap.
TBitmap MarkedBitmap() {
  TBitmap b;
  b.SetSize(3, 2);
  b.SetPixel(1, 1, 0x123456);
  return b;
}

void ExpectUnchanged(const TBitmap& b) {
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Height(), 2);
  EXPECT_EQ(b.GetPixel(1, 1), 0x123456);
}

// Bar items alone give a line chart no points and the stacked types no stacked data; an engine
// with nothing added fails for plain bars too.
TEST(Pipeline, TypesWithoutDataRaiseBeforeTouchingAnyBitmap) {
  TDrawGraph g;
  g.AddData("only bars", 1, "FF0000");
  TBitmap out = MarkedBitmap();
  ExpectError<EInvalidGraphic>([&] { g.GetGraph(out, dgtLine); }, kNoData);
  ExpectError<EInvalidGraphic>([&] { g.GetGraph(out, dgtVStackedBar); }, kNoData);
  ExpectError<EInvalidGraphic>([&] { g.GetGraph(out, dgtHStackedBar); }, kNoData);
  ExpectUnchanged(out);

  TDrawGraph empty;
  ExpectError<EInvalidGraphic>([&] { empty.GetGraph(out, dgtVBar); }, kNoData);
  ExpectError<EInvalidGraphic>([&] { empty.GetGraph(out, dgtHBar); }, kNoData);
  ExpectUnchanged(out);
}

// The pie type does not raise on no data: the caller's marked bitmap comes back as an empty one.
TEST(Pipeline, AnEmptyPieIsNoDataError) {
  TDrawGraph g;
  TBitmap out = MarkedBitmap();
  g.GetGraph(out, dgtPie);
  EXPECT_TRUE(out.Empty()) << "a pie without data is a 0 x 0 bitmap";
}

// The first drawing gives a working bitmap whose size and bits the failed drawing must leave in
// place.
TEST(Pipeline, AFailedDrawingLeavesBothBitmapsAsTheyWere) {
  TDrawGraph g;
  g.AddData("a", 1, "FF0000");
  TBitmap first;
  g.GetGraph(first, dgtPie);
  const TBitmap working = g.Bitmap();

  // 65535 x 65535 pixels of 24 bits cannot be allocated: 300 colours force 24 bits.
  for (int i = 0; i < 300; ++i) g.AddData("c", 1, GetColour(i * 7919));
  g.SetWidth(65535);
  g.SetHeight(65535);
  TBitmap out = MarkedBitmap();
  // After EOutOfResources neither out nor the engine's bitmap may have been replaced or resized,
  // so the allocation has to succeed before either is swapped.
  EXPECT_THROW(g.GetGraph(out, dgtPie), EOutOfResources);
  ExpectUnchanged(out);
  EXPECT_EQ(g.Bitmap().Width(), working.Width());
  EXPECT_EQ(g.Bitmap().Height(), working.Height());
  EXPECT_TRUE(std::equal(g.Bitmap().Bits().begin(), g.Bitmap().Bits().end(),
                         working.Bits().begin(), working.Bits().end()));
}

// Dates and replacement labels on one value axis cannot both be read: the axis pass raises
// after it has written its calibrated scale into the settings. Whatever the chart type, the
// caller's settings are what the next drawing starts from.
// DrawGraph hands out the working bitmap itself, and a later drawing reuses the storage of an
// earlier chart. A chart someone still holds must never be drawn over, and a drawing into
// reused storage must come out as it does in a fresh engine, whatever was drawn there before.
TEST(Pipeline, SharedChartsStayAsTheyWereAndReusedStorageDrawsAsNew) {
  // Six bar items plus a two-point line series shown with bars, so bar, line and pie types all
  // have something to draw and both engines get the same data.
  const auto fill = [](TDrawGraph& g) {
    for (int i = 0; i < 6; ++i) g.AddData("Item " + std::to_string(i), 10.0 + i * 7, "R");
    g.AddPoint(1, 20, "00AA00", "line");
    g.AddPoint(4, 40, "00AA00", "line");
    g.SetShowLinesWithBars(true);
  };
  TDrawGraph g;
  fill(g);
  // Holding this pointer keeps the pie chart in use across every step; heldCopy records its pixels
  // for the check at the end.
  const std::shared_ptr<TBitmap> held = g.DrawGraph(dgtPie);
  const TBitmap heldCopy = *held;
  // Sizes up and down and other types, so that storage of every earlier chart gets reused.
  const struct {
    TGraphType type;
    std::uint16_t width, height;
  } steps[] = {{dgtVBar, 400, 300}, {dgtPie, 400, 300}, {dgtHBar, 200, 100},
               {dgtVBar, 640, 480}, {dgtLine, 400, 300}, {dgtPie, 400, 300}};
  // Each step is compared with a fresh engine given the same data and size, so anything left in
  // reused storage by an earlier type or size shows up as differing bits.
  for (const auto& step : steps) {
    g.SetWidth(step.width);
    g.SetHeight(step.height);
    const std::shared_ptr<TBitmap> drawn = g.DrawGraph(step.type);
    EXPECT_NE(drawn.get(), held.get());
    TDrawGraph fresh;
    fill(fresh);
    fresh.SetWidth(step.width);
    fresh.SetHeight(step.height);
    TBitmap expected;
    fresh.GetGraph(expected, step.type);
    EXPECT_EQ(drawn->Width(), expected.Width());
    EXPECT_EQ(drawn->PixelFormat(), expected.PixelFormat());
    EXPECT_EQ(drawn->Palette(), expected.Palette());
    EXPECT_TRUE(std::ranges::equal(drawn->Bits(), expected.Bits()))
        << "type " << step.type << " at " << step.width << " x " << step.height;
    // PixelColour must read the bitmap DrawGraph just returned.
    EXPECT_EQ(g.PixelColour(5, 5), drawn->GetPixel(5, 5));
  }
  EXPECT_EQ(held->Width(), heldCopy.Width());
  EXPECT_TRUE(std::ranges::equal(held->Bits(), heldCopy.Bits())) << "a held chart was drawn over";
}

// Dates and labels on the value axis make each type raise EConvertError; the scale and band
// written during the pass must go back to the caller's zeros.
TEST(Pipeline, AFailedDrawingPutsEverySettingBack) {
  for (TGraphType type : {dgtVBar, dgtLine, dgtVStackedBar}) {
    TDrawGraph g;
    g.AddData("a", 1234, "FF0000");
    g.AddPoint(1, 1234, "FF0000", "s");
    g.AddPoint(7, 99, "FF0000", "s");
    g.AddStackedData("G", "a", 1234, "FF0000");
    g.SetUseYAxisDates(true);
    g.SetUseYAxisLabels(true);
    TBitmap out = MarkedBitmap();
    EXPECT_THROW(g.GetGraph(out, type), EConvertError) << type;
    EXPECT_EQ(g.YTop(), 0) << type;
    EXPECT_EQ(g.YGrad(), 0) << type;
    EXPECT_EQ(g.XTop(), 0) << type;
    EXPECT_EQ(g.XGrad(), 0) << type;
    EXPECT_EQ(g.BarWidth(), 0) << type;
    EXPECT_EQ(g.BarGap(), 0) << type;
    ExpectUnchanged(out);
  }
}

// Nine is outside the listed types: no chart pass runs, nothing raises, and out comes back empty.
TEST(Pipeline, AnUnknownGraphTypeRunsOnlyTheFreeTextPasses) {
  TDrawGraph g;
  TBitmap out = MarkedBitmap();
  g.GetGraph(out, static_cast<TGraphType>(9));
  EXPECT_TRUE(out.Empty());
}

// ---------------------------------------------------------------------------------------------
// Bitmap preparation.

class Prepare : public ::testing::Test {
 protected:
  // Adds n data colours that are neither white nor black (the only fixed colours by default).
  void AddColours(int n) {
    for (int i = 1; i <= n; ++i) g.AddData("x", 1, GetColour(i));
  }
  TDrawGraph g;
};

// Up to 16 distinct colours take 4 bits, up to 256 take 8, and more take 24 bits with no palette.
// White and black always count: 14 data colours make 16 and 15 make 17. PrepareBitmap only chooses
// the format; the bitmap stays empty until SetUpBitmap.
TEST_F(Prepare, DepthFollowsTheNumberOfDistinctColours) {
  const struct {
    int data_colours;
    TPixelFormat format;
    std::size_t palette;
  } cases[] = {{3, TPixelFormat::pf4bit, 16},    // 3 + white + black = 5
               {14, TPixelFormat::pf4bit, 16},   // 16
               {15, TPixelFormat::pf8bit, 256},  // 17
               {254, TPixelFormat::pf8bit, 256}, // 256
               {255, TPixelFormat::pf24bit, 0}}; // 257
  for (const auto& c : cases) {
    TDrawGraph fresh;
    for (int i = 1; i <= c.data_colours; ++i) fresh.AddData("x", 1, GetColour(i));
    fresh.PrepareBitmap(dgtVBar);
    EXPECT_EQ(fresh.ColoursUsedList().size(), static_cast<std::size_t>(c.data_colours) + 2);
    EXPECT_EQ(fresh.Bitmap().PixelFormat(), c.format) << c.data_colours;
    EXPECT_EQ(fresh.Bitmap().Palette().size(), c.palette) << c.data_colours;
    EXPECT_TRUE(fresh.Bitmap().Empty());
  }
}

// "ff0000" and "FF0000" merge once upper-cased and the list comes out sorted. Palette entries are
// TColor with red in the low byte, so "FF0000" becomes 0x0000FF, and the unused entries of the 16
// are 0.
TEST_F(Prepare, PaletteHoldsTheColoursInTextOrderThenBlack) {
  g.AddData("a", 1, "ff0000");
  g.AddData("b", 1, "R");  // 990033, upper-cased for the palette
  g.AddData("c", 1, "FF0000");
  g.PrepareBitmap(dgtPie);
  EXPECT_EQ(g.ColoursUsedList(),
            (std::vector<std::string>{"000000", "990033", "FF0000", "FFFFFF"}));
  const std::vector<TColor> expected = {0x000000, 0x330099, 0x0000FF, 0xFFFFFF, 0, 0, 0, 0,
                                        0,        0,        0,        0,        0, 0, 0, 0};
  EXPECT_EQ(g.Bitmap().Palette(), expected);
}

// Black, white, the extra line, grid and legend-font colours count for every type. A point colour
// keeps its "#" as given, which sorts it before the digits.
TEST_F(Prepare, CollectsTheColoursEachTypeUses) {
  g.AddData("bar", 1, "000001");
  g.AddPoint(0, 0, "#000002", "line");
  g.AddStackedData("G", "s", 1, "000003");
  g.AddCustomLegend("legend", "000004");
  g.AddExtraLine(0, 0, 1, 1, 1, TPenStyle::psSolid, 0x050000);
  g.SetGridColor(0x060000);
  g.LegendFont()->Color = 0x070000;

  auto used = [&](TGraphType t) {
    g.PrepareBitmap(t);
    return g.ColoursUsedList();
  };
  const std::vector<std::string> fixed = {"000000", "000005", "000006", "000007", "FFFFFF"};
  auto with = [&](std::vector<std::string> extra) {
    extra.insert(extra.end(), fixed.begin(), fixed.end());
    std::sort(extra.begin(), extra.end());
    return extra;
  };
  // Line colours join bar types only after SetShowLinesWithBars, and the custom legend colour only
  // after SetCustomLegend.
  EXPECT_EQ(used(dgtVBar), with({"000001"}));
  EXPECT_EQ(used(dgtLine), with({"#000002"}));
  EXPECT_EQ(used(dgtHStackedBar), with({"000003"}));
  g.SetShowLinesWithBars(true);
  g.SetCustomLegend(true);
  EXPECT_EQ(used(dgtHBar), with({"000001", "#000002", "000004"}));
  EXPECT_EQ(used(dgtVStackedBar), with({"000003", "#000002", "000004"}));
  EXPECT_EQ(used(dgtPie), with({"000001", "000004"})) << "no line colours in a pie";
}

// One rectangle covers the whole 40 x 30 bitmap with pen and brush both in the background colour,
// so no border of another colour is left.
TEST_F(Prepare, SetUpFillsTheBitmapWithTheBackground) {
  CanvasLog log;
  g.SetCanvasLog(&log);
  g.SetWidth(40);
  g.SetHeight(30);
  g.SetBGColor(0x00FFFF);
  g.PrepareBitmap(dgtVBar);
  g.SetUpBitmap();
  EXPECT_EQ(g.Bitmap().Width(), 40);
  EXPECT_EQ(g.Bitmap().Height(), 30);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].kind, CanvasOp::kRectangle);
  EXPECT_EQ(log[0].args, (std::vector<int>{0, 0, 40, 30}));
  EXPECT_EQ(log[0].pen, 0x00FFFF);
  EXPECT_EQ(log[0].brush, 0x00FFFF);
}

// 300 colours force 24 bits, so 65535 x 65535 cannot be allocated and SetUpBitmap raises.
TEST_F(Prepare, ABitmapTooLargeToAllocateRaises) {
  g.SetWidth(65535);
  g.SetHeight(65535);
  AddColours(300);
  g.PrepareBitmap(dgtVBar);
  EXPECT_THROW(g.SetUpBitmap(), EOutOfResources);
}

// A second PrepareBitmap replaces the canvas, so pen and font changes from an earlier drawing do
// not carry over; the new canvas draws into the engine's bitmap.
TEST_F(Prepare, EachNewBitmapHasAFreshCanvas) {
  g.PrepareBitmap(dgtVBar);
  g.Canvas().Pen.Width = 5;
  g.Canvas().Font.Color = 0x0000FF;
  g.PrepareBitmap(dgtVBar);
  EXPECT_EQ(g.Canvas().Pen.Width, 1);
  EXPECT_EQ(g.Canvas().Font.Color, clBlack);
  EXPECT_EQ(&g.Canvas().Bitmap(), &g.Bitmap());
}

// ---------------------------------------------------------------------------------------------
// Reads on the last drawing.

TEST(GraphCoordinates, FollowTheScaleOfTheLastDrawing) {
  // GraphY gives (OriginY - y) / YLinePX + YOffset: (250 - 200) / 2 + 7 = 32. GraphX gives (x -
  // OriginX) / XLinePX + XOffset: 10 / 4 - 1 = 1.5. With zero pixels per line both return 0
  // instead of dividing.
  TDrawGraph g;
  g.SetYOffset(7);
  g.SetYLinePX(2);
  EXPECT_EQ(g.GraphY(200), 7 + 25.0);  // OriginY 250
  g.SetXOffset(-1);
  g.SetXLinePX(4);
  EXPECT_EQ(g.GraphX(50 + 10), -1 + 2.5);  // OriginX 50
  g.SetXLinePX(0);
  g.SetYLinePX(0);
  EXPECT_EQ(g.GraphX(123), 0);
  EXPECT_EQ(g.GraphY(123), 0);
}

TEST(GraphCoordinates, PixelColourReadsTheWorkingBitmap) {
  TDrawGraph g;
  // -1 stands for no bitmap or a point outside it; x = 4 is one past a width of 4.
  EXPECT_EQ(g.PixelColour(0, 0), -1) << "nothing drawn yet";
  g.SetWidth(4);
  g.SetHeight(4);
  g.PrepareBitmap(dgtVBar);
  g.SetUpBitmap();
  g.Canvas().SetPixel(2, 3, clBlack);
  EXPECT_EQ(g.PixelColour(2, 3), clBlack);
  EXPECT_EQ(g.PixelColour(4, 0), -1);
}

}  // namespace
}  // namespace pv
