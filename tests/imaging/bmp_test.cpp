// The BMP writer: header fields byte by byte, and Pillow reading the files back.
#include <gtest/gtest.h>

#include "imaging/BmpWriter.h"
#include "imaging/ImageErrors.h"
#include "imaging/ImagingTestSupport.h"

namespace pv {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::Encode;
using test::LE16;
using test::LE32;
using test::TestPicture;

Bytes Bmp(const TBitmap& b) {
  // Hands WriteBmp a memory sink, so each test gets the whole file as bytes.
  return Encode([&](ByteSink& s) { WriteBmp(b, s); });
}

TEST(BmpWriter, Headers) {
  struct Case {
    const char* name;
    TBitmap bitmap;
    int bitCount;
    std::uint32_t colours;
    std::uint32_t rowBytes;
  };
  // rowBytes is a row padded to a multiple of 4 bytes: 37 pixels at 4 bits take 18.5 bytes, which
  // rounds to 19 and pads to 20. 41 at 8 bits pads to 44, and 33 at 24 bits (99) pads to 100. 4 at
  // 24 bits is 12 and needs no padding. Palette formats write their full 16 or 256 entries, and
  // 24-bit writes none.
  const Case cases[] = {
      {"4-bit 37", TestPicture(TPixelFormat::pf4bit, 37, 23), 4, 16, 20},
      {"8-bit 41", TestPicture(TPixelFormat::pf8bit, 41, 17), 8, 256, 44},
      {"24-bit 33", TestPicture(TPixelFormat::pf24bit, 33, 19), 24, 0, 100},
      {"24-bit 4", TestPicture(TPixelFormat::pf24bit, 4, 2), 24, 0, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes f = Bmp(c.bitmap);
    // Adds the 14-byte file header, the 40-byte info header and 4 bytes per palette entry. For
    // 8-bit that is 54 + 1024 = 1078.
    const std::uint32_t offset = 14 + 40 + 4 * c.colours;
    const std::uint32_t imageBytes = c.rowBytes * static_cast<std::uint32_t>(c.bitmap.Height());
    EXPECT_EQ(f[0], 'B');
    EXPECT_EQ(f[1], 'M');
    EXPECT_EQ(LE32(f, 2), f.size());
    EXPECT_EQ(LE32(f, 6), 0u);  // both reserved words
    EXPECT_EQ(LE32(f, 10), offset);
    EXPECT_EQ(LE32(f, 14), 40u);
    EXPECT_EQ(LE32(f, 18), static_cast<std::uint32_t>(c.bitmap.Width()));
    EXPECT_EQ(LE32(f, 22), static_cast<std::uint32_t>(c.bitmap.Height()));
    EXPECT_EQ(LE16(f, 26), 1);
    EXPECT_EQ(LE16(f, 28), c.bitCount);
    EXPECT_EQ(LE32(f, 30), 0u);
    EXPECT_EQ(LE32(f, 34), imageBytes);
    EXPECT_EQ(LE32(f, 38), 0u);
    EXPECT_EQ(LE32(f, 42), 0u);
    EXPECT_EQ(LE32(f, 46), c.colours);
    EXPECT_EQ(LE32(f, 50), 0u);
    EXPECT_EQ(f.size(), offset + imageBytes);
    for (std::uint32_t i = 0; i < c.colours; ++i) {
      const std::size_t at = 54 + 4 * i;
      // Entries past the bitmap's own palette (200 for 8-bit) must be zero.
      const TColor expected = i < c.bitmap.Palette().size() ? c.bitmap.Palette()[i] : 0;
      // Each entry is stored blue, green, red, then a zero byte.
      EXPECT_EQ(ColorFromRGB(f[at + 2], f[at + 1], f[at]), expected) << "entry " << i;
      EXPECT_EQ(f[at + 3], 0);
    }
    // The first row in the file is the bottom row, followed by zero padding.
    const int last = c.bitmap.Height() - 1;
    EXPECT_TRUE(std::equal(c.bitmap.ScanLine(last), c.bitmap.ScanLine(last) + c.bitmap.Stride(),
                           f.begin() + offset));
    // Only the bytes between Stride and rowBytes are padding.
    for (std::size_t i = c.bitmap.Stride(); i < c.rowBytes; ++i) EXPECT_EQ(f[offset + i], 0);
  }
}

TEST(BmpWriter, PillowReadsBackEveryPixel) {
  for (const TBitmap& b : {TestPicture(TPixelFormat::pf4bit, 37, 23),
                           TestPicture(TPixelFormat::pf8bit, 41, 17),
                           TestPicture(TPixelFormat::pf24bit, 33, 19)}) {
    SCOPED_TRACE(BitsPerPixel(b.PixelFormat()));
    const test::DecodedImage decoded = test::DecodeWithPillow(Bmp(b), ".bmp");
    // Palette files must come back in Pillow's "P" mode rather than as expanded RGB.
    EXPECT_EQ(decoded.mode, b.PixelFormat() == TPixelFormat::pf24bit ? "RGB" : "P");
    ASSERT_EQ(decoded.width, b.Width());
    ASSERT_EQ(decoded.height, b.Height());
    EXPECT_EQ(decoded.pixels, test::PixelsOf(b));
  }
}

TEST(BmpWriter, PictureDataIsTheFileWithoutItsFileHeader) {
  const TBitmap b = TestPicture(TPixelFormat::pf8bit, 7, 5);
  const Bytes file = Bmp(b);
  const Bytes dib = Encode([&](ByteSink& s) { WritePictureData(b, s); });
  // Also checks that the remaining bytes begin with the info header, whose size field is 40.
  EXPECT_EQ(dib, Bytes(file.begin() + 14, file.end()));
  EXPECT_EQ(Bytes(dib.begin(), dib.begin() + 4), (Bytes{40, 0, 0, 0}));
}

}  // namespace
}  // namespace pv
