// Text on the canvas: font resolution and metrics, measuring, the text cell and its alignment,
// turned text, opaque and clear backgrounds, decoding, multi-line text and aliasing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/GlyphSource.h"
#include "surface/Canvas.h"
#include "surface/Utf8.h"
#include "surface/gdi_reference.h"

namespace pv {
namespace {


constexpr TColor kBackground = ColorFromRGB(0, 128, 0);
constexpr TColor kBrush = ColorFromRGB(255, 255, 0);
constexpr TColor kInk = ColorFromRGB(0, 0, 255);

// A 24-bit bitmap filled with the background, and a canvas with distinct brush and ink.
struct TextFixture {
  TBitmap bmp;
  TCanvas canvas{bmp};

  explicit TextFixture(int w = 160, int h = 120) {
    bmp.SetSize(w, h);
    for (int y = 0; y < h; ++y) bmp.FillSpan(y, 0, w, bmp.MapColor(kBackground));
    canvas.Brush.SetColor(kBrush);
    canvas.Font.Color = kInk;
  }

  // The bounding box of pixels equal to (or, with `invert`, different from) a colour;
  // an empty rect when there are none.
  TRect Box(TColor color, bool invert = false) const {
    TRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int y = 0; y < bmp.Height(); ++y) {
      for (int x = 0; x < bmp.Width(); ++x) {
        if ((bmp.GetPixel(x, y) == color) != invert) {
          r.Left = std::min(r.Left, x);
          r.Top = std::min(r.Top, y);
          r.Right = std::max(r.Right, x + 1);
          r.Bottom = std::max(r.Bottom, y + 1);
        }
      }
    }
    return r.Left == INT32_MAX ? TRect{} : r;
  }
  TRect Painted() const { return Box(kBackground, true); }
  int Count(TColor color) const {
    int n = 0;
    for (int y = 0; y < bmp.Height(); ++y) {
      for (int x = 0; x < bmp.Width(); ++x) n += bmp.GetPixel(x, y) == color ? 1 : 0;
    }
    return n;
  }
};

// --- Fonts ------------------------------------------------------------------------------------

struct FaceCase {
  const char* name;
  bool bold;
  bool italic;
  const char* family;  // nullptr: any family, as long as it has glyphs
  const char* style;
};

TEST(GlyphSourceTest, ResolvesFaceNamesThroughFontconfig) {
  const FaceCase cases[] = {
      {"Arial", false, false, "Liberation Sans", "Regular"},
      {"Arial", true, false, "Liberation Sans", "Bold"},
      {"Arial", false, true, "Liberation Sans", "Italic"},
      {"Arial", true, true, "Liberation Sans", "Bold Italic"},
      {"No Such Face 12345", false, false, nullptr, nullptr},
      {"", false, false, nullptr, nullptr},
  };
  for (const FaceCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.bold ? " bold" : "") + (c.italic ? " italic" : ""));
    auto font = GlyphSource::Default().Open({.name = c.name, .height = -11, .bold = c.bold,
                                             .italic = c.italic});
    ASSERT_NE(font, nullptr);
    if (c.family != nullptr) {
      EXPECT_EQ(font->FamilyName(), c.family);
      EXPECT_EQ(font->StyleName(), c.style);
    }
    EXPECT_GT(font->Advance(U'a'), 0);
  }
}

TEST(GlyphSourceTest, UnknownFaceFallsBackToASansFace) {
  auto font = GlyphSource::Default().Open({.name = "No Such Face 12345", .height = -11});
  EXPECT_NE(font->FamilyName().find("Sans"), std::string::npos) << font->FamilyName();
}

TEST(GlyphSourceTest, MissingBoldAndItalicFacesAreSynthesised) {
  // A family with a single face; skipped where it is not installed.
  const char* family = "Droid Sans Fallback";
  if (GlyphSource::Default().Open({.name = family})->FamilyName() != family) {
    GTEST_SKIP() << family << " is not installed";
  }
  auto ink = [&](std::uint8_t style) {
    TextFixture f;
    f.canvas.Font.Name = family;
    f.canvas.Font.Style = style;
    f.canvas.TextOut(4, 4, "Abc");
    return std::make_pair(f.canvas.TextWidth("Abc"), f.Count(kInk));
  };
  const auto regular = ink(0);
  const auto bold = ink(fsBold);
  const auto italic = ink(fsItalic);
  EXPECT_EQ(bold.first, regular.first + 3);  // one pixel more a glyph
  EXPECT_GT(bold.second, regular.second);
  EXPECT_EQ(italic.first, regular.first);
}

