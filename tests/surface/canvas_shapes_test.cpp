// Shape rasteriser: small pixel fixtures, drawn as ASCII grids so a failure shows the picture.
//
// Legend: '.' white (background), '#' black (pen), 'o' red (brush), '+' blue, 'g' green,
// '?' anything else.
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/Exception.h"
#include "surface/Canvas.h"
#include "surface/DebugDump.h"

namespace pv {
namespace {

// The three colours are constexpr so that CellOf can use them as case labels; MakeBitmap puts them
// into the palette after white and black.
constexpr TColor kRed = ColorFromRGB(255, 0, 0);
constexpr TColor kBlue = ColorFromRGB(0, 0, 255);
constexpr TColor kGreen = ColorFromRGB(0, 255, 0);

constexpr std::array kFormats{TPixelFormat::pf4bit, TPixelFormat::pf8bit, TPixelFormat::pf24bit};

const char* FormatName(TPixelFormat f) {
  return f == TPixelFormat::pf4bit ? "4-bit" : f == TPixelFormat::pf8bit ? "8-bit" : "24-bit";
}

// Palette bitmaps start with entry 0, white; a 24-bit bitmap is painted white row by row, so every
// format starts from the same white picture.
TBitmap MakeBitmap(int w, int h, TPixelFormat format = TPixelFormat::pf4bit) {
  TBitmap b;
  b.SetPixelFormat(format);
  b.SetPalette({clWhite, clBlack, kRed, kBlue, kGreen});
  b.SetSize(w, h);
  if (format == TPixelFormat::pf24bit) {
    for (int y = 0; y < h; ++y) b.FillSpan(y, 0, w, b.MapColor(clWhite));
  }
  return b;
}

// Any colour outside the five shows as '?', so a colour mapped wrongly is visible in the printed
// grid.
char CellOf(TColor c) {
  switch (c) {
    case clWhite:
      return '.';
    case clBlack:
      return '#';
    case kRed:
      return 'o';
    case kBlue:
      return '+';
    case kGreen:
      return 'g';
    default:
      return '?';
  }
}

// The bitmap as text, one line per row, so that EXPECT_EQ prints both pictures.
std::string Grid(const TBitmap& b) {
  // The leading newline makes both grids start on a line of their own in a failure message; Rows
  // starts the same way, so the two strings compare equal.
  std::string s = "\n";
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) s += CellOf(b.GetPixel(x, y));
    s += '\n';
  }
  return s;
}

std::string Rows(std::initializer_list<const char*> rows) {
  std::string s = "\n";
  // (s += r) returns s, to which the newline is then added.
  for (const char* r : rows) (s += r) += '\n';
  return s;
}

// A canvas with a black one-pixel pen and a red brush on a white bitmap.
struct Surface {
  // bmp is declared before canvas, so it is built first and canvas(bmp) receives a finished
  // bitmap; members are constructed in declaration order, not initializer order.
  explicit Surface(int w, int h, TPixelFormat format = TPixelFormat::pf4bit)
      : bmp(MakeBitmap(w, h, format)), canvas(bmp) {
    // The pen width keeps the canvas default; tests that want a wider pen set it themselves.
    canvas.Pen.Color = clBlack;
    canvas.Brush.SetColor(kRed);
  }
  std::string Picture() const { return Grid(bmp); }
  TBitmap bmp;
  TCanvas canvas;
};

// The pixels that are not white.
std::set<std::pair<int, int>> Painted(const TBitmap& b) {
  // An ordered set of (x, y) pairs, so sets compare directly and Minus lists pixels in order.
  std::set<std::pair<int, int>> s;
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) {
      if (b.GetPixel(x, y) != clWhite) s.insert({x, y});
    }
  }
  return s;
}

// The pixels of a that b lacks, as text.
std::string Minus(const std::set<std::pair<int, int>>& a, const std::set<std::pair<int, int>>& b) {
  std::string s;
  for (const auto& [x, y] : a) {
    // contains needs C++20.
    if (!b.contains({x, y})) s += " " + std::to_string(x) + "," + std::to_string(y);
  }
  return s;
}

// --- Rectangles ------------------------------------------------------------------------------

TEST(CanvasRectangle, LeavesOutTheRightColumnAndBottomRowWhicheverCornersComeFirst) {
  // The box 2, 2, 6, 5 paints columns 2 to 5 and rows 2 to 4: the right edge 6 and bottom edge 5
  // are left out.
  const std::string expected = Rows({
      "........",
      "........",
      "..####..",
      "..#oo#..",
      "..####..",
      "........",
  });
  // The same box given from each of its four corners, which must all draw the same picture.
  const std::array<std::array<int, 4>, 4> corners{
      {{2, 2, 6, 5}, {6, 5, 2, 2}, {6, 2, 2, 5}, {2, 5, 6, 2}}};
  for (const auto& c : corners) {
    Surface s(8, 6);
    s.canvas.Rectangle(c[0], c[1], c[2], c[3]);
    EXPECT_EQ(s.Picture(), expected) << c[0] << "," << c[1] << "," << c[2] << "," << c[3];
  }
}

TEST(CanvasRectangle, PenAndBrushStyles) {
  struct Case {
    const char* name;
    int width;
    TPenStyle style;
    bool clear_brush;
    std::array<int, 4> box;
    std::string expected;
  };
  // clang-format off
  const Case cases[] = {
      {"clear brush keeps the inside", 1, TPenStyle::psSolid, true, {1, 1, 7, 5},
       Rows({"++++++++", "+######+", "+#++++#+", "+#++++#+", "+######+", "++++++++"})},
      {"clear pen fills the whole box", 1, TPenStyle::psClear, false, {1, 1, 7, 5},
       Rows({"++++++++", "+oooooo+", "+oooooo+", "+oooooo+", "+oooooo+", "++++++++"})},
      {"inside frame keeps a wide pen in the box", 2, TPenStyle::psInsideFrame, false,
       {1, 1, 7, 6}, Rows({"++++++++", "+######+", "+######+", "+##oo##+", "+######+", "+######+"})},
      {"a dashed pen and a clear brush", 1, TPenStyle::psDot, true, {0, 0, 8, 6},
       // Three on, three off, carried on round the corners clockwise from the top-left.
       Rows({"###+++##", "+++++++#", "++++++++", "++++++++", "#+++++++", "##+++###"})},
  };
  // clang-format on
  for (const auto& c : cases) {
    // The bitmap is first filled blue, so pixels a clear pen or brush leaves alone show as '+'
    // rather than as the white background.
    Surface s(8, 6);
    s.canvas.Brush.SetColor(kBlue);
    s.canvas.FillRect({0, 0, 8, 6});
    s.canvas.Brush.SetColor(kRed);
    if (c.clear_brush) s.canvas.Brush.SetStyle(TBrushStyle::bsClear);
    s.canvas.Pen.Width = c.width;
    s.canvas.Pen.Style = c.style;
    // With psInsideFrame and width 2, the box 1, 1, 7, 6 keeps its frame within columns 1 to 6 and
    // rows 1 to 5; two pixels on each side leave only columns 3 and 4 of row 3 for the brush.
    s.canvas.Rectangle(c.box[0], c.box[1], c.box[2], c.box[3]);
    EXPECT_EQ(s.Picture(), c.expected) << c.name;
  }
}

