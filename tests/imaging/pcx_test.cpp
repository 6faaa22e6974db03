// The PCX writer: header bytes, run-length rules, padding, and Pillow reading the files back.
#include <gtest/gtest.h>

#include "imaging/ImageErrors.h"
#include "imaging/ImagingTestSupport.h"
#include "imaging/PCXImage.h"

namespace pv {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::Encode;
using test::LE16;
using test::TestPicture;

Bytes Pcx(const TBitmap& bitmap) {
  TPCXImage pcx;
  pcx.Assign(bitmap);
  return Encode([&](ByteSink& s) { pcx.SaveToStream(s); });
}

Bytes Rle(const Bytes& line) {
  Bytes out;
  detail::PcxEncodeLine(line.data(), line.size(), out);
  return out;
}

Bytes Repeat(std::size_t n, std::uint8_t v) { return Bytes(n, v); }

// Undoes the run-length encoding of the image data: the plane lines of every row, joined.
Bytes Unpack(const Bytes& file, std::size_t from, std::size_t size) {
  Bytes out;
  std::size_t at = from;
  while (out.size() < size) {
    const std::uint8_t b = file.at(at++);
    if (b >= 192) {
      out.insert(out.end(), b - 192u, file.at(at++));
    } else {
      out.push_back(b);
    }
  }
  EXPECT_EQ(out.size(), size) << "a run crossed the end of the image";
  return out;
}

TEST(PcxWriter, RunLengthEncoding) {
  struct Case {
    const char* name;
    Bytes line;
    Bytes encoded;
  };
  Bytes mixed{1, 1, 191, 192, 200, 200, 200};
  const Case cases[] = {
      {"50 zeros", Repeat(50, 0), {242, 0}},
      {"63 fives", Repeat(63, 5), {255, 5}},
      {"64 fives", Repeat(64, 5), {255, 5, 5}},
      {"127 fives", Repeat(127, 5), {255, 5, 255, 5, 5}},
      {"128 fives", Repeat(128, 5), {255, 5, 255, 5, 194, 5}},
      {"single 192", {192}, {193, 192}},
      {"two 197", {197, 197}, {194, 197}},
      {"single 191", {191}, {191}},
      {"64 bytes 200", Repeat(64, 200), {255, 200, 193, 200}},
      {"mixed", mixed, {194, 1, 191, 193, 192, 195, 200}},
  };
  for (const Case& c : cases) EXPECT_EQ(Rle(c.line), c.encoded) << c.name;
}

TEST(PcxWriter, HeaderOfEachLayout) {
  struct Case {
    const char* name;
    TBitmap bitmap;
    int bitsPerPixel, planes, bytesPerLine;
  };
  const Case cases[] = {
      {"4-bit 400", TestPicture(TPixelFormat::pf4bit, 400, 300), 1, 4, 50},
      {"4-bit 402", TestPicture(TPixelFormat::pf4bit, 402, 3), 1, 4, 52},
      {"4-bit 1", TestPicture(TPixelFormat::pf4bit, 1, 1), 1, 4, 2},
      {"8-bit 401", TestPicture(TPixelFormat::pf8bit, 401, 7), 8, 1, 402},
      {"8-bit 400", TestPicture(TPixelFormat::pf8bit, 400, 7), 8, 1, 400},
      {"24-bit 33", TestPicture(TPixelFormat::pf24bit, 33, 5), 8, 3, 34},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes f = Pcx(c.bitmap);
    ASSERT_GE(f.size(), 128u);
    EXPECT_EQ(f[0], 10);
    EXPECT_EQ(f[1], 5);
    EXPECT_EQ(f[2], 1);
    EXPECT_EQ(f[3], c.bitsPerPixel);
    EXPECT_EQ(LE16(f, 4), 0);
    EXPECT_EQ(LE16(f, 6), 0);
    EXPECT_EQ(LE16(f, 8), c.bitmap.Width() - 1);
    EXPECT_EQ(LE16(f, 10), c.bitmap.Height() - 1);
    EXPECT_EQ(LE16(f, 12), 0);  // Hdpi
    EXPECT_EQ(LE16(f, 14), 0);  // Vdpi
    EXPECT_EQ(f[64], 0);
    EXPECT_EQ(f[65], c.planes);
    EXPECT_EQ(LE16(f, 66), c.bytesPerLine);
    EXPECT_EQ(LE16(f, 68), 1);
    EXPECT_TRUE(std::all_of(f.begin() + 70, f.begin() + 128, [](std::uint8_t b) { return b == 0; }));
    // The header palette: 16 colours for the 4-bit layout, zeros otherwise.
    for (std::size_t i = 0; i < 16; ++i) {
      const TColor expected = c.planes == 4 && i < c.bitmap.Palette().size() ? c.bitmap.Palette()[i] : 0;
      EXPECT_EQ(ColorFromRGB(f[16 + 3 * i], f[17 + 3 * i], f[18 + 3 * i]), expected) << "entry " << i;
    }
    // The image data decode to exactly rows x planes x BytesPerLine bytes, then (8-bit) the
    // palette follows.
    const std::size_t dataBytes = static_cast<std::size_t>(c.bitmap.Height()) * c.planes * c.bytesPerLine;
    const Bytes data = Unpack(f, 128, dataBytes);
    ASSERT_EQ(data.size(), dataBytes);
  }
}

TEST(PcxWriter, TwoHundredFiftySixColourFilesEndWithMarkerAndPalette) {
  const TBitmap bitmap = TestPicture(TPixelFormat::pf8bit, 401, 9);
  const Bytes f = Pcx(bitmap);
  ASSERT_GT(f.size(), 128u + 769u);
  EXPECT_EQ(f[f.size() - 769], 12);
  for (std::size_t i = 0; i < 256; ++i) {
    const std::size_t at = f.size() - 768 + 3 * i;
    const TColor expected = i < bitmap.Palette().size() ? bitmap.Palette()[i] : 0;
    EXPECT_EQ(ColorFromRGB(f[at], f[at + 1], f[at + 2]), expected) << "entry " << i;
  }
  // Nothing between the image data and the marker.
  Bytes encoded;
  for (int y = 0; y < 9; ++y) {
    Bytes line(bitmap.ScanLine(y), bitmap.ScanLine(y) + 401);
    line.push_back(static_cast<std::uint8_t>(bitmap.MapColor(clBlack)));
    detail::PcxEncodeLine(line.data(), line.size(), encoded);
  }
  EXPECT_EQ(f.size(), 128 + encoded.size() + 769);
}

TEST(PcxWriter, PaddingPixels) {
  // 4-bit: plane lines of 52 bytes for 402 pixels; the last 14 bits of each are index 0.
  TBitmap four = test::PalettePicture(TPixelFormat::pf4bit, 402, 2, {clBlack, clWhite});
  for (int x = 0; x < 402; ++x) four.PutPixel(x, 0, 15);  // every plane bit set
  Bytes data = Unpack(Pcx(four), 128, 2 * 4 * 52);
  for (std::size_t k = 0; k < 4; ++k) {
    const std::size_t line = k * 52;
    EXPECT_TRUE(std::all_of(data.begin() + line, data.begin() + line + 50,
                            [](std::uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(data[line + 50], 0xC0) << "pixels 400 and 401 set, 402 to 407 padding";
    EXPECT_EQ(data[line + 51], 0x00);
  }

  // 8-bit: the padding pixel is the entry nearest to black.
  TBitmap eight = test::PalettePicture(TPixelFormat::pf8bit, 3, 1,
                                       {clWhite, ColorFromRGB(200, 0, 0), ColorFromRGB(10, 10, 10), ColorFromRGB(0, 0, 255)});
  data = Unpack(Pcx(eight), 128, 4);
  EXPECT_EQ(data, (Bytes{0, 1, 2, 2}));

  // 24-bit: black padding in each colour plane.
  TBitmap rgb;
  rgb.SetSize(1, 1);
  rgb.SetPixel(0, 0, ColorFromRGB(1, 2, 3));
  data = Unpack(Pcx(rgb), 128, 6);
  EXPECT_EQ(data, (Bytes{1, 0, 2, 0, 3, 0}));
}

TEST(PcxWriter, SixteenColourPlanesHoldOneBitOfTheIndexEach) {
  // Pixel x has index x: plane k, byte 0, bit (7 - x) is bit k of x.
  TBitmap b = test::PalettePicture(TPixelFormat::pf4bit, 16, 1, {clBlack});
  for (int x = 0; x < 16; ++x) b.PutPixel(x, 0, static_cast<std::uint32_t>(x));
  const Bytes data = Unpack(Pcx(b), 128, 4 * 2);
  EXPECT_EQ(data, (Bytes{0x55, 0x55, 0x33, 0x33, 0x0F, 0x0F, 0x00, 0xFF}));
}

TEST(PcxWriter, DecodersReadBackEveryPixel) {
  struct Case {
    const char* name;
    TBitmap bitmap;
    const char* mode;
  };
  // Pillow reads 16-colour planes as if each were ceil(width / 8) bytes long, so only widths
  // whose plane lines need no padding byte suit it; ImageMagick reads every width.
  const Case cases[] = {
      {"4-bit", TestPicture(TPixelFormat::pf4bit, 37, 23), "P"},
      {"4-bit, whole plane bytes", TestPicture(TPixelFormat::pf4bit, 45, 11), "P"},
      {"8-bit", TestPicture(TPixelFormat::pf8bit, 41, 17), "P"},
      {"24-bit", TestPicture(TPixelFormat::pf24bit, 33, 19), "RGB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes pcx = Pcx(c.bitmap);
    EXPECT_EQ(test::DecodeWithImageMagick(pcx, ".pcx"), test::PixelsOf(c.bitmap));
    const bool pillowReadsIt = c.bitmap.PixelFormat() != TPixelFormat::pf4bit ||
                               (c.bitmap.Width() + 7) / 8 % 2 == 0;
    if (!pillowReadsIt) continue;
    const test::DecodedImage decoded = test::DecodeWithPillow(pcx, ".pcx");
    EXPECT_EQ(decoded.mode, c.mode);
    ASSERT_EQ(decoded.width, c.bitmap.Width());
    ASSERT_EQ(decoded.height, c.bitmap.Height());
    EXPECT_EQ(decoded.pixels, test::PixelsOf(c.bitmap));
  }
}

TEST(PcxImage, ResolutionAndFields) {
  TPCXImage pcx;
  pcx.Assign(TestPicture(TPixelFormat::pf4bit, 400, 300));
  EXPECT_EQ(pcx.Bitmap().XPelsPerMeter, 0);
  EXPECT_EQ(pcx.Bitmap().Palette().size(), 16u);
  MemorySink sink;
  pcx.SaveToStream(sink);
  EXPECT_EQ(pcx.BytesPerLine, 50);
  EXPECT_EQ(pcx.NPlanes, 4);
  EXPECT_EQ(pcx.Xmax, 399);
  EXPECT_EQ(pcx.PaletteSize, 16);
  EXPECT_EQ(pcx.Hdpi, 0);

  TBMPImage image(TestPicture(TPixelFormat::pf24bit, 2, 2));
  image.XPelsPerMeter = 3780;  // 96.01 dpi
  image.YPelsPerMeter = 98;    // 2.49 dpi
  const Bytes f = Encode([&](ByteSink& s) { WritePcx(image, s); });
  EXPECT_EQ(LE16(f, 12), 96);
  EXPECT_EQ(LE16(f, 14), 2);
}

}  // namespace
}  // namespace pv