TEST(CanvasTextTest, EightPointArialHasTheWindowsMetrics) {
  TBitmap bmp;
  TCanvas canvas(bmp);
  canvas.Font.Name = "Arial";
  canvas.Font.SetSize(8);
  ASSERT_EQ(canvas.Font.Height, -11);
  const TTextMetric tm = canvas.GetTextMetrics();
#ifdef _WIN32
  const TTextMetric gdi = GdiMetrics(-11);
  EXPECT_EQ(tm.tmAscent, gdi.tmAscent);
  EXPECT_EQ(tm.tmDescent, gdi.tmDescent);
  EXPECT_EQ(tm.tmHeight, gdi.tmHeight);
  EXPECT_EQ(canvas.TextHeight("Wg"), gdi.tmHeight);
  EXPECT_EQ(canvas.TextExtent("").cy, gdi.tmHeight);
#else
  EXPECT_EQ(tm.tmAscent, 10);
  EXPECT_EQ(tm.tmDescent, 3);
  EXPECT_EQ(tm.tmHeight, 13);
  EXPECT_EQ(canvas.TextHeight("Wg"), 13);
  EXPECT_EQ(canvas.TextExtent("").cy, 13);
#endif
}

TEST(CanvasTextTest, PositiveHeightIsTheCellHeight) {
  TBitmap bmp;
  TCanvas canvas(bmp);
  canvas.Font.Height = 13;  // the cell of 8-point Arial
#ifdef _WIN32
  // Wine's GDI gives a cell a pixel taller than asked for some heights; ours is GDI's.
  for (int h : {5, 13, 16, 24, 40}) {
    canvas.Font.Height = h;
    const TTextMetric tm = canvas.GetTextMetrics();
    const TTextMetric gdi = GdiMetrics(h);
    EXPECT_EQ(tm.tmHeight, gdi.tmHeight) << h;
    EXPECT_EQ(tm.tmAscent, gdi.tmAscent) << h;
    EXPECT_GE(tm.tmHeight, h - 2) << h;
    EXPECT_LE(tm.tmHeight, h + 1) << h;
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  }
#else
  EXPECT_EQ(canvas.GetTextMetrics().tmHeight, 13);
  EXPECT_EQ(canvas.GetTextMetrics().tmAscent, 10);
  for (int h : {5, 16, 24, 40}) {
    canvas.Font.Height = h;
    const TTextMetric tm = canvas.GetTextMetrics();
    EXPECT_LE(tm.tmHeight, h) << h;
    EXPECT_GE(tm.tmHeight, h - 2) << h;
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  }
#endif
}

TEST(CanvasTextTest, BoldAndItalicChangeTheFace) {
  TBitmap bmp;
  TCanvas canvas(bmp);
  const int regular = canvas.TextWidth("Bold words");
  canvas.Font.Style = fsBold;
  EXPECT_GT(canvas.TextWidth("Bold words"), regular);
  canvas.Font.Style = fsUnderline;  // decoration only: same face, same advances
  EXPECT_EQ(canvas.TextWidth("Bold words"), regular);
}

// --- Measuring --------------------------------------------------------------------------------

TEST(CanvasTextTest, WidthIsTheSumOfHintedAdvances) {
  TBitmap bmp;
  TCanvas canvas(bmp);
  auto font = GlyphSource::Default().Open({.name = "Arial", .height = -11});
  const std::string text = "Sales 2024 (Q1) \xC3\xA9t\xC3\xA9 \xE2\x82\xAC";  // été €
  const std::u32string decoded = U"Sales 2024 (Q1) \u00E9t\u00E9 \u20AC";
  int sum = 0;
  for (char32_t cp : decoded) sum += font->Advance(cp);
  EXPECT_GT(sum, 0);
  EXPECT_EQ(canvas.TextWidth(text), sum);
  EXPECT_EQ(canvas.TextExtent(text), (TSize{sum, canvas.GetTextMetrics().tmHeight}));
#ifdef _WIN32
  // The platform lays the same text out just as wide.
  EXPECT_EQ(sum, GdiTextWidth(decoded, -11));
#else
  EXPECT_EQ(canvas.GetTextMetrics().tmHeight, 13);
#endif
  EXPECT_EQ(canvas.TextWidth(""), 0);
  // Each glyph takes whole pixels, so widths add up exactly.
  EXPECT_EQ(canvas.TextWidth("Sales"), canvas.TextWidth("Sa") + canvas.TextWidth("les"));
}

TEST(CanvasTextTest, ExtentIsUnrotatedForATurnedFont) {
  TBitmap bmp;
  TCanvas canvas(bmp);
  const TSize flat = canvas.TextExtent("Turned");
  canvas.Font.Escapement = 900;
  EXPECT_EQ(canvas.TextExtent("Turned"), flat);
}

TEST(CanvasTextTest, FollowsFontChangesBetweenCalls) {
  TBitmap bmp;
  TCanvas canvas(bmp);
  const int small = canvas.TextWidth("Resize me");
  canvas.Font.Height = -22;
  EXPECT_GT(canvas.TextWidth("Resize me"), small);
  EXPECT_GT(canvas.GetTextMetrics().tmHeight, 13);
  canvas.Font.Height = -11;
  EXPECT_EQ(canvas.TextWidth("Resize me"), small);
}

// --- Decoding ---------------------------------------------------------------------------------

