// The JPEG writer, decoded with libjpeg's own decompressor and compared approximately.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <stdexcept>

#include <jpeglib.h>

#include "imaging/ImageErrors.h"
#include "imaging/ImagingTestSupport.h"
#include "imaging/JpegWriter.h"

namespace pv {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::Encode;

struct JpegDecoded {
  int width = 0;
  int height = 0;
  int components = 0;
  std::vector<TColor> pixels;
};

struct DecodeError {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

void DecodeFailed(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<DecodeError*>(cinfo->err)->jump, 1);
}

// Plain C style on purpose: nothing with a destructor lives across the setjmp.
bool DecodeInto(const Bytes* bytes, jpeg_decompress_struct* cinfo, DecodeError* err,
                JpegDecoded* out, std::vector<std::uint8_t>* row) {
  if (setjmp(err->jump) != 0) {
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  jpeg_create_decompress(cinfo);
  jpeg_mem_src(cinfo, bytes->data(), static_cast<unsigned long>(bytes->size()));
  jpeg_read_header(cinfo, TRUE);
  cinfo->out_color_space = JCS_RGB;
  jpeg_start_decompress(cinfo);
  out->width = static_cast<int>(cinfo->output_width);
  out->height = static_cast<int>(cinfo->output_height);
  out->components = cinfo->num_components;
  row->resize(static_cast<std::size_t>(cinfo->output_width) * 3);
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW rows[1] = {row->data()};
    jpeg_read_scanlines(cinfo, rows, 1);
    for (std::size_t x = 0; x < cinfo->output_width; ++x) {
      out->pixels.push_back(ColorFromRGB((*row)[3 * x], (*row)[3 * x + 1], (*row)[3 * x + 2]));
    }
  }
  jpeg_finish_decompress(cinfo);
  jpeg_destroy_decompress(cinfo);
  return true;
}

JpegDecoded DecodeWithLibjpeg(const Bytes& bytes) {
  jpeg_decompress_struct cinfo{};
  DecodeError err{};
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = DecodeFailed;
  JpegDecoded out;
  std::vector<std::uint8_t> row;
  EXPECT_TRUE(DecodeInto(&bytes, &cinfo, &err, &out, &row)) << "libjpeg cannot read the file";
  return out;
}

Bytes Jpeg(const TBitmap& b, int quality) {
  return Encode([&](ByteSink& s) { WriteJpeg(b, {quality}, s); });
}

// Flat quadrants of red, blue, green and white: a flip or a red/blue swap moves them.
TBitmap Quadrants(TPixelFormat format) {
  TBitmap b = test::PalettePicture(format, 64, 48,
                                   {ColorFromRGB(255, 0, 0), ColorFromRGB(0, 0, 255), ColorFromRGB(0, 160, 0), clWhite});
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) b.SetPixel(x, y, b.Palette()[(x >= 32 ? 1 : 0) + (y >= 24 ? 2 : 0)]);
  }
  b.SetPixelFormat(format);
  return b;
}

double MeanError(const std::vector<TColor>& a, const std::vector<TColor>& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    sum += std::abs(RedOf(a[i]) - RedOf(b[i])) + std::abs(GreenOf(a[i]) - GreenOf(b[i])) +
           std::abs(BlueOf(a[i]) - BlueOf(b[i]));
  }
  return sum / (3.0 * static_cast<double>(a.size()));
}

TEST(JpegWriter, LibjpegReadsBackAClosePicture) {
  for (const TPixelFormat format : {TPixelFormat::pf4bit, TPixelFormat::pf8bit, TPixelFormat::pf24bit}) {
    SCOPED_TRACE(BitsPerPixel(format));
    const TBitmap b = Quadrants(format);
    const JpegDecoded d = DecodeWithLibjpeg(Jpeg(b, 90));
    ASSERT_EQ(d.width, 64);
    ASSERT_EQ(d.height, 48);
    EXPECT_EQ(d.components, 3);
    const std::vector<TColor> expected = test::PixelsOf(b);
    EXPECT_LT(MeanError(d.pixels, expected), 6.0);
    // The middle of each quadrant keeps its colour within a few levels.
    for (const auto& [x, y] : {std::pair{8, 8}, std::pair{56, 8}, std::pair{8, 40}, std::pair{56, 40}}) {
      const TColor got = d.pixels[static_cast<std::size_t>(y * 64 + x)];
      const TColor want = b.GetPixel(x, y);
      EXPECT_NEAR(RedOf(got), RedOf(want), 8) << x << "," << y;
      EXPECT_NEAR(GreenOf(got), GreenOf(want), 8) << x << "," << y;
      EXPECT_NEAR(BlueOf(got), BlueOf(want), 8) << x << "," << y;
    }
  }
}

TEST(JpegWriter, QualityAndBaseline) {
  const TBitmap b = test::TestPicture(TPixelFormat::pf24bit, 120, 80);
  const Bytes low = Jpeg(b, 10);
  const Bytes high = Jpeg(b, 95);
  EXPECT_LT(low.size(), high.size());
  EXPECT_EQ(Jpeg(b, 0), Jpeg(b, 1));       // below 1 counts as 1
  EXPECT_EQ(Jpeg(b, 250), Jpeg(b, 100));   // above 100 counts as 100
  // Baseline: a SOF0 frame, no progressive or extended one.
  const auto hasMarker = [&](std::uint8_t m) {
    for (std::size_t i = 0; i + 1 < high.size(); ++i) {
      if (high[i] == 0xFF && high[i + 1] == m) return true;
    }
    return false;
  };
  EXPECT_EQ(high[0], 0xFF);
  EXPECT_EQ(high[1], 0xD8);
  EXPECT_TRUE(hasMarker(0xC0));
  EXPECT_FALSE(hasMarker(0xC2));
  EXPECT_EQ(high[high.size() - 2], 0xFF);
  EXPECT_EQ(high[high.size() - 1], 0xD9);
}

TEST(JpegWriter, SinkErrorsComeBackThroughTheLibrary) {
  // The sink fails on its first piece (in the middle of compressing) or its last (while
  // finishing): either way the caller gets the sink's own exception and libjpeg's memory is
  // released (the sanitizer build checks that).
  for (const std::size_t allowed : {std::size_t{0}, std::size_t{1}}) {
    struct Budget {
      std::size_t calls;
    } budget{allowed};
    CallbackSink sink(
        [](void* context, const std::uint8_t*, std::size_t) {
          auto* b = static_cast<Budget*>(context);
          if (b->calls == 0) throw std::range_error("sink full");
          --b->calls;
        },
        &budget);
    const TBitmap big = test::TestPicture(TPixelFormat::pf24bit, 300, 300);
    try {
      WriteJpeg(big, {100}, sink);
      ADD_FAILURE() << "no exception";
    } catch (const std::range_error& e) {
      EXPECT_STREQ(e.what(), "sink full");
    }
  }
}

}  // namespace
}  // namespace pv