TEST(CanvasRectangle, ThreePixelPenIsCentredOnTheOnePixelRim) {
  Surface s(12, 10);
  s.canvas.Pen.Width = 3;
  s.canvas.Rectangle(2, 2, 10, 8);  // one-pixel rim: columns 2 and 9, rows 2 and 7
  // The 3-pixel pen covers one pixel on either side of each rim line: columns 1 to 3 and 8 to 10,
  // rows 1 to 3 and 6 to 8, leaving columns 4 to 7 of rows 4 and 5 for the brush.
  EXPECT_EQ(s.Picture(), Rows({
                             "............",
                             ".##########.",
                             ".##########.",
                             ".##########.",
                             ".###oooo###.",
                             ".###oooo###.",
                             ".##########.",
                             ".##########.",
                             ".##########.",
                             "............",
                         }));
}

TEST(CanvasFillRect, FillsWithTheBrushOnly) {
  Surface s(6, 4);
  // FillRect also leaves out the right column and bottom row: columns 1 to 3, rows 1 and 2.
  s.canvas.FillRect({1, 1, 4, 3});
  EXPECT_EQ(s.Picture(), Rows({"......", ".ooo..", ".ooo..", "......"}));
  s.canvas.Brush.SetStyle(TBrushStyle::bsClear);
  // A clear brush makes FillRect paint nothing.
  s.canvas.FillRect({0, 0, 6, 4});
  EXPECT_EQ(s.Picture(), Rows({"......", ".ooo..", ".ooo..", "......"}));
  s.canvas.Brush.SetColor(kBlue);
  // Unlike Rectangle, FillRect does not reorder the corners, so a reversed box paints nothing.
  s.canvas.FillRect({4, 3, 2, 1});  // right of left and above bottom: empty
  EXPECT_EQ(s.Picture(), Rows({"......", ".ooo..", ".ooo..", "......"}));
}

// --- Lines -----------------------------------------------------------------------------------