TEST(CanvasTextTest, InvalidUtf8DecodesToReplacementCharacters) {
  struct Case {
    const char* bytes;
    std::u32string decoded;
  };
  const Case cases[] = {
      {"\xFF", U"\uFFFD"},
      {"a\xC3", U"a\uFFFD"},                        // truncated pair
      {"\xC3(", U"\uFFFD("},                        // bad continuation
      {"\xE2\x82", U"\uFFFD\uFFFD"},                // truncated triple, byte by byte
      {"\xC0\xAF", U"\uFFFD\uFFFD"},                // overlong
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},      // surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\xF0\x9F\x98\x80!", U"\U0001F600!"},        // valid, outside the BMP
  };
  auto font = GlyphSource::Default().Open({.name = "Arial", .height = -11});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    int expected = 0;
    for (char32_t cp : c.decoded) expected += font->Advance(cp);
    TextFixture f;
    EXPECT_EQ(f.canvas.TextWidth(c.bytes), expected);
    f.canvas.Brush.SetStyle(TBrushStyle::bsClear);
    EXPECT_NO_THROW(f.canvas.TextOut(10, 10, c.bytes));
    EXPECT_GT(f.Count(kInk), 0);  // the replacement (or .notdef) glyph draws something
  }
}

// --- The text cell ----------------------------------------------------------------------------

TEST(CanvasTextTest, AlignmentPlacesTheCellAtTheAnchor) {
  struct Case {
    unsigned align;
    const char* name;
  };
  const Case cases[] = {
      {taLeft | taTop, "left top"},         {taRight | taBottom, "right bottom"},
      {taCenter | taTop, "center top"},     {taLeft | taBaseline, "left baseline"},
      {taRight | taTop, "right top"},       {taCenter | taBottom, "center bottom"},
      {taCenter | taBaseline, "center baseline"},
  };
  const int x = 80, y = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextFixture f;
    const TSize ext = f.canvas.TextExtent("Hog 17");
    const int ascent = f.canvas.GetTextMetrics().tmAscent;
    f.canvas.SetTextAlign(c.align);
    f.canvas.TextOut(x, y, "Hog 17");
    int left = x;
    if ((c.align & taCenter) == taCenter) {
      left = x - ext.cx / 2;
    } else if (c.align & taRight) {
      left = x - ext.cx;
    }
    int top = y;
    if ((c.align & taBaseline) == taBaseline) {
      top = y - ascent;
    } else if (c.align & taBottom) {
      top = y - ext.cy;
    }
    // The opaque cell covers exactly [left, left+cx) x [top, top+cy) and the ink stays in it.
    EXPECT_EQ(f.Painted(), (TRect{left, top, left + ext.cx, top + ext.cy}));
    EXPECT_EQ(f.Count(kBackground), 160 * 120 - ext.cx * ext.cy);
    EXPECT_GT(f.Count(kInk), 0);
  }
}

TEST(CanvasTextTest, BaselineAlignmentSetsLettersOnTheAnchorRow) {
  TextFixture f;
  f.canvas.Brush.SetStyle(TBrushStyle::bsClear);
  f.canvas.SetTextAlign(taLeft | taBaseline);
  f.canvas.TextOut(20, 50, "HE");
  const TRect ink = f.Box(kInk);
  EXPECT_EQ(ink.Bottom, 50);                  // capitals stand on the baseline
  EXPECT_NEAR(ink.Top, 50 - 8, 1);            // and are about 8 pixels tall at 8 points
}

TEST(CanvasTextTest, ClearBrushLeavesTheBackground) {
  TextFixture solid;
  solid.canvas.TextOut(10, 10, "Clear?");
  TextFixture clear;
  clear.canvas.Brush.SetStyle(TBrushStyle::bsClear);
  clear.canvas.TextOut(10, 10, "Clear?");
  EXPECT_EQ(clear.Count(kBrush), 0);
  EXPECT_EQ(clear.Count(kInk), solid.Count(kInk));
  EXPECT_EQ(clear.Box(kInk), solid.Box(kInk));
  // Setting a colour makes the brush solid again.
  clear.canvas.Brush.SetColor(kBrush);
  clear.canvas.TextOut(10, 40, "Clear?");
  EXPECT_GT(clear.Count(kBrush), 0);
}

TEST(CanvasTextTest, TextIsAliasedToExactColours) {
  TextFixture f;
  f.canvas.Font.Height = -15;
  f.canvas.Font.Style = fsBold | fsItalic | fsUnderline;
  f.canvas.TextOut(5, 5, "Smooth? @%&");
  f.canvas.Font.Escapement = 300;
  f.canvas.TextOut(20, 110, "Turned 30 degrees");
  std::set<TColor> seen;
  for (int y = 0; y < f.bmp.Height(); ++y) {
    for (int x = 0; x < f.bmp.Width(); ++x) seen.insert(f.bmp.GetPixel(x, y));
  }
  EXPECT_EQ(seen, (std::set<TColor>{kBackground, kBrush, kInk}));
}

