// Every writer refuses, before writing a byte, an image its format cannot hold.
#include <gtest/gtest.h>

#include <functional>

#include "imaging/BmpWriter.h"
#include "imaging/ByteSink.h"
#include "imaging/GifWriter.h"
#include "imaging/ImageErrors.h"
#include "imaging/JpegWriter.h"
#include "imaging/PCXImage.h"
#include "imaging/pvPNGImage.h"
#include "imaging/pvImageProcs.h"

namespace pv {
namespace {

using Writer = std::function<void(const TBitmap&, ByteSink&)>;

// One table row: the writer to call, the pixel format and size of the bitmap it is given, and the
// error code and exact message text it must throw.
struct Case {
  const char* format;
  Writer write;
  TPixelFormat pixels;
  int w, h;
  TImageError code;
  const char* message;
};

// Each writer gets a bitmap with a zero width or height, which must fail with EmptyImage, and the
// wider cases must fail with TooLarge; no writer may put anything into its sink first.
TEST(ImageLimits, WritersRefuseSizesTheirFormatCannotHold) {
  const Writer bmp = [](const TBitmap& b, ByteSink& s) { WriteBmp(b, s); };
  const Writer dib = [](const TBitmap& b, ByteSink& s) { WritePictureData(b, s); };
  const Writer png = [](const TBitmap& b, ByteSink& s) { WritePng(b, TAlpha{}, s); };
  const Writer gif = [](const TBitmap& b, ByteSink& s) { WriteGif(b, {}, s); };
  const Writer jpg = [](const TBitmap& b, ByteSink& s) { WriteJpeg(b, {}, s); };
  const Writer pcx = [](const TBitmap& b, ByteSink& s) { WritePcx(b, s); };
  constexpr auto k4 = TPixelFormat::pf4bit;
  constexpr auto k8 = TPixelFormat::pf8bit;
  constexpr auto k24 = TPixelFormat::pf24bit;
  constexpr auto kEmpty = TImageError::EmptyImage;
  constexpr auto kLarge = TImageError::TooLarge;
  // PCX appears twice with TooLarge: an 8-bit image 70000 wide and a 24-bit one 65535 wide, so the
  // refused width also depends on the pixel format.
  const Case cases[] = {
      {"bmp", bmp, k24, 0, 0, kEmpty, "Cannot write an image of 0 x 0 pixels as BMP."},
      {"dib", dib, k24, 0, 0, kEmpty, "Cannot write an image of 0 x 0 pixels as BMP."},
      {"png", png, k24, 0, 0, kEmpty, "Cannot write an image of 0 x 0 pixels as PNG."},
      {"png", png, k4, 5, 0, kEmpty, "Cannot write an image of 5 x 0 pixels as PNG."},
      {"gif", gif, k8, 0, 0, kEmpty, "Cannot write an image of 0 x 0 pixels as GIF."},
      {"gif", gif, k8, 3, 0, kEmpty, "Cannot write an image of 3 x 0 pixels as GIF."},
      {"gif", gif, k8, 65536, 1, kLarge, "An image of 65536 x 1 pixels is too large for GIF."},
      {"jpg", jpg, k8, 0, 0, kEmpty, "Cannot write an image of 0 x 0 pixels as JPEG."},
      {"jpg", jpg, k8, 65501, 1, kLarge, "An image of 65501 x 1 pixels is too large for JPEG."},
      {"pcx", pcx, k8, 0, 0, kEmpty, "Cannot write an image of 0 x 0 pixels as PCX."},
      {"pcx", pcx, k8, 70000, 1, kLarge, "An image of 70000 x 1 pixels is too large for PCX."},
      {"pcx", pcx, k24, 65535, 1, kLarge, "An image of 65535 x 1 pixels is too large for PCX."},
  };
  for (const Case& c : cases) {
    // The expected message labels every failure inside this iteration, so a failing row names
    // itself.
    SCOPED_TRACE(c.message);
    TBitmap b;
    b.SetPixelFormat(c.pixels);
    b.SetSize(c.w, c.h);
    MemorySink sink;
    try {
      c.write(b, sink);
      // Reached only when the writer returns normally; the loop still goes on to the sink check
      // below.
      ADD_FAILURE() << c.format << ": no exception";
    } catch (const EImageError& e) {
      EXPECT_EQ(e.Code(), c.code);
      EXPECT_STREQ(e.what(), c.message);
    }
    // Checked whether or not the writer threw, so a writer that emitted bytes before refusing
    // still fails.
    EXPECT_TRUE(sink.Bytes().empty());
  }
}

}  // namespace
}  // namespace pv