TEST(CanvasLine, LeavesOutTheEndPoint) {
  struct Case {
    TPoint from, to;
    std::set<std::pair<int, int>> pixels;
  };
  // Each line paints from its start up to, but not including, its end; from (0, 0) to (6, 2) the
  // six steps in x take y up at x = 2 and x = 5; a line of zero length paints nothing.
  const Case cases[] = {
      {{1, 1}, {5, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {{5, 1}, {1, 1}, {{5, 1}, {4, 1}, {3, 1}, {2, 1}}},
      {{2, 0}, {2, 4}, {{2, 0}, {2, 1}, {2, 2}, {2, 3}}},
      {{2, 4}, {2, 0}, {{2, 4}, {2, 3}, {2, 2}, {2, 1}}},
      {{0, 0}, {4, 4}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {{4, 0}, {0, 4}, {{4, 0}, {3, 1}, {2, 2}, {1, 3}}},
      {{0, 0}, {6, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}},
      {{3, 3}, {3, 3}, {}},
  };
  for (const auto& c : cases) {
    Surface s(8, 6);
    s.canvas.MoveTo(c.from.x, c.from.y);
    s.canvas.LineTo(c.to.x, c.to.y);
    EXPECT_EQ(Painted(s.bmp), c.pixels) << "from " << c.from.x << "," << c.from.y << " to "
                                        << c.to.x << "," << c.to.y << s.Picture();
    // The pen position moves to the end point even when nothing is painted.
    EXPECT_EQ(s.canvas.PenPos(), c.to);
  }
}

// A line that runs off the bitmap paints the same pixels there as it would on a bitmap large
// enough to hold all of it: clipping must not shift the steps.
TEST(CanvasLine, ClippingKeepsTheUnclippedPixels) {
  // The ends lie off the bitmap on every side, with shallow, steep and diagonal slopes.
  const std::array<std::array<int, 4>, 6> lines{{
      {-37, -11, 53, 29},
      {53, 29, -37, -11},
      {-5, 40, 17, -33},
      {25, -3, -9, 14},
      {-100, 4, 100, 5},
      {3, -60, 4, 60},
  }};
  // An offset of 200 moves every end, from -100 to 100, into the 420 by 420 bitmap, between 100
  // and 300.
  constexpr int kOffset = 200;
  for (const auto& l : lines) {
    Surface small(20, 10);
    small.canvas.MoveTo(l[0], l[1]);
    small.canvas.LineTo(l[2], l[3]);
    Surface big(420, 420);
    big.canvas.MoveTo(l[0] + kOffset, l[1] + kOffset);
    big.canvas.LineTo(l[2] + kOffset, l[3] + kOffset);
    std::set<std::pair<int, int>> window;
    // The big bitmap's pixels inside the 20 by 10 window at the offset, moved back to the small
    // bitmap's coordinates.
    for (const auto& [x, y] : Painted(big.bmp)) {
      if (x >= kOffset && x < kOffset + 20 && y >= kOffset && y < kOffset + 10) {
        window.insert({x - kOffset, y - kOffset});
      }
    }
    // At least one pixel must fall in the window, so the test cannot pass with both pictures
    // empty.
    EXPECT_FALSE(window.empty());
    EXPECT_EQ(Painted(small.bmp), window) << l[0] << "," << l[1] << " to " << l[2] << "," << l[3];
  }
}

std::string Row0(const TBitmap& b) {
  // Grid starts with a newline, so the first row's cells start at index 1.
  return Grid(b).substr(1, static_cast<std::size_t>(b.Width()));
}

TEST(CanvasLine, DashStylesUseTheClassicPatterns) {
  struct Case {
    TPenStyle style;
    std::string row;
  };
  // Dot is 3 on and 3 off; dash 18 on and 6 off; dash-dot 9 on, 6 off, 3 on, 6 off; dash-dot-dot 9
  // on, then 3 off and 3 on twice, then 3 off; each of the last two repeats every 24 pixels.
  const Case cases[] = {
      {TPenStyle::psDot, "###...###...###...###...###...###...###..."},
      {TPenStyle::psDash, "##################......##################"},
      {TPenStyle::psDashDot, "#########......###......#########......###"},
      {TPenStyle::psDashDotDot, "#########...###...###...#########...###..."},
      {TPenStyle::psSolid, std::string(42, '#')},
      {TPenStyle::psInsideFrame, std::string(42, '#')},
      {TPenStyle::psClear, std::string(42, '.')},
  };
  for (const auto& c : cases) {
    Surface s(42, 1);
    // A clear brush leaves the gaps white; a solid brush would paint them, as the next test shows.
    s.canvas.Brush.SetStyle(TBrushStyle::bsClear);
    s.canvas.Pen.Style = c.style;
    s.canvas.MoveTo(0, 0);
    // The line runs to x = 100, past the 42-pixel row, so each pattern is clipped at the edge.
    s.canvas.LineTo(100, 0);
    EXPECT_EQ(Row0(s.bmp), c.row) << static_cast<int>(c.style);
  }
}

TEST(CanvasLine, DashGapsTakeASolidBrushColour) {
  Surface s(12, 1);
  s.canvas.Pen.Style = TPenStyle::psDot;
  s.canvas.MoveTo(0, 0);
  s.canvas.LineTo(12, 0);
  // The gaps take the surface's red brush.
  EXPECT_EQ(Row0(s.bmp), "###ooo###ooo");
}

TEST(CanvasLine, DashPhaseSurvivesClipping) {
  Surface s(12, 1);
  s.canvas.Brush.SetStyle(TBrushStyle::bsClear);
  s.canvas.Pen.Style = TPenStyle::psDot;
  s.canvas.MoveTo(-4, 0);  // pixels -4..-2 on, -1..1 off, 2..4 on
  s.canvas.LineTo(12, 0);
  EXPECT_EQ(Row0(s.bmp), "..###...###.");
}

TEST(CanvasLine, WidePenIsThatManyPixelsAcross) {
  for (int width : {2, 3, 5}) {
    Surface h(20, 12);
    h.canvas.Pen.Width = width;
    h.canvas.MoveTo(4, 6);
    h.canvas.LineTo(15, 6);
    int across = 0;
    // Counts the pen pixels in column 10, across the horizontal line.
    for (int y = 0; y < 12; ++y) across += h.bmp.GetPixel(10, y) == clBlack;
    EXPECT_EQ(across, width) << "horizontal, width " << width << h.Picture();

    Surface v(12, 20);
    v.canvas.Pen.Width = width;
    v.canvas.MoveTo(6, 4);
    v.canvas.LineTo(6, 15);
    across = 0;
    for (int x = 0; x < 12; ++x) across += v.bmp.GetPixel(x, 10) == clBlack;
    EXPECT_EQ(across, width) << "vertical, width " << width << v.Picture();
  }
}

TEST(CanvasLine, WideSolidPenCapsRound) {
  Surface s(16, 7);
  s.canvas.Pen.Width = 3;
  s.canvas.MoveTo(3, 3);
  s.canvas.LineTo(12, 3);
  // Columns 2 to 13 are painted: one pixel beyond the start at 3 and one beyond the end at 12, so
  // unlike a one-pixel line the 3-wide solid line reaches past its end point.
  EXPECT_EQ(s.Picture(), Rows({
                             "................",
                             "................",
                             "..############..",
                             "..############..",
                             "..############..",
                             "................",
                             "................",
                         }));
}

// Wide dashed and dotted pens keep the one-pixel pattern along the line, each piece as wide as
// the pen with square ends; gaps take a solid brush's colour and stay untouched under a clear
// brush; the end point is left out.
TEST(CanvasLine, WideStyledPensKeepTheOnePixelPattern) {
  struct Case {
    const char* what;
    TPenStyle style;
    int width;
    bool clear_brush;
    TPoint from, to;
    int w, h;
    std::string picture;
  };
  const Case cases[] = {
      {"dotted, clear brush", TPenStyle::psDot, 3, true, {1, 3}, {15, 3}, 16, 7,
       Rows({"................",
             "................",
             ".###...###...##.",
             ".###...###...##.",
             ".###...###...##.",
             "................",
             "................"})},
      {"dotted, solid brush", TPenStyle::psDot, 3, false, {1, 3}, {15, 3}, 16, 7,
       Rows({"................",
             "................",
             ".###ooo###ooo##.",
             ".###ooo###ooo##.",
             ".###ooo###ooo##.",
             "................",
             "................"})},
      {"dotted upward", TPenStyle::psDot, 3, true, {3, 11}, {3, 1}, 7, 13,
       Rows({".......",
             ".......",
             ".......",
             "..###..",
             "..###..",
             "..###..",
             ".......",
             ".......",
             ".......",
             "..###..",
             "..###..",
             "..###..",
             "......."})},
      {"dotted leftward, two wide", TPenStyle::psDot, 2, false, {12, 2}, {0, 2}, 14, 5,
       Rows({"..............",
             ".ooo###ooo###.",
             ".ooo###ooo###.",
             "..............",
             ".............."})},
      {"dashed", TPenStyle::psDash, 3, true, {0, 2}, {50, 2}, 50, 5,
       Rows({"..................................................",
             "##################......##################......##",
             "##################......##################......##",
             "##################......##################......##",
             ".................................................."})},
      {"dash-dot, five wide", TPenStyle::psDashDot, 5, false, {1, 3}, {30, 3}, 32, 7,
       Rows({"................................",
             ".#########oooooo###oooooo#####..",
             ".#########oooooo###oooooo#####..",
             ".#########oooooo###oooooo#####..",
             ".#########oooooo###oooooo#####..",
             ".#########oooooo###oooooo#####..",
             "................................"})},
  };
  // Tracing the leftward case: pixels 12 to 1 run 12, 11, 10 on, 9, 8, 7 brush, 6, 5, 4 on, 3, 2,
  // 1 brush, and the 2-wide pen covers rows 1 and 2 about row 2; the dash-dot case stops after 5
  // of its 9 pixels because the end at 30 is left out.
  for (const Case& c : cases) {
    Surface s(c.w, c.h);
    s.canvas.Pen.Width = c.width;
    s.canvas.Pen.Style = c.style;
    if (c.clear_brush) s.canvas.Brush.SetStyle(TBrushStyle::bsClear);
    s.canvas.MoveTo(c.from.x, c.from.y);
    s.canvas.LineTo(c.to.x, c.to.y);
    EXPECT_EQ(s.Picture(), c.picture) << c.what;
  }
}

// In any direction, the pixels a one-pixel dashed line paints or leaves as gaps are the ones a
// wide pen of the same style paints or leaves as gaps; everything the wide pen paints lies
// within half its width of the line and between its ends.
TEST(CanvasLine, WideStyledPensFollowTheThinLineInEveryDirection) {
  // The ends cover both axes, the diagonals and shallow and steep slopes in all four quadrants.
  const TPoint ends[] = {{20, 0}, {0, -20}, {20, 7}, {-9, 19}, {15, 15}, {-18, -5}, {-13, 13}};
  const TPenStyle styles[] = {TPenStyle::psDot, TPenStyle::psDash, TPenStyle::psDashDotDot};
  for (const TPoint d : ends) {
    for (const TPenStyle style : styles) {
      for (const int width : {2, 3, 6}) {
        for (const bool clear : {false, true}) {
          const TPoint a{25, 25};
          const TPoint b{a.x + d.x, a.y + d.y};
          Surface thin(50, 50), wide(50, 50);
          // Both surfaces get the same style and brush; only the wide one gets a width.
          for (Surface* s : {&thin, &wide}) {
            s->canvas.Pen.Style = style;
            if (clear) s->canvas.Brush.SetStyle(TBrushStyle::bsClear);
            s->canvas.MoveTo(a.x, a.y);
          }
          wide.canvas.Pen.Width = width;
          thin.canvas.LineTo(b.x, b.y);
          wide.canvas.LineTo(b.x, b.y);
          const std::string where = "to " + std::to_string(d.x) + "," + std::to_string(d.y) +
                                    " style " + std::to_string(static_cast<int>(style)) +
                                    " width " + std::to_string(width) + (clear ? " clear" : "");
          const double len = std::hypot(d.x, d.y);
          int dots = 0;
          for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 50; ++x) {
              const TColor t = thin.bmp.GetPixel(x, y);
              const TColor w = wide.bmp.GetPixel(x, y);
              // Each pixel the thin line paints must be pen on the wide one, and each gap it
              // paints with the solid red brush must be red there too.
              if (t == clBlack) {
                ++dots;
                ASSERT_EQ(w, clBlack) << where << " at " << x << "," << y;
              }
              if (t == kRed) {
                ASSERT_EQ(w, kRed) << where << " at " << x << "," << y;
              }
              if (w == clWhite) continue;
              // Distance from the centre line and position along it, in pixel centres.
              const double px = x - a.x, py = y - a.y;
              // The cross product over the length gives the pixel centre's distance from the line
              // through a.
              const double across = std::abs(px * d.y - py * d.x) / len;
              // The dot product over the length gives the pixel centre's position along the line
              // from a.
              const double along = (px * d.x + py * d.y) / len;
              EXPECT_LE(across, width / 2.0 + 1e-9) << where << " at " << x << "," << y;
              // Half a pixel step along the major axis is allowed past each end: for d = (20, 7),
              // the length 21.19 over 20 gives a step of 1.06, so pixels from -0.53 up to 21.19 -
              // 0.53 pass, which leaves the end point out.
              EXPECT_GE(along, -0.5 * len / std::max(std::abs(d.x), std::abs(d.y)) - 1e-9)
                  << where << " at " << x << "," << y;
              EXPECT_LT(along, len - 0.5 * len / std::max(std::abs(d.x), std::abs(d.y)) + 1e-9)
                  << where << " at " << x << "," << y;
            }
          }
          // More than five pen pixels, so the checks above cannot pass on a nearly empty line.
          EXPECT_GT(dots, 5) << where;
          // With a clear brush, the thin line's gap pixels stay white under the wide pen too.
          if (clear) {
            // A solid one-pixel line marks every pixel the thin line covers; those it left white
            // are the thin line's gaps.
            Surface gaps(50, 50);
            gaps.canvas.Pen.Style = TPenStyle::psSolid;
            gaps.canvas.MoveTo(a.x, a.y);
            gaps.canvas.LineTo(b.x, b.y);
            for (int y = 0; y < 50; ++y) {
              for (int x = 0; x < 50; ++x) {
                if (gaps.bmp.GetPixel(x, y) == clBlack && thin.bmp.GetPixel(x, y) == clWhite) {
                  ASSERT_EQ(wide.bmp.GetPixel(x, y), clWhite) << where << " at " << x << "," << y;
                }
              }
            }
          }
        }
      }
    }
  }
}

// A wide dotted frame and polygon carry the pattern round their corners, as one-pixel ones do;
// a wide dotted line far outside the bitmap costs nothing and paints nothing.
TEST(CanvasLine, WideStyledOutlinesCarryThePatternRound) {
  Surface r(16, 12);
  r.canvas.Pen.Width = 3;
  r.canvas.Pen.Style = TPenStyle::psDot;
  r.canvas.Brush.SetStyle(TBrushStyle::bsClear);
  // Along the top rim, row 2, columns 2 to 4 are on, 5 to 7 off, 8 to 10 on and 11 to 13 off, and
  // the count goes on down the right side.
  r.canvas.Rectangle(2, 2, 14, 10);
  // Clockwise from the top-left: 3 on, 3 off, all the way round; pieces end square, so the
  // corners are not filled in.
  EXPECT_EQ(r.Picture(), Rows({
                             "................",
                             "..###...###.....",
                             "..###...###.....",
                             "..###...###.###.",
                             "............###.",
                             "............###.",
                             ".###............",
                             ".###............",
                             ".###.###...###..",
                             ".....###...###..",
                             ".....###...###..",
                             "................",
                         }));

  Surface p(16, 12);
  p.canvas.Pen.Width = 3;
  p.canvas.Pen.Style = TPenStyle::psDot;
  p.canvas.Brush.SetStyle(TBrushStyle::bsClear);
  const TPoint corners[] = {{2, 2}, {13, 2}, {13, 9}, {2, 9}};
  // The polygon's corners are the rectangle's rim: Rectangle(2, 2, 14, 10) paints up to column 13
  // and row 9, so both outlines must match.
  p.canvas.Polygon(corners);
  EXPECT_EQ(p.Picture(), r.Picture());

  Surface far(16, 12);
  far.canvas.Pen.Width = 5;
  far.canvas.Pen.Style = TPenStyle::psDot;
  // This line stays about 2e9 rows above the bitmap and paints nothing.
  far.canvas.MoveTo(-2'000'000'000, -2'000'000'000);
  far.canvas.LineTo(2'000'000'000, -1'999'999'000);
  far.canvas.MoveTo(-2'000'000'000, 5);
  far.canvas.LineTo(2'000'000'000, 5);
  // Only the line along row 5 lands: 5 pixels wide about row 5 covers rows 3 to 7 in all 16
  // columns, 80 pixels.
  EXPECT_EQ(Painted(far.bmp).size(), 16u * 5u);
}

// --- Ellipses and pies -----------------------------------------------------------------------

TEST(CanvasEllipse, FitsTheBoxLessItsRightColumnAndBottomRow) {
  Surface s(11, 9);
  // The box 1, 1, 10, 8 gives an ellipse over columns 1 to 9 and rows 1 to 7.
  s.canvas.Ellipse(1, 1, 10, 8);
  EXPECT_EQ(s.Picture(), Rows({
                             "...........",
                             "...#####...",
                             "..#ooooo#..",
                             ".#ooooooo#.",
                             ".#ooooooo#.",
                             ".#ooooooo#.",
                             "..#ooooo#..",
                             "...#####...",
                             "...........",
                         }));
}

TEST(CanvasEllipse, CornersInEitherOrderAndSymmetric) {
  Surface a(30, 20);
  a.canvas.Ellipse(3, 2, 26, 17);
  Surface b(30, 20);
  b.canvas.Ellipse(26, 17, 3, 2);
  EXPECT_EQ(a.Picture(), b.Picture());
  const auto painted = Painted(a.bmp);
  int min_x = 99, max_x = -1, min_y = 99, max_y = -1;
  for (const auto& [x, y] : painted) {
    min_x = std::min(min_x, x);
    max_x = std::max(max_x, x);
    min_y = std::min(min_y, y);
    max_y = std::max(max_y, y);
    // x becomes 3 + 25 - x, a mirror about the middle of columns 3 to 25; y becomes 2 + 16 - y, a
    // mirror about the middle of rows 2 to 16.
    EXPECT_EQ(a.bmp.GetPixel(3 + 25 - x, y), a.bmp.GetPixel(x, y)) << x << "," << y;
    EXPECT_EQ(a.bmp.GetPixel(x, 2 + 16 - y), a.bmp.GetPixel(x, y)) << x << "," << y;
  }
  // The extents are the box less its right column 26 and bottom row 17.
  EXPECT_EQ(min_x, 3);
  EXPECT_EQ(max_x, 25);
  EXPECT_EQ(min_y, 2);
  EXPECT_EQ(max_y, 16);
}

TEST(CanvasEllipse, ClearBrushDrawsTheRimOnly) {
  Surface s(11, 9);
  s.canvas.Brush.SetStyle(TBrushStyle::bsClear);
  s.canvas.Ellipse(1, 1, 10, 8);
  // The middle stays white while the leftmost and top rim pixels are pen.
  EXPECT_EQ(s.bmp.GetPixel(5, 4), clWhite);
  EXPECT_EQ(s.bmp.GetPixel(1, 4), clBlack);
  EXPECT_EQ(s.bmp.GetPixel(5, 1), clBlack);
}

// The brief's quadrant: box (0,0,21,21), from the ray to the right counter-clockwise to the ray
// up, is the top-right quarter with both radii in the pen.
TEST(CanvasPie, QuarterFromRightToUpIsTheTopRightQuadrant) {
  Surface pie(23, 23);
  // After the box come the start ray's point (21, 10), to the right of the centre (10, 10), and
  // the end ray's point (10, 0), straight up.
  pie.canvas.Pie(0, 0, 21, 21, 21, 10, 10, 0);
  Surface disc(23, 23);
  disc.canvas.Ellipse(0, 0, 21, 21);
  for (int y = 0; y < 23; ++y) {
    for (int x = 0; x < 23; ++x) {
      // Column 10 and row 10 belong to the quadrant, since the radii run along them.
      const bool quadrant = x >= 10 && y <= 10;
      const TColor got = pie.bmp.GetPixel(x, y);
      // Everything outside the quadrant, or outside the full ellipse, stays white.
      if (!quadrant || disc.bmp.GetPixel(x, y) == clWhite) {
        EXPECT_EQ(got, clWhite) << x << "," << y << pie.Picture();
      } else if (x == 10 || y == 10) {
        EXPECT_EQ(got, clBlack) << "radius at " << x << "," << y << pie.Picture();
      } else {
        // Inside the quadrant the slice matches the full ellipse: rim in the pen, brush inside.
        EXPECT_EQ(got, disc.bmp.GetPixel(x, y)) << x << "," << y << pie.Picture();
      }
    }
  }
}

TEST(CanvasPie, SweepsCounterClockwiseAndCoincidentRaysMakeAWholeEllipse) {
  struct Case {
    const char* name;
    std::array<int, 4> rays;
    std::array<bool, 4> quadrants;  // top-right, top-left, bottom-left, bottom-right
  };
  const Case cases[] = {
      {"up to right goes the long way round", {10, 0, 21, 10}, {false, true, true, true}},
      {"left to up", {0, 10, 10, 0}, {true, false, true, true}},
      {"right to left through the top", {21, 10, 0, 10}, {true, true, false, false}},
      {"coincident rays", {21, 4, 21, 4}, {true, true, true, true}},
  };
  // Sample points well inside each quadrant.
  const std::array<std::pair<int, int>, 4> probes{{{15, 5}, {5, 5}, {5, 15}, {15, 15}}};
  // The box 0, 0, 21, 21 has its centre at (10, 10), so each ray point above gives a direction
  // from there.
  for (const auto& c : cases) {
    Surface s(21, 21);
    s.canvas.Pie(0, 0, 21, 21, c.rays[0], c.rays[1], c.rays[2], c.rays[3]);
    for (std::size_t q = 0; q < 4; ++q) {
      const TColor got = s.bmp.GetPixel(probes[q].first, probes[q].second);
      EXPECT_EQ(got, c.quadrants[q] ? kRed : clWhite) << c.name << " quadrant " << q << s.Picture();
    }
  }
}

// Slices round the whole circle cover exactly the ellipse: no gaps between slices and nothing
// outside the rim, whatever the angles.
TEST(CanvasPie, SlicesTileTheEllipse) {
  Surface disc(61, 51);
  disc.canvas.Ellipse(3, 2, 58, 49);
  // These are ray ends, not rim points: some lie outside the box, such as (30, 60), and the seven
  // rays divide the circle unevenly.
  const std::array<std::pair<int, int>, 7> rim{
      {{58, 25}, {49, 2}, {30, 0}, {5, 10}, {3, 40}, {30, 60}, {58, 45}}};
  Surface slices(61, 51);
  // Painted compares only non-white pixels, so the pen and brush colours just make a failing
  // picture readable.
  slices.canvas.Pen.Color = kBlue;
  const TColor colours[] = {kRed, kGreen, clBlack};
  for (std::size_t i = 0; i < rim.size(); ++i) {
    const auto& a = rim[i];
    // The last point pairs with the first, so the seven slices go all the way round.
    const auto& b = rim[(i + 1) % rim.size()];
    slices.canvas.Brush.SetColor(colours[i % 3]);
    slices.canvas.Pie(3, 2, 58, 49, a.first, a.second, b.first, b.second);
  }
  const auto got = Painted(slices.bmp);
  const auto want = Painted(disc.bmp);
  EXPECT_EQ(got, want) << "outside the ellipse:" << Minus(got, want)
                       << "\nuncovered:" << Minus(want, got) << slices.Picture();
}

TEST(CanvasPie, WidePenOutlinesAndFills) {
  Surface s(41, 41);
  s.canvas.Pen.Width = 3;
  s.canvas.Pie(5, 5, 36, 36, 36, 20, 20, 5);
  // (26, 14) lies inside the top-right quadrant, so it takes the brush.
  EXPECT_EQ(s.bmp.GetPixel(26, 14), kRed);
  // The upward radius runs along column 20; the 3-wide pen also covers columns 19 and 21, checked
  // at row 12.
  EXPECT_EQ(s.bmp.GetPixel(20, 19), clBlack);  // radius up, 3 wide
  EXPECT_EQ(s.bmp.GetPixel(21, 12), clBlack);
  EXPECT_EQ(s.bmp.GetPixel(19, 12), clBlack);
  EXPECT_EQ(s.bmp.GetPixel(14, 14), clWhite);  // other quadrant
  EXPECT_EQ(s.bmp.GetPixel(20, 30), clWhite);
}

// Canvases that borrow one rasteriser storage in turn, as the engine's charts do, draw what
// canvases with their own draw: what one leaves there (an ellipse's rows above all) must not
// leak into the next, whose box, pen or bitmap size differ.
TEST(CanvasScratch, ABorrowedStorageDrawsWhatAnOwnOneDraws) {
  struct Shape {
    int w, h;    // the bitmap
    int box[4];  // the ellipse's box
    int pen;     // width
    TPenStyle style;
  };
  const Shape shapes[] = {
      {61, 51, {3, 2, 58, 49}, 1, TPenStyle::psSolid},
      {61, 51, {3, 2, 58, 49}, 1, TPenStyle::psSolid},  // the same again: rows reused
      {61, 51, {3, 2, 58, 49}, 3, TPenStyle::psSolid},  // same box, wider pen
      {61, 51, {3, 2, 58, 49}, 3, TPenStyle::psInsideFrame},
      {61, 51, {3, 2, 58, 49}, 1, TPenStyle::psClear},
      {40, 51, {3, 2, 58, 49}, 1, TPenStyle::psSolid},  // same box, narrower bitmap
      {61, 30, {3, 2, 58, 49}, 1, TPenStyle::psSolid},  // same box, shorter bitmap
      {61, 51, {4, 2, 58, 49}, 1, TPenStyle::psSolid},
      {61, 51, {-20, -9, 30, 70}, 2, TPenStyle::psSolid},
  };
  // One scratch is shared by every borrowed canvas across all the shapes, while each own canvas
  // has storage of its own.
  detail::RasterScratch shared;
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(testing::Message() << shape.w << "x" << shape.h << " box " << shape.box[0] << ","
                                    << shape.box[1] << " pen " << shape.pen);
    TBitmap own_bitmap = MakeBitmap(shape.w, shape.h);
    TBitmap borrowed_bitmap = MakeBitmap(shape.w, shape.h);
    TCanvas own(own_bitmap);
    TCanvas borrowed(borrowed_bitmap, shared);
    // Both canvases get the same calls, so any difference between the two pictures comes from the
    // shared storage.
    for (TCanvas* c : {&own, &borrowed}) {
      c->Pen.Color = clBlack;
      c->Pen.Width = shape.pen;
      c->Pen.Style = shape.style;
      c->Brush.SetColor(kRed);
      c->Ellipse(shape.box[0], shape.box[1], shape.box[2], shape.box[3]);
      c->Brush.SetColor(kGreen);
      c->Pie(shape.box[0], shape.box[1], shape.box[2], shape.box[3], 60, 20, 10, 0);
      c->Pen.Width = 1;
      c->Pen.Style = TPenStyle::psSolid;
      // The triangle's corners follow the bitmap's size, so it changes along with the bitmap.
      c->Polygon(std::array<TPoint, 3>{{{1, 1}, {shape.w - 2, 5}, {7, shape.h - 2}}});
    }
    EXPECT_EQ(Grid(borrowed_bitmap), Grid(own_bitmap));
  }
}

// --- Polygons --------------------------------------------------------------------------------

TEST(CanvasPolygon, AlternateFillLeavesAStarsCentreEmpty) {
  Surface s(21, 21);
  s.canvas.Pen.Style = TPenStyle::psClear;
  // A pentagram drawn in one stroke: its points overlap round a pentagon in the middle.
  const std::array<TPoint, 5> star{{{10, 0}, {16, 20}, {0, 7}, {20, 7}, {4, 20}}};
  s.canvas.Polygon(star);
  // The middle pentagon is covered twice by the one stroke, and the alternate fill leaves such
  // areas unpainted.
  EXPECT_EQ(s.bmp.GetPixel(10, 10), clWhite) << s.Picture();
  EXPECT_EQ(s.bmp.GetPixel(10, 4), kRed) << s.Picture();      // top point
  EXPECT_EQ(s.bmp.GetPixel(3, 8), kRed) << s.Picture();       // left point
  EXPECT_EQ(s.bmp.GetPixel(14, 17), kRed) << s.Picture();     // bottom-right point
  EXPECT_EQ(s.bmp.GetPixel(10, 18), clWhite) << s.Picture();  // between the bottom points
}

TEST(CanvasPolygon, ClosedOutlineAroundTheFill) {
  Surface s(8, 7);
  const std::array<TPoint, 4> square{{{1, 1}, {6, 1}, {6, 5}, {1, 5}}};
  // Unlike Rectangle, the polygon's outline includes its far corners: columns 1 to 6 and rows 1 to
  // 5.
  s.canvas.Polygon(square);
  EXPECT_EQ(s.Picture(), Rows({
                             "........",
                             ".######.",
                             ".#oooo#.",
                             ".#oooo#.",
                             ".#oooo#.",
                             ".######.",
                             "........",
                         }));
}

TEST(CanvasPolygon, DegeneratePointListsDoNotFail) {
  Surface s(8, 7);
  // Empty and single-point lists paint nothing; the two-point list paints its segment and the
  // closing line back from (5, 1), which paints the end the first segment left out.
  s.canvas.Polygon({});
  const std::array<TPoint, 1> one{{{3, 3}}};
  s.canvas.Polygon(one);
  const std::array<TPoint, 2> two{{{1, 1}, {5, 1}}};
  s.canvas.Polygon(two);
  EXPECT_EQ(Painted(s.bmp),
            (std::set<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}));
}

// --- Pixel formats ---------------------------------------------------------------------------

void DrawScene(TCanvas& c) {
  // Mixes filled shapes, a pie, a dotted line and a 2-wide solid line, so every drawing path runs
  // in each format.
  c.Rectangle(1, 1, 9, 7);
  c.Brush.SetColor(kGreen);
  c.Ellipse(10, 1, 20, 11);
  c.Brush.SetColor(kBlue);
  c.Pie(2, 8, 15, 21, 15, 14, 8, 8);
  c.Pen.Style = TPenStyle::psDot;
  c.Brush.SetStyle(TBrushStyle::bsClear);
  c.MoveTo(0, 21);
  c.LineTo(23, 12);
  c.Pen.Style = TPenStyle::psSolid;
  c.Pen.Width = 2;
  c.LineTo(22, 0);
}

TEST(CanvasFormats, EveryFormatDrawsTheSamePicture) {
  Surface reference(24, 22, TPixelFormat::pf24bit);
  DrawScene(reference.canvas);
  // More than 150 painted pixels, so an empty scene cannot compare equal.
  EXPECT_GT(Painted(reference.bmp).size(), 150u);
  for (auto format : {TPixelFormat::pf4bit, TPixelFormat::pf8bit}) {
    Surface s(24, 22, format);
    DrawScene(s.canvas);
    EXPECT_EQ(s.Picture(), reference.Picture()) << FormatName(format);
  }
}

TEST(CanvasFormats, PaletteBitmapsTakeTheNearestEntry) {
  for (auto format : {TPixelFormat::pf4bit, TPixelFormat::pf8bit}) {
    Surface s(4, 3, format);
    // (250, 20, 10) is closest to the red entry.
    s.canvas.Brush.SetColor(ColorFromRGB(250, 20, 10));
    s.canvas.FillRect({0, 0, 2, 3});
    EXPECT_EQ(s.bmp.GetPixel(1, 2), kRed) << FormatName(format);
  }
}

// --- Far outside -----------------------------------------------------------------------------

TEST(CanvasClipping, ShapesFarOutsideDrawNothing) {
  // Near the top of int's range: spans such as 2e9 - (-2e9) = 4e9 exceed 2147483647, so the shapes
  // test overflow as well as clipping.
  constexpr int kBig = 2'000'000'000;
  for (auto format : kFormats) {
    Surface s(16, 12, format);
    TCanvas& c = s.canvas;
    c.Rectangle(kBig / 2, kBig / 2, kBig, kBig);
    c.Rectangle(-kBig, -kBig, -10, 5);
    c.Ellipse(-kBig, 20, kBig, kBig);
    c.Ellipse(30, -kBig, 40, kBig);
    c.Pie(-kBig, -kBig, -kBig + 5, -kBig + 5, 0, 0, 1, 1);
    // This ellipse's box starts at row 13, below the 12-row bitmap.
    c.Pie(-kBig, 13, kBig, kBig, 0, kBig, kBig, kBig);
    const std::array<TPoint, 3> tri{{{-kBig, -kBig}, {kBig, -kBig}, {0, -5}}};
    c.Polygon(tri);
    c.MoveTo(-kBig, -kBig);
    c.LineTo(kBig, -kBig + 1);
    c.MoveTo(-kBig, 12);
    c.LineTo(kBig, 12);
    c.MoveTo(-kBig, kBig);
    c.LineTo(kBig, -kBig + 100);  // crosses the bitmap's columns some 40 rows below it
    // Even a 1000-wide pen stays about 2e9 rows away from the bitmap.
    c.Pen.Width = 1000;
    c.MoveTo(-kBig, -kBig);
    c.LineTo(-kBig + 5, -kBig);
    // Drawing the bitmap onto itself at far offsets copies no pixel.
    c.Draw(kBig, kBig, s.bmp);
    c.Draw(-kBig, 0, s.bmp);
    EXPECT_TRUE(Painted(s.bmp).empty()) << FormatName(format) << s.Picture();
  }
}

TEST(CanvasClipping, HugeShapesOverTheBitmapClipToIt) {
  constexpr int kBig = 2'000'000'000;
  Surface s(16, 12);
  const auto started = std::chrono::steady_clock::now();
  s.canvas.Ellipse(-kBig, -kBig, kBig, kBig);  // its rim is far away: all brush here
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 16; ++x) ASSERT_EQ(s.bmp.GetPixel(x, y), kRed) << x << "," << y;
  }
  s.canvas.Brush.SetColor(kBlue);
  s.canvas.Pie(-kBig, -kBig, kBig, kBig, kBig, 0, 0, -kBig);  // top-right quarter of the plane
  // The pie's radius towards (kBig, 0) from the centre (0, 0) runs along row 0.
  EXPECT_EQ(s.bmp.GetPixel(15, 0), clBlack);                  // the radius along row 0
  EXPECT_EQ(s.bmp.GetPixel(15, 5), kRed);
  s.canvas.MoveTo(-kBig, 6);
  s.canvas.LineTo(kBig, 6);
  s.canvas.MoveTo(-kBig, -kBig);
  s.canvas.LineTo(kBig, kBig);  // the diagonal through (0, 0)
  for (int x = 0; x < 16; ++x) EXPECT_EQ(s.bmp.GetPixel(x, 6), clBlack) << x;
  // (3, 3) lies on the diagonal; (3, 4), just below it and outside the pie's quarter, keeps the
  // ellipse's red.
  EXPECT_EQ(s.bmp.GetPixel(3, 3), clBlack);
  EXPECT_EQ(s.bmp.GetPixel(3, 4), kRed);
  s.canvas.Pen.Width = 5;
  s.canvas.MoveTo(-kBig, 10);
  s.canvas.LineTo(kBig, 10);
  // The 5-wide pen about row 10 covers rows 8 to 12; row 11 is the last row of the bitmap.
  for (int x = 0; x < 16; ++x) EXPECT_EQ(s.bmp.GetPixel(x, 11), clBlack) << x;
  // The one-second bound requires the huge shapes to be clipped rather than walked pixel by pixel
  // over lengths of 4e9.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
}