TEST(CanvasTextTest, PaletteBitmapTakesOnlyPaletteEntries) {
  TBitmap bmp;
  bmp.SetPixelFormat(TPixelFormat::pf4bit);
  bmp.SetPalette({clWhite, clBlack, ColorFromRGB(255, 0, 0), ColorFromRGB(0, 0, 255)});
  bmp.SetSize(80, 30);
  TCanvas canvas(bmp);
  canvas.Brush.SetColor(ColorFromRGB(250, 5, 5));  // nearest entry: red
  canvas.Font.Color = ColorFromRGB(0, 0, 240);     // nearest entry: blue
  canvas.TextOut(2, 2, "Palette 4");
  std::set<int> indices;
  for (int y = 0; y < bmp.Height(); ++y) {
    const std::uint8_t* row = bmp.ScanLine(y);
    for (int x = 0; x < bmp.Width(); ++x) indices.insert((x & 1) ? row[x >> 1] & 0xF : row[x >> 1] >> 4);
  }
  EXPECT_EQ(indices, (std::set<int>{0, 2, 3}));
}

// On a 4-bit bitmap narrow glyphs are written a row at a time, on a 24-bit one span by span:
// the same texts, at every parity of the first column, partly off every edge, in faces narrow
// and wide (wider glyphs than a row word holds go span by span on both), must colour the same
// pixels.
TEST(CanvasTextTest, PaletteAndTrueColourTextColourTheSamePixels) {
  const std::vector<TColor> palette = {kBackground, kBrush, kInk, clBlack};
  struct Place {
    int x, y;
  };
  for (int height : {-8, -13, -40, -90}) {
    SCOPED_TRACE(testing::Message() << "font height " << height);
    TBitmap four;
    four.SetPixelFormat(TPixelFormat::pf4bit);
    four.SetPalette(palette);
    four.SetSize(151, 77);
    TBitmap full;
    full.SetSize(151, 77);
    full.FillRect(0, 0, 151, 77, full.MapColor(kBackground));
    for (TBitmap* b : {&four, &full}) {
      TCanvas canvas(*b);
      canvas.Font.Height = height;
      canvas.Font.Style = fsBold;
      canvas.Font.Color = kInk;
      canvas.Brush.SetStyle(TBrushStyle::bsClear);
      for (const Place p : {Place{0, 0}, Place{1, 20}, Place{2, 40}, Place{3, 60}, Place{-5, 30},
                            Place{120, 10}, Place{121, 70}, Place{60, -6}, Place{61, 66}}) {
        canvas.TextOut(p.x, p.y, "Wim mg 0,9%");
      }
      canvas.Font.Style = fsItalic;
      canvas.TextOut(140, 66, "WWW");
    }
    int different = 0;
    for (int y = 0; y < four.Height(); ++y) {
      for (int x = 0; x < four.Width(); ++x)
        different += four.GetPixel(x, y) != full.GetPixel(x, y);
    }
    EXPECT_EQ(different, 0);
  }
}

TEST(CanvasTextTest, UnderlineAndStrikeOutSpanTheCell) {
  TextFixture plain;
  plain.canvas.Brush.SetStyle(TBrushStyle::bsClear);
  plain.canvas.SetTextAlign(taLeft | taBaseline);
  plain.canvas.TextOut(10, 40, "a b");
  const int cx = plain.canvas.TextWidth("a b");
  for (std::uint8_t style : {fsUnderline, fsStrikeOut}) {
    SCOPED_TRACE(style == fsUnderline ? "underline" : "strike-out");
    TextFixture decorated;
    decorated.canvas.Brush.SetStyle(TBrushStyle::bsClear);
    decorated.canvas.SetTextAlign(taLeft | taBaseline);
    decorated.canvas.Font.Style = style;
    decorated.canvas.TextOut(10, 40, "a b");
    // Rows that gained ink are inked across the whole cell width (the space included).
    int full_rows = 0;
    for (int y = 0; y < 120; ++y) {
      bool gained = false, full = true;
      for (int x = 0; x < 160; ++x) {
        const bool was = plain.bmp.GetPixel(x, y) == kInk;
        const bool is = decorated.bmp.GetPixel(x, y) == kInk;
        EXPECT_TRUE(is || !was);
        gained = gained || (is && !was);
        if (x >= 10 && x < 10 + cx) full = full && is;
      }
      if (gained) {
        EXPECT_TRUE(full) << "row " << y;
        full_rows += full ? 1 : 0;
        EXPECT_EQ(y >= 40, style == fsUnderline);  // underline below the baseline, strike-out above
      }
    }
    EXPECT_GE(full_rows, 1);
  }
}

// --- Turned text ------------------------------------------------------------------------------

