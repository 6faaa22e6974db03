/*
 * Tests TBitmap's pixel storage in the 4-, 8- and 24-bit formats: how rows pack their pixels, how
 * colours map to palette entries, and that span, rectangle and column-bit fills touch exactly
 * their pixels. The fast fills are checked either against a plain array of expected colours or
 * against one-pixel spans, so each fast path is compared with a simple one. Reads outside the
 * bitmap return -1, and a resize that fails keeps the old pixels.
 */
#include "surface/Bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/Exception.h"

namespace pv {
namespace {

// The palette order gives white index 0, black 1, red 2 and blue 3, which the tests read back from
// raw bytes.
TBitmap PaletteBitmap(TPixelFormat format, int w, int h) {
  TBitmap b;
  b.SetPixelFormat(format);
  b.SetPalette({clWhite, clBlack, ColorFromRGB(255, 0, 0), ColorFromRGB(0, 0, 255)});
  b.SetSize(w, h);
  return b;
}

TEST(Bitmap, FourBitRowsPutTheLeftPixelInTheHighNibble) {
  TBitmap b = PaletteBitmap(TPixelFormat::pf4bit, 3, 1);
  b.SetPixel(0, 0, ColorFromRGB(255, 0, 0));
  b.SetPixel(1, 0, ColorFromRGB(0, 0, 255));
  b.SetPixel(2, 0, clBlack);
  // Three pixels of 4 bits take 12 bits, rounded up to 2 bytes; the stride stays at 2.
  EXPECT_EQ(b.Stride(), 2u);
  // Red's index 2 sits in the high nibble for x = 0 and blue's index 3 in the low nibble; in the
  // next byte, black's index 1 is followed by an unused nibble of 0.
  EXPECT_EQ(b.ScanLine(0)[0], 0x23);
  EXPECT_EQ(b.ScanLine(0)[1], 0x10);
  EXPECT_EQ(b.GetPixel(1, 0), ColorFromRGB(0, 0, 255));
}

TEST(Bitmap, TwentyFourBitRowsAreBlueGreenRed) {
  TBitmap b;
  // No format is set; pixel 1 starting at byte 3 below shows that the default stores 3 bytes per
  // pixel.
  b.SetSize(2, 1);
  b.SetPixel(1, 0, ColorFromRGB(1, 2, 3));
  const std::uint8_t* row = b.ScanLine(0);
  // Blue 3 comes first, then green 2, then red 1.
  EXPECT_EQ(row[3], 3);
  EXPECT_EQ(row[4], 2);
  EXPECT_EQ(row[5], 1);
  EXPECT_EQ(b.GetPixel(1, 0), ColorFromRGB(1, 2, 3));
}

TEST(Bitmap, PaletteWritesTakeTheExactOrNearestEntry) {
  TBitmap b = PaletteBitmap(TPixelFormat::pf8bit, 2, 2);
  // (250, 10, 10) is not in the palette; the nearest entry, red, is stored as index 2.
  b.SetPixel(0, 0, ColorFromRGB(250, 10, 10));
  EXPECT_EQ(b.GetPixel(0, 0), ColorFromRGB(255, 0, 0));
  EXPECT_EQ(b.ScanLine(0)[0], 2);
}

TEST(Bitmap, PixelsOutsideReadMinusOneAndWritesAreIgnored) {
  TBitmap b = PaletteBitmap(TPixelFormat::pf4bit, 2, 2);
  b.SetPixel(-1, 0, clBlack);
  b.SetPixel(2, 0, clBlack);
  EXPECT_EQ(b.GetPixel(-1, 0), -1);
  EXPECT_EQ(b.GetPixel(0, 2), -1);
  // A pixel never written reads as palette entry 0, white.
  EXPECT_EQ(b.GetPixel(1, 1), clWhite);
}

TEST(Bitmap, SpansFillExactlyTheirColumns) {
  for (auto format : {TPixelFormat::pf4bit, TPixelFormat::pf8bit, TPixelFormat::pf24bit}) {
    TBitmap b = PaletteBitmap(format, 9, 1);
    // The background is read from the bitmap, so the same check serves every format.
    const TColor background = b.GetPixel(0, 0);
    // FillSpan takes a raw pixel value from MapColor and covers columns 1 to 5, leaving 6 out.
    b.FillSpan(0, 1, 6, b.MapColor(ColorFromRGB(255, 0, 0)));
    for (int x = 0; x < 9; ++x) {
      EXPECT_EQ(b.GetPixel(x, 0), x >= 1 && x < 6 ? ColorFromRGB(255, 0, 0) : background)
          << "x=" << x << " bits=" << BitsPerPixel(format);
    }
  }
}

// Spans and boxes at every parity of their ends, lengths short and long (the 24-bit fill
// copies what it has written after itself), in every format: each pixel must end up with the
// colour of the last fill that covered it, and no other pixel may change. Checked against a
// plain array of expected colours.
TEST(Bitmap, SpansAndBoxesWriteExactlyTheirPixels) {
  const std::vector<TColor> colours = {clWhite,
                                       clBlack,
                                       ColorFromRGB(255, 0, 0),
                                       ColorFromRGB(0, 0, 255),
                                       ColorFromRGB(1, 2, 3),
                                       ColorFromRGB(200, 200, 200)};
  for (auto format : {TPixelFormat::pf4bit, TPixelFormat::pf8bit, TPixelFormat::pf24bit}) {
    for (int width : {1, 2, 7, 8, 61, 150}) {
      SCOPED_TRACE(testing::Message() << BitsPerPixel(format) << " bits, width " << width);
      TBitmap b;
      b.SetPixelFormat(format);
      b.SetPalette(colours);
      const int height = 9;
      b.SetSize(width, height);
      // Every expected colour starts as pixel (0, 0), whatever a fresh bitmap of this format
      // holds.
      std::vector<TColor> expected(static_cast<std::size_t>(width * height), b.GetPixel(0, 0));
      // The seed depends on width and format, so each combination gets its own sequence and a
      // failure repeats exactly.
      std::mt19937 random(static_cast<unsigned>(width) * 3 + static_cast<unsigned>(format));
      for (int round = 0; round < 300; ++round) {
        // Taking the value modulo width + 1 gives ends from 0 to width, so empty spans (x0 == x1)
        // and spans that reach the right edge both occur.
        int x0 = static_cast<int>(random() % static_cast<unsigned>(width + 1));
        int x1 = static_cast<int>(random() % static_cast<unsigned>(width + 1));
        if (x0 > x1) std::swap(x0, x1);
        int y0 = static_cast<int>(random() % (height + 1));
        int y1 = static_cast<int>(random() % (height + 1));
        if (y0 > y1) std::swap(y0, y1);
        const TColor colour = colours[random() % colours.size()];
        // Even rounds fill boxes; odd rounds fill spans one row high.
        if (round % 2 == 0) {
          b.FillRect(x0, y0, x1, y1, b.MapColor(colour));
        } else {
          // The span is one row, clamped at the bottom; y0 == height gives no rows, and the fill
          // is skipped.
          y1 = std::min(y0 + 1, height);
          // 4-bit runs of any length also straight through FillNibbleSpan, which FillSpan
          // leaves to its own loop below five pixels.
          if (y0 < y1 && format == TPixelFormat::pf4bit && round % 4 == 1) {
            // round % 4 == 1 picks half of the odd rounds, so FillSpan still gets 4-bit spans of
            // every length in the other half.
            b.FillNibbleSpan(y0, x0, x1, b.MapColor(colour));
          } else if (y0 < y1) {
            b.FillSpan(y0, x0, x1, b.MapColor(colour));
          }
        }
        // The model takes every fill, including empty ones, which leave it as it was.
        for (int y = y0; y < y1; ++y) {
          for (int x = x0; x < x1; ++x) expected[static_cast<std::size_t>(y * width + x)] = colour;
        }
      }
      int wrong = 0;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          // The comparison gives a bool, which adds 0 or 1.
          wrong += b.GetPixel(x, y) != expected[static_cast<std::size_t>(y * width + x)];
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// A glyph's rows written as column bits on 4-bit bitmaps: at both parities of the first column,
// 31 columns wide (33 nibbles from the byte's left pixel), and against the right and bottom
// edges, where the last row's words would run past the pixels. Checked pixel by pixel against
// the same columns written as spans.
TEST(Bitmap, ColumnBitsWriteExactlyTheirPixels) {
  const std::vector<TColor> colours = {clWhite, clBlack, ColorFromRGB(255, 0, 0),
                                       ColorFromRGB(0, 0, 255), ColorFromRGB(1, 2, 3)};
  std::mt19937 random(7);
  for (int width : {1, 2, 5, 31, 32, 33, 47}) {
    for (int height : {1, 3, 12}) {
      SCOPED_TRACE(testing::Message() << width << " x " << height);
      TBitmap bits = PaletteBitmap(TPixelFormat::pf4bit, width, height);
      bits.SetPalette(colours);
      TBitmap spans = bits;
      for (int round = 0; round < 200; ++round) {
        // The last rounds sit in the bottom-right corner.
        const int x = round % 4 == 0 ? std::max(0, width - 31)
                                     : static_cast<int>(random() % static_cast<unsigned>(width));
        // At most 31 columns, fewer where the bitmap ends first: at width 47 with x = 40, only 7.
        const int columns = std::min(31, width - x);
        // The same rounds put y at the last four rows, or at 0, so the rows run to the bottom
        // edge.
        const int y = round % 4 == 0 ? std::max(0, height - 4)
                                     : static_cast<int>(random() % static_cast<unsigned>(height));
        // Between 1 and height - y rows, so the rows never pass the bottom.
        std::vector<std::uint32_t> rows(static_cast<std::size_t>(
            1 + random() % static_cast<unsigned>(height - y)));
        for (auto& r : rows) {
          r = static_cast<std::uint32_t>(random());
          // Every third round sets all bits, which makes a solid block.
          if (round % 3 == 0) r = ~std::uint32_t{0};
          // Only the bits of existing columns stay set: 5 columns give the mask (1 << 5) - 1 =
          // 0x1F.
          r &= columns == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << columns) - 1;
        }
        const std::uint32_t value = bits.MapColor(colours[random() % colours.size()]);
        // Bit c of rows[r] paints pixel (x + c, y + r) with value.
        bits.FillColumnBits4(y, x, rows, value);
        for (std::size_t r = 0; r < rows.size(); ++r) {
          for (int c = 0; c < columns; ++c) {
            // The reference paints each set bit as a one-pixel span.
            if ((rows[r] >> c & 1U) != 0)
              spans.FillSpan(y + static_cast<int>(r), x + c, x + c + 1, value);
          }
        }
      }
      // The raw bytes are compared, so unused nibbles at the row ends must match too, not only the
      // visible pixels.
      ASSERT_TRUE(std::equal(bits.Bits().begin(), bits.Bits().end(), spans.Bits().begin(),
                             spans.Bits().end()));
    }
  }
}

TEST(Bitmap, AssignCopiesEverything) {
  TBitmap a = PaletteBitmap(TPixelFormat::pf8bit, 3, 2);
  a.SetPixel(2, 1, ColorFromRGB(0, 0, 255));
  TBitmap b;
  // Assign copies size, format, palette and pixels; all four are checked below.
  b.Assign(a);
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_EQ(b.Palette(), a.Palette());
  EXPECT_EQ(b.GetPixel(2, 1), ColorFromRGB(0, 0, 255));
}

TEST(Bitmap, TooLargeRaisesAndKeepsTheOldPixels) {
  TBitmap b;
  b.SetSize(4, 4);
  b.SetPixel(1, 1, ColorFromRGB(9, 9, 9));
  // A 65535 by 65535 bitmap is expected to raise EOutOfResources and leave width and pixels as
  // they were.
  EXPECT_THROW(b.SetSize(65535, 65535), EOutOfResources);
  EXPECT_EQ(b.Width(), 4);
  EXPECT_EQ(b.GetPixel(1, 1), ColorFromRGB(9, 9, 9));
}

TEST(Bitmap, ZeroSizeIsEmpty) {
  TBitmap b;
  // A zero width with a nonzero height counts as empty, and every read returns -1.
  b.SetSize(0, 10);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.GetPixel(0, 0), -1);
}

}  // namespace
}  // namespace pv