TEST(CanvasClipping, EmptyBitmapDrawsNothing) {
  TBitmap empty;
  // The bitmap is never sized; LineTo starts from the canvas's default pen position.
  TCanvas c(empty);
  c.Rectangle(0, 0, 10, 10);
  c.Ellipse(0, 0, 10, 10);
  c.Pie(0, 0, 10, 10, 10, 5, 5, 0);
  c.LineTo(10, 10);
  c.FillRect({0, 0, 5, 5});
  // Drawing never resizes the bitmap, so it is still empty.
  EXPECT_TRUE(empty.Empty());
}

// --- Draw ------------------------------------------------------------------------------------

TEST(CanvasDraw, CopiesUnscaledAndClipped) {
  for (auto source_format : kFormats) {
    for (auto target_format : kFormats) {
      TBitmap src = MakeBitmap(5, 3, source_format);
      TCanvas sc(src);
      sc.Brush.SetColor(kBlue);
      sc.FillRect({0, 0, 5, 3});
      src.SetPixel(0, 0, kRed);
      src.SetPixel(4, 2, kGreen);
      src.SetPixel(3, 1, clBlack);
      // At -1 and 4 the 5-pixel source runs past the left and right edges of the 7-pixel target.
      for (int at_x : {1, 2, -1, 4}) {
        Surface s(7, 4, target_format);
        s.canvas.Draw(at_x, 1, src);
        for (int y = 0; y < 4; ++y) {
          for (int x = 0; x < 7; ++x) {
            // Where the shifted source covers the target, its pixel is expected; elsewhere the
            // target stays white.
            const TColor want =
                x - at_x >= 0 && x - at_x < 5 && y >= 1 ? src.GetPixel(x - at_x, y - 1) : clWhite;
            EXPECT_EQ(s.bmp.GetPixel(x, y), want)
                << FormatName(source_format) << " onto " << FormatName(target_format) << " at "
                << at_x << ": " << x << "," << y << s.Picture();
          }
        }
      }
    }
  }
}