TEST(CanvasTextTest, QuarterTurnsAreThePlainTextTurnedPixelForPixel) {
  // Where the plain text's pixel (x + u, y + v) lands when turned about the anchor (x, y):
  // a pixel is the square right of and below its coordinates.
  struct Case {
    int escapement;
    TPoint (*turn)(int u, int v);
  };
  const Case cases[] = {
      {900, [](int u, int v) { return TPoint{v, -u - 1}; }},
      {1800, [](int u, int v) { return TPoint{-u - 1, -v - 1}; }},
      {2700, [](int u, int v) { return TPoint{-v - 1, u}; }},
      {-900, [](int u, int v) { return TPoint{-v - 1, u}; }},
  };
  const int x = 80, y = 60;
  for (unsigned align : {taLeft | taTop, taRight | taBaseline}) {
    TextFixture plain;
    plain.canvas.Font.Style = fsUnderline;
    plain.canvas.SetTextAlign(align);
    plain.canvas.TextOut(x, y, "Up 42");
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "escapement " << c.escapement << " align " << align);
      TextFixture turned;
      turned.canvas.Font.Style = fsUnderline;
      turned.canvas.Font.Escapement = c.escapement;
      turned.canvas.SetTextAlign(align);
      turned.canvas.TextOut(x, y, "Up 42");
      int mismatches = 0;
      for (int v = -y; v < 120 - y; ++v) {
        for (int u = -x; u < 160 - x; ++u) {
          const TPoint p = c.turn(u, v);
          const TColor there = turned.bmp.GetPixel(x + p.x, y + p.y);
          if (there != -1) mismatches += plain.bmp.GetPixel(x + u, y + v) != there;
        }
      }
      EXPECT_EQ(mismatches, 0);
    }
  }
}

TEST(CanvasTextTest, NinetyDegreesReadsFromBottomToTop) {
  TextFixture f;
  f.canvas.Font.Escapement = 900;
  const TSize ext = f.canvas.TextExtent("I        ");
  f.canvas.TextOut(40, 100, "I        ");
  // The cell's top-left corner is at the anchor: the cell runs up from it, its top side left.
  EXPECT_EQ(f.Painted(), (TRect{40, 100 - ext.cx, 40 + ext.cy, 100}));
  // The first letter is at the bottom, next to the anchor.
  const TRect ink = f.Box(kInk);
  EXPECT_GE(ink.Top, 100 - f.canvas.TextWidth("I"));
  EXPECT_GE(ink.Bottom, 100 - 3);  // only the side bearing before the stem
  EXPECT_LE(ink.Bottom, 100);
  // The stem of the I is vertical text's horizontal bar, ascent pixels deep from the top side.
  EXPECT_LE(ink.Right, 40 + f.canvas.GetTextMetrics().tmAscent);
}

TEST(CanvasTextTest, OddAnglesDrawInsideTheTurnedCell) {
  TextFixture f(200, 200);
  f.canvas.Font.Escapement = 450;
  const TSize ext = f.canvas.TextExtent("Diagonal");
  f.canvas.TextOut(40, 150, "Diagonal");
  const TRect painted = f.Painted();
  const double side = (ext.cx + ext.cy) / std::sqrt(2.0);  // the turned cell's bounding box
  EXPECT_NEAR(painted.Left, 40, 1);
  EXPECT_NEAR(painted.Width(), side, 2);
  EXPECT_NEAR(painted.Height(), side, 2);
  EXPECT_NEAR(painted.Bottom, 150 + ext.cy / std::sqrt(2.0), 2);
  EXPECT_GT(f.Count(kInk), 20);
}

// --- Multi-line text --------------------------------------------------------------------------

TEST(CanvasTextTest, CalcRectMeasuresEveryLine) {
  struct Case {
    const char* text;
    int lines;
    const char* widest;
  };
  const Case cases[] = {
      {"One line", 1, "One line"},
      {"First\nSecond line", 2, "Second line"},
      {"Wider first\r\nx", 2, "Wider first"},
      {"a\rbb\rccc", 3, "ccc"},
      {"a\n\nb", 3, "a"},
      {"trailing\n", 1, "trailing"},
      {"", 0, ""},
  };
  TBitmap bmp;
  TCanvas canvas(bmp);
  const int lh = canvas.GetTextMetrics().tmHeight;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TRect r{5, 7, 5, 7};
    EXPECT_EQ(canvas.DrawTextEx(c.text, r, dtCalcRect), c.lines * lh);
    EXPECT_EQ(r, (TRect{5, 7, 5 + canvas.TextWidth(c.widest), 7 + c.lines * lh}));
  }
}

TEST(CanvasTextTest, DrawTextDrawsLinesBelowEachOther) {
  TextFixture lines;
  TRect r{10, 20, 10, 20};
  lines.canvas.DrawTextEx("Top line\nBottom", r, dtNoClip);
  TextFixture single;
  const int lh = single.canvas.GetTextMetrics().tmHeight;
  single.canvas.TextOut(10, 20, "Top line");
  single.canvas.TextOut(10, 20 + lh, "Bottom");
  int mismatches = 0;
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 160; ++x) mismatches += lines.bmp.GetPixel(x, y) != single.bmp.GetPixel(x, y);
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(r, (TRect{10, 20, 10, 20}));  // drawing leaves the rectangle alone
}

