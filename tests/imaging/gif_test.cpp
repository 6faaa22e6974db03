// The GIF writer, decoded with giflib (and Pillow for the LZW edge cases).
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "imaging/GifWriter.h"
#include "imaging/ImageErrors.h"
#include "imaging/ImagingTestSupport.h"

namespace pv {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::Encode;
using test::TestPicture;

// Holds what giflib reports for the single frame: the header's first six bytes, the screen size,
// the global table, and each pixel both as a table colour and as its raw index. transparentIndex
// stays NO_TRANSPARENT_COLOR unless a graphics control extension supplies one.
struct GifDecoded {
  std::string version;
  int width = 0;
  int height = 0;
  int tableSize = 0;
  std::vector<TColor> table;
  std::vector<TColor> pixels;
  std::vector<int> indices;
  bool hasControlExtension = false;
  int transparentIndex = NO_TRANSPARENT_COLOR;
};

// A cursor over a byte vector for giflib's read callback; at counts the bytes already handed out.
struct MemoryInput {
  const Bytes* bytes;
  std::size_t at;
};

// giflib read callback. It copies at most size bytes and fewer at the end, returning 0 once
// everything is consumed; at never passes the vector's size, so the subtraction cannot wrap.
int ReadMemory(GifFileType* gif, GifByteType* out, int size) {
  auto* in = static_cast<MemoryInput*>(gif->UserData);
  const std::size_t n = std::min(static_cast<std::size_t>(size), in->bytes->size() - in->at);
  std::copy_n(in->bytes->data() + in->at, n, out);
  in->at += n;
  return static_cast<int>(n);
}

// Decodes the whole file with DGifSlurp. Problems are recorded as test failures, and the partly
// filled result is returned; once opened, the gif is always closed.
GifDecoded DecodeWithGiflib(const Bytes& bytes) {
  GifDecoded d;
  // Copies the six signature bytes, for example "GIF87a"; the input must hold at least six bytes.
  d.version.assign(bytes.begin(), bytes.begin() + 6);
  MemoryInput in{&bytes, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&in, ReadMemory, &error);
  if (gif == nullptr) {
    ADD_FAILURE() << "giflib: " << GifErrorString(error);
    return d;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << "giflib: " << GifErrorString(gif->Error);
  } else if (gif->ImageCount != 1 || gif->SColorMap == nullptr) {
    ADD_FAILURE() << "expected one frame and a global colour table";
  } else {
    d.width = gif->SWidth;
    d.height = gif->SHeight;
    d.tableSize = gif->SColorMap->ColorCount;
    for (int i = 0; i < d.tableSize; ++i) {
      const GifColorType& c = gif->SColorMap->Colors[i];
      d.table.push_back(ColorFromRGB(c.Red, c.Green, c.Blue));
    }
    const SavedImage& frame = gif->SavedImages[0];
    const std::size_t n = static_cast<std::size_t>(frame.ImageDesc.Width) * frame.ImageDesc.Height;
    for (std::size_t i = 0; i < n; ++i) {
      d.indices.push_back(frame.RasterBits[i]);
      // table.at throws for an index past the table, so a bad raster index fails the test instead
      // of reading out of bounds.
      d.pixels.push_back(d.table.at(frame.RasterBits[i]));
    }
    for (int i = 0; i < frame.ExtensionBlockCount; ++i) {
      const ExtensionBlock& ext = frame.ExtensionBlocks[i];
      // Only graphics control extensions count; if several exist, the last one's transparent index
      // wins.
      if (ext.Function != GRAPHICS_EXT_FUNC_CODE) continue;
      GraphicsControlBlock gcb{};
      DGifExtensionToGCB(static_cast<std::size_t>(ext.ByteCount), ext.Bytes, &gcb);
      d.hasControlExtension = true;
      d.transparentIndex = gcb.TransparentColor;
    }
  }
  DGifCloseFile(gif, &error);
  return d;
}

Bytes Gif(const TBitmap& b, GifOptions options = {}) {
  return Encode([&](ByteSink& s) { WriteGif(b, options, s); });
}

// Builds palette entry i as (i, 255 - i, i / 2), so 2 colours give (0,255,0) and (1,254,0). Each
// pixel gets a value below colours from an mt19937 seeded with seed, so every run draws the same
// picture.
TBitmap Noise(TPixelFormat format, int w, int h, int colours, unsigned seed) {
  std::vector<TColor> palette;
  for (int i = 0; i < colours; ++i) palette.push_back(ColorFromRGB(i, 255 - i, i / 2));
  TBitmap b = test::PalettePicture(format, w, h, palette);
  std::mt19937 random(seed);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) b.PutPixel(x, y, static_cast<std::uint32_t>(random() % static_cast<unsigned>(colours)));
  }
  return b;
}