TEST(CanvasDraw, MapsColoursIntoADifferentPalette) {
  TBitmap src;
  src.SetPixelFormat(TPixelFormat::pf8bit);
  // Neither colour is in the target palette: (10, 0, 250) is expected to map to blue and (240,
  // 240, 240) to white.
  src.SetPalette({ColorFromRGB(10, 0, 250), ColorFromRGB(240, 240, 240)});
  src.SetSize(2, 1);
  src.SetPixel(1, 0, ColorFromRGB(240, 240, 240));
  Surface s(2, 1, TPixelFormat::pf4bit);
  s.canvas.Draw(0, 0, src);
  EXPECT_EQ(Row0(s.bmp), "+.");
}

// --- Log -------------------------------------------------------------------------------------

TEST(CanvasLog, RecordsShapeCallsWithTheirCoordinates) {
  Surface s(10, 10);
  CanvasLog log;
  s.canvas.SetLog(&log);
  s.canvas.Pen.Width = 2;
  // The corners are logged as given, before they are put in order, along with the pen width and
  // brush colour at the time of the call.
  s.canvas.Rectangle(5, 6, 1, 2);
  s.canvas.Pie(0, 0, 9, 9, 9, 4, 4, 0);
  const std::array<TPoint, 3> tri{{{1, 1}, {5, 1}, {3, 4}}};
  s.canvas.Polygon(tri);
  s.canvas.MoveTo(1, 2);
  s.canvas.LineTo(3, 4);
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0].kind, CanvasOp::kRectangle);
  EXPECT_EQ(log[0].args, (std::vector<int>{5, 6, 1, 2}));
  EXPECT_EQ(log[0].pen_width, 2);
  EXPECT_EQ(log[0].brush, kRed);
  // The pie's eight arguments, in call order.
  EXPECT_EQ(log[1].args, (std::vector<int>{0, 0, 9, 9, 9, 4, 4, 0}));
  // The polygon's points, flattened to x, y pairs.
  EXPECT_EQ(log[2].args, (std::vector<int>{1, 1, 5, 1, 3, 4}));
  // MoveTo is logged too, which makes five entries.
  EXPECT_EQ(log[3].kind, CanvasOp::kMoveTo);
  EXPECT_EQ(log[4].kind, CanvasOp::kLineTo);
  EXPECT_EQ(log[4].args, (std::vector<int>{3, 4}));
}