TEST(CanvasTextTest, DrawingCallsAreLogged) {
  TBitmap bmp;
  bmp.SetSize(50, 50);
  TCanvas canvas(bmp);
  CanvasLog log;
  canvas.SetLog(&log);
  canvas.Font.Escapement = 900;
  canvas.SetTextAlign(taRight | taBottom);
  canvas.TextOut(3, 4, "abc");
  TRect r{1, 2, 1, 2};
  canvas.DrawTextEx("x\ny", r, dtCalcRect);
  canvas.DrawTextEx("x\ny", r, dtNoClip);
  canvas.TextWidth("not drawn");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].kind, CanvasOp::kTextOut);
  EXPECT_EQ(log[0].args, (std::vector<int>{3, 4}));
  EXPECT_EQ(log[0].text, "abc");
  EXPECT_EQ(log[0].escapement, 900);
  EXPECT_EQ(log[0].align, taRight | taBottom);
  EXPECT_EQ(log[1].kind, CanvasOp::kDrawText);
  EXPECT_EQ(log[1].args, (std::vector<int>{1, 2}));
}

TEST(CanvasTextTest, SetTextAlignReturnsThePreviousFlags) {
  TBitmap bmp;
  TCanvas canvas(bmp);
  EXPECT_EQ(canvas.GetTextAlign(), taLeft | taTop);
  EXPECT_EQ(canvas.SetTextAlign(taCenter | taBaseline), taLeft | taTop);
  EXPECT_EQ(canvas.SetTextAlign(taLeft), taCenter | taBaseline);
}

// --- Robustness -------------------------------------------------------------------------------

TEST(CanvasTextTest, ExtremeInputsAreClippedNotFatal) {
  struct Case {
    int x, y, height, escapement;
  };
  const Case cases[] = {
      {INT32_MAX, INT32_MAX, -11, 0},   {INT32_MIN, INT32_MIN, -11, 0},
      {INT32_MAX, 10, -11, 900},        {-5, -5, -11, 1800},
      {10, 10, -100000, 0},             {10, 10, 100000, 450},
      {10, 10, 0, 0},                   {INT32_MIN, INT32_MAX, -40, 1234},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " h " << c.height);
    TextFixture f(40, 30);
    f.canvas.Font.Height = c.height;
    f.canvas.Font.Escapement = c.escapement;
    f.canvas.SetTextAlign(taCenter | taBaseline);
    EXPECT_NO_THROW(f.canvas.TextOut(c.x, c.y, "Far away"));
    TRect r{c.x, c.y, c.x, c.y};
    EXPECT_NO_THROW(f.canvas.DrawTextEx("a\nb", r, dtNoClip));
  }
  TBitmap empty;
  TCanvas canvas(empty);
  EXPECT_NO_THROW(canvas.TextOut(0, 0, "nothing to draw on"));
}

TEST(CanvasTextTest, SeparateCanvasesDrawOnSeparateThreads) {
  auto draw = [](int height, TBitmap& out) {
    out.SetSize(120, 40);
    TCanvas canvas(out);
    canvas.Font.Height = height;
    for (int i = 0; i < 20; ++i) {
      canvas.Font.Escapement = (i % 4) * 900 + (i % 3) * 150;
      canvas.TextOut(60, 20, "Thread \xE2\x82\xAC" + std::to_string(i));
    }
  };
  const int heights[] = {-9, -10, -14, -17};
  std::vector<TBitmap> expected(4), got(4);
  // The threads go first, so they open the fonts and fill the caches concurrently.
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back(draw, heights[i], std::ref(got[i]));
  for (auto& t : threads) t.join();
  for (int i = 0; i < 4; ++i) draw(heights[i], expected[i]);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(std::equal(expected[i].Bits().begin(), expected[i].Bits().end(),
                           got[i].Bits().begin(), got[i].Bits().end()));
  }
}

// --- Glyphs outside the bitmap and the glyph cache --------------------------------------------

// Random text from a mix of scripts, symbols and code points no installed face has.
std::string RandomText(std::mt19937& rng, int length) {
  static constexpr std::pair<char32_t, char32_t> kRanges[] = {
      {0x21, 0x7E},     {0xA1, 0x17F},    {0x391, 0x3C9}, {0x410, 0x44F},
      {0x2190, 0x21FF}, {0x2500, 0x257F}, {0x4E00, 0x4FFF}, {0xFB00, 0xFB06}};
  std::string text;
  for (int i = 0; i < length; ++i) {
    const auto& [lo, hi] = kRanges[rng() % std::size(kRanges)];
    AppendUtf8(text, lo + static_cast<char32_t>(rng() % (hi - lo + 1)));
  }
  return text;
}