// A 24-bit picture of at most 256 colours: the palette picture drawn in 24 bits.
TBitmap As24Bit(TBitmap b) {
  b.SetPixelFormat(TPixelFormat::pf24bit);
  return b;
}

TEST(GifWriter, GiflibReadsBackEveryPixel) {
  struct Case {
    const char* name;
    TBitmap bitmap;
  };
  const Case cases[] = {
      {"4-bit", TestPicture(TPixelFormat::pf4bit, 37, 23)},
      {"8-bit", TestPicture(TPixelFormat::pf8bit, 41, 17)},
      {"24-bit, 200 colours", As24Bit(TestPicture(TPixelFormat::pf8bit, 41, 17))},
      {"1 x 1", TestPicture(TPixelFormat::pf4bit, 1, 1)},
      // Random pixels fill the LZW table many times over: clear codes and 12-bit codes.
      {"noise, 256 colours", Noise(TPixelFormat::pf8bit, 300, 200, 256, 1)},
      {"noise, 2 colours", Noise(TPixelFormat::pf8bit, 500, 300, 2, 2)},
      {"noise, 5 colours", Noise(TPixelFormat::pf4bit, 333, 77, 5, 3)},
      {"one colour", Noise(TPixelFormat::pf8bit, 640, 480, 1, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes gif = Gif(c.bitmap);
    const GifDecoded d = DecodeWithGiflib(gif);
    // Without transparency the writer uses the GIF87a header and emits no control extension.
    EXPECT_EQ(d.version, "GIF87a");
    EXPECT_FALSE(d.hasControlExtension);
    ASSERT_EQ(d.width, c.bitmap.Width());
    ASSERT_EQ(d.height, c.bitmap.Height());
    EXPECT_EQ(d.pixels, test::PixelsOf(c.bitmap));
  }
}

// Pillow decodes the same noise pictures plus a 97x31 three-colour one, as a second reader of the
// LZW stream.
TEST(GifWriter, PillowReadsTheLzwEdgeCases) {
  for (const TBitmap& b : {Noise(TPixelFormat::pf8bit, 300, 200, 256, 1),
                           Noise(TPixelFormat::pf8bit, 500, 300, 2, 2),
                           Noise(TPixelFormat::pf8bit, 97, 31, 3, 5)}) {
    const test::DecodedImage decoded = test::DecodeWithPillow(Gif(b), ".gif");
    EXPECT_EQ(decoded.pixels, test::PixelsOf(b));
  }
}

// The table holds only the colours in use, with equal entries merged, padded to a power of two,
// and the LZW minimum code size never drops below 2.
TEST(GifWriter, ColourTableHoldsOnlyTheUsedColours) {
  struct Case {
    const char* name;
    TBitmap bitmap;
    int tableSize;
    int minCodeSize;
    std::vector<TColor> leading;  // the table's first entries
  };
  TBitmap three = test::PalettePicture(TPixelFormat::pf8bit, 10, 10,
                                       {ColorFromRGB(1, 1, 1), ColorFromRGB(2, 2, 2), ColorFromRGB(3, 3, 3)});
  std::vector<TColor> wide(256, ColorFromRGB(9, 9, 9));
  wide[0] = ColorFromRGB(1, 1, 1);
  wide[1] = ColorFromRGB(2, 2, 2);
  wide[2] = ColorFromRGB(3, 3, 3);
  three.SetPalette(wide);  // 256 entries, 3 in use
  TBitmap merged = test::PalettePicture(TPixelFormat::pf4bit, 10, 10,
                                        {ColorFromRGB(5, 5, 5), ColorFromRGB(6, 6, 6), ColorFromRGB(5, 5, 5), ColorFromRGB(7, 7, 7)});
  TBitmap one = test::PalettePicture(TPixelFormat::pf8bit, 4, 4, {ColorFromRGB(1, 2, 3)});
  // For example, 3 used colours give a table of 4 and code size 2; a single colour gives a table
  // of 2 but code size still 2; 12 colours give 16 and 4; 200 give 256 and 8.
  const Case cases[] = {
      {"3 of 256 entries", three, 4, 2, {ColorFromRGB(1, 1, 1), ColorFromRGB(2, 2, 2), ColorFromRGB(3, 3, 3)}},
      {"equal entries merged", merged, 4, 2, {ColorFromRGB(5, 5, 5), ColorFromRGB(6, 6, 6), ColorFromRGB(7, 7, 7)}},
      {"one colour", one, 2, 2, {ColorFromRGB(1, 2, 3)}},
      {"12 colours", TestPicture(TPixelFormat::pf4bit, 40, 40), 16, 4, {ColorFromRGB(255, 0, 0), ColorFromRGB(0, 0, 255)}},
      {"200 colours", TestPicture(TPixelFormat::pf8bit, 40, 40), 256, 8, {ColorFromRGB(0, 255, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes gif = Gif(c.bitmap);
    const GifDecoded d = DecodeWithGiflib(gif);
    EXPECT_EQ(d.tableSize, c.tableSize);
    ASSERT_GE(d.table.size(), c.leading.size());
    EXPECT_EQ(std::vector<TColor>(d.table.begin(), d.table.begin() + static_cast<std::ptrdiff_t>(c.leading.size())),
              c.leading);
    // Image descriptor right after the header and table; the LZW code size follows it.
    const std::size_t descriptor = 13 + 3 * static_cast<std::size_t>(c.tableSize);
    // The 6-byte header and 7-byte screen descriptor make 13, plus 3 bytes per entry; a 4-entry
    // table puts the 0x2C separator at 25. The descriptor is 10 bytes long, so the code size sits
    // at offset 10 from it.
    EXPECT_EQ(gif[descriptor], 0x2C);
    EXPECT_EQ(gif[descriptor + 10], c.minCodeSize);
    EXPECT_EQ(d.pixels, test::PixelsOf(c.bitmap));
  }
}

TEST(GifWriter, TransparentColour) {
  struct Case {
    const char* name;
    TBitmap bitmap;
    TColor trans;
    bool flagSet;
  };
  const Case cases[] = {
      {"palette, colour present", TestPicture(TPixelFormat::pf4bit, 30, 20), clWhite, true},
      {"palette, colour absent", TestPicture(TPixelFormat::pf4bit, 30, 20), ColorFromRGB(1, 2, 3), false},
      {"24-bit exact, present", As24Bit(TestPicture(TPixelFormat::pf8bit, 30, 20)), ColorFromRGB(5, 250, 35), true},
      {"24-bit reduced, present", TestPicture(TPixelFormat::pf24bit, 90, 60), ColorFromRGB(6, 9, 4), true},
      {"24-bit reduced, absent", TestPicture(TPixelFormat::pf24bit, 90, 60), ColorFromRGB(1, 1, 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TColor> pixels = test::PixelsOf(c.bitmap);
    // Checks that each case's expectation matches the picture, so a wrong case fails here rather
    // than in the decode checks.
    ASSERT_EQ(std::find(pixels.begin(), pixels.end(), c.trans) != pixels.end(), c.flagSet);
    // With a transparent colour requested, the file is GIF89a and carries a control extension even
    // when that colour is absent; the extension then names no index.
    const GifDecoded d = DecodeWithGiflib(Gif(c.bitmap, {true, c.trans}));
    EXPECT_EQ(d.version, "GIF89a");
    EXPECT_TRUE(d.hasControlExtension);
    if (!c.flagSet) {
      EXPECT_EQ(d.transparentIndex, NO_TRANSPARENT_COLOR);
      continue;
    }
    ASSERT_NE(d.transparentIndex, NO_TRANSPARENT_COLOR);
    EXPECT_EQ(d.table.at(static_cast<std::size_t>(d.transparentIndex)), c.trans);
    // Exactly the pixels of that colour become transparent.
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      // A pixel may be transparent only if its original colour equals trans, and every such pixel
      // must be.
      ASSERT_EQ(d.indices[i] == d.transparentIndex, pixels[i] == c.trans) << "pixel " << i;
    }
  }
}

TEST(GifWriter, MoreThan256ColoursAreReducedToAClosePalette) {
  const TBitmap b = TestPicture(TPixelFormat::pf24bit, 200, 150);
  const std::vector<TColor> original = test::PixelsOf(b);
  // Requires more than 256 distinct colours, so the reduction path is actually taken.
  ASSERT_GT(std::set<TColor>(original.begin(), original.end()).size(), 256u);
  const GifDecoded d = DecodeWithGiflib(Gif(b));
  ASSERT_EQ(d.pixels.size(), original.size());
  EXPECT_EQ(d.tableSize, 256);
  EXPECT_LE(std::set<TColor>(d.pixels.begin(), d.pixels.end()).size(), 256u);
  double error = 0;
  for (std::size_t i = 0; i < original.size(); ++i) {
    error += std::abs(RedOf(original[i]) - RedOf(d.pixels[i])) +
             std::abs(GreenOf(original[i]) - GreenOf(d.pixels[i])) +
             std::abs(BlueOf(original[i]) - BlueOf(d.pixels[i]));
  }
  // Sums the absolute channel differences and divides by three times the pixel count, giving the
  // mean error per channel, which must stay under 12.
  EXPECT_LT(error / (3.0 * static_cast<double>(original.size())), 12.0) << "mean error per channel";
  // The quadrant colours stay where they were: no flip, no red/blue swap.
  const TColor corner = d.pixels[199];
  EXPECT_GT(RedOf(corner), BlueOf(corner) - 40);
}

}  // namespace
}  // namespace pv