// --- Debug dump ------------------------------------------------------------------------------

TEST(DebugDump, WritesABinaryPPM) {
  TBitmap b = MakeBitmap(3, 2, TPixelFormat::pf4bit);
  b.SetPixel(0, 0, kRed);
  b.SetPixel(2, 1, kBlue);
  const std::string path = ::testing::TempDir() + "canvas_dump.ppm";
  WritePPM(b, path);
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string header = "P6\n3 2\n255\n";
  // 3 by 2 pixels at 3 bytes each give 18 bytes after the header.
  ASSERT_EQ(bytes.size(), header.size() + 18);
  EXPECT_EQ(bytes.substr(0, header.size()), header);
  const std::string pixels = bytes.substr(header.size());
  const std::string expected{
      "\xff\x00\x00\xff\xff\xff\xff\xff\xff"
      "\xff\xff\xff\xff\xff\xff\x00\x00\xff",
      18};
  EXPECT_EQ(pixels, expected);
  // The dump is removed so the temporary folder is left as it was.
  std::remove(path.c_str());
}

TEST(DebugDump, UnwritablePathRaises) {
  TBitmap b = MakeBitmap(1, 1);
  // A path whose folder does not exist makes WritePPM raise Exception.
  EXPECT_THROW(WritePPM(b, "/nonexistent-directory/x.ppm"), Exception);
}

}  // namespace
}  // namespace pv
