// The BMP, packed DIB and PCX writers send their rows to the sink as they go. These digests were
// taken from the writers that assembled each file in memory first: the bytes must not change.
// Pillow and ImageMagick check the pixels elsewhere; this pins every byte, padding included.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <string>

#include "imaging/BmpWriter.h"
#include "imaging/ImagingTestSupport.h"
#include "imaging/PCXImage.h"

namespace pv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The test picture with long runs added: a solid band of the last colour over the middle
// third, and on every fourth row a run of the first, so that runs of 64 and more occur.
TBitmap Banded(TPixelFormat format, int width, int height) {
  TBitmap b = test::TestPicture(format, width, height);
  const auto last = static_cast<std::uint32_t>(b.PixelFormat() == TPixelFormat::pf24bit
                                                   ? 0xC8C8C8u
                                                   : b.Palette().size() - 1);
  for (int y = height / 3; y < 2 * height / 3; ++y) b.FillSpan(y, 0, width, last);
  for (int y = 0; y < height; y += 4) b.FillSpan(y, width / 5, width, 0);
  return b;
}

std::string Digest(const Bytes& bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%zu:%08lx", bytes.size(),
                crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
  return text;
}

struct Case {
  TPixelFormat format;
  int width, height;
  bool banded;
  const char* bmp;
  const char* dib;
  const char* pcx;
};

const Case kCases[] = {
    {TPixelFormat::pf4bit, 1, 1, false, "122:ca6649de", "108:b44d1b8c", "136:28069e3e"},
    {TPixelFormat::pf4bit, 402, 7, true, "1546:4ffad8ce", "1532:c7916d32", "853:bd405f62"},
    {TPixelFormat::pf4bit, 131, 64, false, "4470:57ddaa28", "4456:86c97421", "4811:65607381"},
    {TPixelFormat::pf8bit, 1, 3, false, "1090:dbda80f8", "1076:c12a95cc", "903:a84a2d9b"},
    {TPixelFormat::pf8bit, 401, 9, true, "4714:fbe80144", "4700:1d82ec9e", "2793:6d928f34"},
    {TPixelFormat::pf8bit, 130, 70, false, "10318:c212ba0f", "10304:294b5273", "10320:01fe2e43"},
    {TPixelFormat::pf24bit, 1, 1, false, "58:b97dbf8b", "44:a63643ee", "134:72483e33"},
    {TPixelFormat::pf24bit, 333, 11, true, "11054:824524de", "11040:f35346b5", "4850:2bf1ebad"},
    {TPixelFormat::pf24bit, 130, 65, false, "25534:f8c78185", "25520:3009c3f2", "21129:4c0d7467"},
};

TEST(StreamedWriters, KeepTheBytesOfTheWholeFileWriters) {
  for (const Case& c : kCases) {
    const TBitmap b = c.banded ? Banded(c.format, c.width, c.height)
                               : test::TestPicture(c.format, c.width, c.height);
    SCOPED_TRACE(std::to_string(BitsPerPixel(c.format)) + " bits, " +
                 std::to_string(c.width) + " x " + std::to_string(c.height));
    const Bytes bmp = test::Encode([&](ByteSink& s) { WriteBmp(b, s); });
    const Bytes dib = test::Encode([&](ByteSink& s) { WritePictureData(b, s); });
    const Bytes pcx = test::Encode([&](ByteSink& s) { WritePcx(b, s); });
    EXPECT_EQ(Digest(bmp), c.bmp);
    EXPECT_EQ(Digest(dib), c.dib);
    EXPECT_EQ(Digest(pcx), c.pcx);
  }
}

}  // namespace
}  // namespace pv