// A glyph that lands wholly outside the bitmap is skipped without being rendered. The same text
// drawn into a bitmap with a wide margin all round, where those glyphs do get drawn, must show
// the same pixels in the window that matches the small bitmap.
TEST(GlyphCullingTest, SkippedGlyphsLeaveThePixelsAsTheyWere) {
  struct Face {
    const char* name;
    bool bold;
    bool italic;
  };
  const Face faces[] = {{"Arial", false, false},       {"Times New Roman", true, false},
                        {"DejaVu Sans", false, true},  {"Courier New", true, true},
                        {"DejaVu Sans Mono", true, true}};
  const int heights[] = {-11, -37, -150};
  const int angles[] = {0, 900, 1800, 2700, 333, 1234, 2250, 3417};
  constexpr int kW = 150, kH = 100, kMargin = 700;
  std::mt19937 rng(20261213);
  int compared = 0;
  for (const Face& face : faces) {
    for (const int height : heights) {
      for (const int angle : angles) {
        TBitmap small, large;
        small.SetPixelFormat(TPixelFormat::pf8bit);
        small.SetPalette({clWhite, clBlack, ColorFromRGB(255, 0, 0)});
        small.SetSize(kW, kH);
        large.SetPixelFormat(TPixelFormat::pf8bit);
        large.SetPalette({clWhite, clBlack, ColorFromRGB(255, 0, 0)});
        large.SetSize(kW + 2 * kMargin, kH + 2 * kMargin);
        TCanvas a(small), b(large);
        for (TCanvas* c : {&a, &b}) {
          c->Font.Name = face.name;
          c->Font.Height = height;
          c->Font.Style = static_cast<std::uint8_t>((face.bold ? fsBold : 0) |
                                                    (face.italic ? fsItalic : 0));
          c->Font.Escapement = angle;
          c->Font.Color = clBlack;
          c->Brush.SetStyle(TBrushStyle::bsClear);
        }
        for (int round = 0; round < 3; ++round) {
          const std::string text = RandomText(rng, 12 + static_cast<int>(rng() % 20));
          const int span = 300 + 2 * -height;
          const int x = static_cast<int>(rng() % (kW + 2 * span)) - span;
          const int y = static_cast<int>(rng() % (kH + 2 * span)) - span;
          const unsigned align = (round == 1 ? taCenter : 0) | (round == 2 ? taBaseline : 0);
          a.SetTextAlign(align);
          b.SetTextAlign(align);
          a.Font.Color = b.Font.Color = round == 1 ? ColorFromRGB(255, 0, 0) : clBlack;
          a.TextOut(x, y, text);
          b.TextOut(x + kMargin, y + kMargin, text);
        }
        for (int yy = 0; yy < kH; ++yy) {
          for (int xx = 0; xx < kW; ++xx) {
            ASSERT_EQ(small.GetPixel(xx, yy), large.GetPixel(xx + kMargin, yy + kMargin))
                << face.name << " height " << height << " angle " << angle << " at " << xx
                << "," << yy;
          }
        }
        ++compared;
      }
    }
  }
  EXPECT_EQ(compared, 5 * 3 * 8);
}

// The box every glyph of a font keeps within, as measured on rendered glyphs of many scripts,
// real and synthesised styles, and sizes up to the largest.
TEST(GlyphCullingTest, InkBoundsHoldEveryRenderedGlyph) {
  struct Case {
    const char* name;
    bool bold;
    bool italic;
    int height;
    char32_t step;  // every step-th code point of the plane, and all of ASCII
  };
  const Case cases[] = {{"Arial", false, false, -8, 7},          {"Arial", true, true, -31, 7},
                        {"DejaVu Sans", false, false, -13, 5},   {"DejaVu Serif", true, true, -60, 11},
                        {"DejaVu Sans Mono", false, true, -200, 53}, {"Courier New", true, false, -2048, 997},
                        {"Times New Roman", false, true, 500, 211}};
  for (const Case& c : cases) {
    const auto font = GlyphSource::Default().Open(
        {.name = c.name, .height = c.height, .bold = c.bold, .italic = c.italic});
    const GlyphBox& box = font->InkBounds();
    if (box.left == GlyphFont::kNoInkBounds.left && box.right == GlyphFont::kNoInkBounds.right) {
      GTEST_SKIP() << "this glyph source gives no ink bounds, so it culls nothing";
    }
    ASSERT_LT(box.left, box.right);
    ASSERT_LT(box.top, box.bottom);
    // The box is the face's, not the whole plane's: it would skip nothing otherwise.
    EXPECT_LT(box.right - box.left, 8 * font->Metrics().ppem + 64) << c.name;
    int inked = 0;
    for (char32_t cp = 0x20; cp < 0x10000; cp += cp < 0x7F ? 1 : c.step) {
      if (cp >= 0xD800 && cp <= 0xDFFF) continue;
      const auto g = font->Glyph(cp, 0);
      if (g->spans.empty()) continue;
      ++inked;
      const int right = g->left + std::max_element(g->spans.begin(), g->spans.end(),
                                                   [](const GlyphSpan& p, const GlyphSpan& q) {
                                                     return p.x1 < q.x1;
                                                   })->x1;
      const int left = g->left + std::min_element(g->spans.begin(), g->spans.end(),
                                                  [](const GlyphSpan& p, const GlyphSpan& q) {
                                                    return p.x0 < q.x0;
                                                  })->x0;
      ASSERT_GE(left, box.left) << c.name << " U+" << std::hex << static_cast<int>(cp);
      ASSERT_LE(right, box.right) << c.name << " U+" << std::hex << static_cast<int>(cp);
      ASSERT_GE(g->top + g->spans.front().row, box.top) << c.name << " U+" << std::hex
                                                         << static_cast<int>(cp);
      ASSERT_LE(g->top + g->spans.back().row + 1, box.bottom)
          << c.name << " U+" << std::hex << static_cast<int>(cp);
    }
    EXPECT_GT(inked, 90) << c.name;
  }
}

// Many large glyphs: the cache stays within its limit, glyphs dropped from it stay valid for
// whoever holds them, and a glyph rendered again after being dropped is the same.
TEST(GlyphCacheTest, StaysWithinItsLimitAndDroppedGlyphsStayValid) {
  const auto font = GlyphSource::Default().Open({.name = "DejaVu Sans", .height = -1200});
  std::vector<std::shared_ptr<const GlyphImage>> held;
  std::vector<GlyphImage> copies;
  std::vector<char32_t> held_cps;
  std::size_t rendered_bytes = 0;
  // Draws glyphs until they would have filled the cache twice over.
  for (char32_t cp = 0x21; cp < 0x2000 && rendered_bytes <= 2 * kGlyphCacheBytes; ++cp) {
    for (const int angle : {0, 900, 450}) {
      auto g = font->Glyph(cp, angle);
      rendered_bytes += g->spans.size() * sizeof(GlyphSpan);
      if (cp % 16 == 0 && angle == 0) {
        held.push_back(g);
        copies.push_back(*g);
        held_cps.push_back(cp);
      }
      ASSERT_LE(GlyphCacheBytesInUse(), kGlyphCacheBytes);
    }
  }
  // The glyphs drawn would have filled the cache more than once over.
  EXPECT_GT(rendered_bytes, 2 * kGlyphCacheBytes);
  for (std::size_t i = 0; i < held.size(); ++i) {
    EXPECT_EQ(held[i]->spans.size(), copies[i].spans.size());
    EXPECT_TRUE(std::equal(held[i]->spans.begin(), held[i]->spans.end(), copies[i].spans.begin(),
                           copies[i].spans.end(),
                           [](const GlyphSpan& p, const GlyphSpan& q) {
                             return p.row == q.row && p.x0 == q.x0 && p.x1 == q.x1;
                           }));
  }
  const auto again = font->Glyph(held_cps.front(), 0);  // held first, dropped long since
  EXPECT_EQ(again->spans.size(), copies.front().spans.size());
  EXPECT_EQ(again->left, copies.front().left);
  EXPECT_EQ(again->top, copies.front().top);
}

// Threads drawing large text at once keep evicting each other's glyphs; every picture must
// still come out as drawn alone.
TEST(GlyphCacheTest, ThreadsDrawingThroughEvictionsGetTheirOwnPictures) {
  // Each thread draws 120 letters one by one at three angles, every one over the middle of its
  // bitmap: together well over the cache's limit at these sizes.
  auto draw = [](int k, TBitmap& out) {
    out.SetPixelFormat(TPixelFormat::pf8bit);
    out.SetPalette({clWhite, clBlack});
    out.SetSize(200, 200);
    TCanvas canvas(out);
    canvas.Font.Name = k % 2 == 0 ? "DejaVu Sans" : "DejaVu Serif";
    canvas.Font.Height = -640 - 40 * k;
    canvas.Font.Color = clBlack;
    canvas.Brush.SetStyle(TBrushStyle::bsClear);
    canvas.SetTextAlign(taCenter | taBaseline);
    for (char32_t cp = 0x391; cp < 0x391 + 120; ++cp) {
      std::string letter;
      AppendUtf8(letter, cp < 0x3CA ? cp : cp - 0x3CA + 0x410);
      for (const int angle : {0, 900, 300}) {
        canvas.Font.Escapement = angle + 10 * k;
        canvas.TextOut(100 + static_cast<int>(cp % 7) * 10, 100 + k * 5, letter);
      }
    }
  };
  constexpr int kThreads = 4;
  std::vector<TBitmap> expected(kThreads), got(kThreads);
  for (int round = 0; round < 2; ++round) {
    std::vector<std::thread> threads;
    for (int k = 0; k < kThreads; ++k) threads.emplace_back(draw, k, std::ref(got[static_cast<std::size_t>(k)]));
    for (auto& t : threads) t.join();
    ASSERT_LE(GlyphCacheBytesInUse(), kGlyphCacheBytes);
  }
  for (int k = 0; k < kThreads; ++k) {
    draw(k, expected[static_cast<std::size_t>(k)]);
    const auto& e = expected[static_cast<std::size_t>(k)];
    const auto& g = got[static_cast<std::size_t>(k)];
    EXPECT_TRUE(std::equal(e.Bits().begin(), e.Bits().end(), g.Bits().begin(), g.Bits().end()))
        << "thread " << k;
  }
}

}  // namespace
}  // namespace pv
