// The PNG writer, checked chunk by chunk and decoded with libpng.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <random>
#include <thread>
#include <stdexcept>

#include "imaging/ImageErrors.h"
#include "imaging/ImagingTestSupport.h"
#include "imaging/pvPNGImage.h"

namespace pv {
namespace {

using test::BE32;
using test::Encode;
using test::TestPicture;

// One parsed PNG chunk: the four type characters as a string and the payload, without the length
// and CRC around it.
struct Chunk {
  std::string type;
  std::vector<std::uint8_t> data;
};

// Splits a PNG stream into chunks, checking the signature and every CRC with zlib's crc32.
std::vector<Chunk> ChunksOf(const std::vector<std::uint8_t>& png) {
  const std::vector<std::uint8_t> signature{137, 80, 78, 71, 13, 10, 26, 10};
  EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
  std::vector<Chunk> chunks;
  std::size_t at = 8;
  // Every chunk takes 12 bytes besides its data (4 length, 4 type, 4 CRC), so the loop stops once
  // fewer than 12 remain.
  while (at + 12 <= png.size()) {
    const std::uint32_t length = BE32(png, at);
    Chunk c;
    c.type.assign(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                  png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    c.data.assign(png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                  png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    // The PNG CRC covers the type and the data but not the length field, hence the start at at + 4
    // over 4 + length bytes.
    const uLong crc = crc32(0, png.data() + at + 4, 4 + length);
    EXPECT_EQ(BE32(png, at + 8 + length), crc) << "CRC of " << c.type;
    chunks.push_back(std::move(c));
    at += 12 + length;
  }
  // Trailing bytes too few to form a chunk leave at short of the end and fail here.
  EXPECT_EQ(at, png.size());
  return chunks;
}

// Consecutive IDAT chunks collapse into one entry, so a layout compares the same however many
// pieces the data was cut into; e.g. IHDR, IDAT, IDAT, IEND gives IHDR, IDAT, IEND. Other repeated
// types are kept.
std::vector<std::string> TypesOf(const std::vector<Chunk>& chunks) {
  std::vector<std::string> types;
  for (const Chunk& c : chunks) {
    if (types.empty() || types.back() != c.type || c.type != "IDAT") types.push_back(c.type);
  }
  return types;
}

// Returns the first chunk of that type, or nullptr when there is none.
const Chunk* Find(const std::vector<Chunk>& chunks, const std::string& type) {
  for (const Chunk& c : chunks) {
    if (c.type == type) return &c;
  }
  return nullptr;
}

// Joins the IDAT payloads in file order, which together form the single zlib stream.
std::vector<std::uint8_t> IdatBytes(const std::vector<Chunk>& chunks) {
  std::vector<std::uint8_t> all;
  for (const Chunk& c : chunks) {
    if (c.type == "IDAT") all.insert(all.end(), c.data.begin(), c.data.end());
  }
  return all;
}

// The filtered rows, inflated by zlib.
std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>& compressed, std::size_t size) {
  // One spare byte: output longer than expected either makes uncompress report an error or leaves
  // a length the callers' size checks reject.
  std::vector<std::uint8_t> out(size + 1);
  uLongf length = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &length, compressed.data(), compressed.size()), Z_OK);
  out.resize(length);
  return out;
}

// A negative trans, the default, sets no transparency; any other value marks that colour
// transparent before saving.
std::vector<std::uint8_t> Png(const TBitmap& bitmap, TColor trans = -1) {
  TpvPNGImage png;
  png.Assign(bitmap);
  if (trans >= 0) png.SetTransparency(trans, true);
  return Encode([&](ByteSink& s) { png.SaveToStream(s); });
}

// RGBA pixels as libpng reads them, transparency applied.
struct LibpngImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  // Pixel i occupies bytes 4i to 4i + 3 in R, G, B, A order.
  TColor ColourAt(std::size_t i) const { return ColorFromRGB(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2]); }
  int AlphaAt(std::size_t i) const { return rgba[4 * i + 3]; }
};

LibpngImage DecodeWithLibpng(const std::vector<std::uint8_t>& bytes) {
  // libpng's simplified API needs a zeroed png_image with version set before begin_read.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  LibpngImage out;
  // On failure the returned image stays 0 x 0, so the callers' width and height assertions stop
  // the case.
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    ADD_FAILURE() << "libpng: " << image.message;
    return out;
  }
  // Requesting RGBA after the header is read makes libpng expand palette, grey and tRNS data to
  // 8-bit RGBA.
  image.format = PNG_FORMAT_RGBA;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks for libpng's default packed rows; no background colour and no colormap
  // are passed.
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    ADD_FAILURE() << "libpng: " << image.message;
  }
  return out;
}

// Palette of evenly spaced greys, 16 for 4-bit and 256 otherwise; for 16 entries level i is i *
// 255 / 15 = 17i, so entry 1 is (17, 17, 17).
TBitmap GreyRamp(TPixelFormat format, int width, int height) {
  const int n = format == TPixelFormat::pf4bit ? 16 : 256;
  std::vector<TColor> palette;
  for (int i = 0; i < n; ++i) palette.push_back(ColorFromRGB(i * 255 / (n - 1), i * 255 / (n - 1), i * 255 / (n - 1)));
  return test::PalettePicture(format, width, height, palette);
}

// ---- decoded by libpng ---------------------------------------------------------------------

struct RoundTrip {
  const char* name;
  TBitmap bitmap;
  // Expected IHDR colour type: 0 grey, 2 truecolour, 3 palette.
  int colourType;
  int bitDepth;
};

TEST(PngWriter, LibpngReadsBackEveryPixel) {
  const RoundTrip cases[] = {
      {"4-bit odd width", TestPicture(TPixelFormat::pf4bit, 37, 23), 3, 4},
      {"8-bit", TestPicture(TPixelFormat::pf8bit, 41, 17), 3, 8},
      {"24-bit", TestPicture(TPixelFormat::pf24bit, 33, 19), 2, 8},
      {"4-bit grey", GreyRamp(TPixelFormat::pf4bit, 9, 5), 0, 4},
      {"8-bit grey", GreyRamp(TPixelFormat::pf8bit, 300, 3), 0, 8},
      {"1 x 1", TestPicture(TPixelFormat::pf24bit, 1, 1), 2, 8},
      {"2 pixels wide 24-bit", TestPicture(TPixelFormat::pf24bit, 2, 40), 2, 8},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> png = Png(c.bitmap);
    const auto chunks = ChunksOf(png);
    const Chunk* ihdr = Find(chunks, "IHDR");
    ASSERT_NE(ihdr, nullptr);
    // IHDR data holds width (bytes 0 to 3), height (4 to 7), then bit depth at 8 and colour type
    // at 9.
    EXPECT_EQ(ihdr->data[8], c.bitDepth);
    EXPECT_EQ(ihdr->data[9], c.colourType);
    const LibpngImage decoded = DecodeWithLibpng(png);
    ASSERT_EQ(decoded.width, c.bitmap.Width());
    ASSERT_EQ(decoded.height, c.bitmap.Height());
    const std::vector<TColor> expected = test::PixelsOf(c.bitmap);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(decoded.ColourAt(i), expected[i]) << "pixel " << i;
      // No transparency was set, so every decoded pixel must be fully opaque.
      ASSERT_EQ(decoded.AlphaAt(i), 255);
    }
  }
}

// ---- chunk layout --------------------------------------------------------------------------

TEST(PngWriter, TrueColourHasOnlyHeaderDataAndEndWithPaethRows) {
  const TBitmap bitmap = TestPicture(TPixelFormat::pf24bit, 30, 12);
  const auto chunks = ChunksOf(Png(bitmap));
  EXPECT_EQ(TypesOf(chunks), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  // Width 30 and height 12 big-endian, depth 8, colour type 2, then compression, filter and
  // interlace methods all 0.
  EXPECT_EQ(chunks.front().data,
            (std::vector<std::uint8_t>{0, 0, 0, 30, 0, 0, 0, 12, 8, 2, 0, 0, 0}));
  EXPECT_TRUE(chunks.back().data.empty());
  // Each truecolour row is one filter byte plus three bytes per pixel: 1 + 90 = 91.
  const std::size_t row = 1 + 30 * 3;
  const auto rows = Inflate(IdatBytes(chunks), row * 12);
  ASSERT_EQ(rows.size(), row * 12);
  // Filter type 4 is Paeth.
  for (std::size_t y = 0; y < 12; ++y) EXPECT_EQ(rows[y * row], 4) << "row " << y;
}

TEST(PngWriter, PaethFilterOfKnownRows) {
  // Two rows of two pixels: the filtered bytes worked out by hand from the Paeth rule.
  TBitmap b;
  b.SetSize(2, 2);
  b.SetPixel(0, 0, ColorFromRGB(10, 20, 30));
  b.SetPixel(1, 0, ColorFromRGB(15, 18, 200));
  b.SetPixel(0, 1, ColorFromRGB(12, 25, 31));
  b.SetPixel(1, 1, ColorFromRGB(14, 17, 100));
  // 14 bytes is two rows of 1 filter byte plus 2 x 3 samples.
  const auto rows = Inflate(IdatBytes(ChunksOf(Png(b))), 14);
  // Row 0: first pixel as is (b = 0), second minus the pixel left of it (a wins when b = c = 0).
  // Row 1: first pixel minus the one above; second: a = (12,25,31), b = (15,18,200),
  // c = (10,20,30); p = a + b - c = (17,23,201) picks b, a, b.
  const std::vector<std::uint8_t> expected{4, 10, 20, 30, 5, 254, 170,
                                           4, 2, 5, 1, 255, 248, 156};
  // Mod 256: row 0 second pixel (15-10, 18-20, 200-30) = (5, 254, 170); row 1 first (2, 5, 1); row
  // 1 second picks b, a, b: (14-15, 17-25, 100-200) = (255, 248, 156).
  EXPECT_EQ(rows, expected);
}

// Palettes shorter than the format holds still give a full PLTE: 16 x 3 = 48 bytes at 4-bit, 256 x
// 3 = 768 at 8-bit, with the unused entries zero.
TEST(PngWriter, PaletteImagesWriteTheWholeColourTable) {
  struct Case {
    TPixelFormat format;
    int colours;
    std::size_t plteBytes;
    int depth;
  };
  for (const Case c : {Case{TPixelFormat::pf4bit, 12, 48, 4}, Case{TPixelFormat::pf8bit, 17, 768, 8}}) {
    std::vector<TColor> palette;
    // No entry here is grey, so the writer keeps colour type 3 rather than choosing grey samples.
    for (int i = 0; i < c.colours; ++i) palette.push_back(ColorFromRGB(i * 13, 255 - i, i * 3 + 1));
    const TBitmap bitmap = test::PalettePicture(c.format, 401, 300, palette);
    const auto chunks = ChunksOf(Png(bitmap));
    EXPECT_EQ(TypesOf(chunks), (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));
    EXPECT_EQ(chunks[0].data[8], c.depth);
    EXPECT_EQ(chunks[0].data[9], 3);
    const Chunk& plte = chunks[1];
    ASSERT_EQ(plte.data.size(), c.plteBytes);
    for (int i = 0; i < c.colours; ++i) {
      EXPECT_EQ(ColorFromRGB(plte.data[3 * i], plte.data[3 * i + 1], plte.data[3 * i + 2]), palette[i]);
    }
    for (std::size_t i = 3 * c.colours; i < plte.data.size(); ++i) EXPECT_EQ(plte.data[i], 0);
    // Unfiltered rows of the stored bytes.
    const std::size_t row = 1 + bitmap.Stride();
    const auto rows = Inflate(IdatBytes(chunks), row * 300);
    ASSERT_EQ(rows.size(), row * 300);
    for (int y = 0; y < 300; ++y) {
      ASSERT_EQ(rows[y * row], 0);
      ASSERT_TRUE(std::equal(bitmap.ScanLine(y), bitmap.ScanLine(y) + bitmap.Stride(),
                             rows.begin() + static_cast<std::ptrdiff_t>(y * row + 1)));
    }
  }
}

// An 8-bit grey ramp is written as colour type 0 with no PLTE; since entry i is grey level i, the
// samples equal the stored indices. Each row is 1 filter byte plus 20 samples.
TEST(PngWriter, GreyRampIsWrittenAsGreySamples) {
  const TBitmap bitmap = GreyRamp(TPixelFormat::pf8bit, 20, 4);
  const auto chunks = ChunksOf(Png(bitmap));
  EXPECT_EQ(TypesOf(chunks), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  EXPECT_EQ(chunks[0].data[8], 8);
  EXPECT_EQ(chunks[0].data[9], 0);
  const auto rows = Inflate(IdatBytes(chunks), 21 * 4);
  for (int y = 0; y < 4; ++y) {
    EXPECT_TRUE(std::equal(bitmap.ScanLine(y), bitmap.ScanLine(y) + 20, rows.begin() + y * 21 + 1));
  }
}

// Only complete ramps count as grey; a single entry off by one in blue, a 15-entry 4-bit palette,
// a black-only palette and an empty bitmap do not.
TEST(PngWriter, GreyRampTest) {
  TBitmap nearly = GreyRamp(TPixelFormat::pf8bit, 2, 2);
  std::vector<TColor> palette = nearly.Palette();
  palette[200] = ColorFromRGB(200, 200, 201);
  nearly.SetPalette(palette);
  TBitmap shortRamp = GreyRamp(TPixelFormat::pf4bit, 2, 2);
  palette = shortRamp.Palette();
  palette.resize(15);  // entry 15 counts as black, not white
  shortRamp.SetPalette(palette);
  TBitmap blackOnly;
  blackOnly.SetPixelFormat(TPixelFormat::pf4bit);
  blackOnly.SetPalette({clBlack});
  EXPECT_TRUE(HasGreyPalette(GreyRamp(TPixelFormat::pf4bit, 1, 1)));
  EXPECT_TRUE(HasGreyPalette(GreyRamp(TPixelFormat::pf8bit, 1, 1)));
  EXPECT_FALSE(HasGreyPalette(nearly));
  EXPECT_FALSE(HasGreyPalette(shortRamp));
  EXPECT_FALSE(HasGreyPalette(blackOnly));
  EXPECT_FALSE(HasGreyPalette(TBitmap{}));
}

// ---- transparency --------------------------------------------------------------------------

TEST(PngWriter, TransparencyChunks) {
  struct Case {
    const char* name;
    TBitmap bitmap;
    TColor trans;
    std::vector<std::uint8_t> trns;  // empty: no tRNS chunk
  };
  const TBitmap palette4 = TestPicture(TPixelFormat::pf4bit, 10, 10);  // entry 3 is white
  TBitmap duplicate = palette4;
  std::vector<TColor> colours = duplicate.Palette();
  colours[5] = clWhite;  // a second white entry: the first one counts
  duplicate.SetPalette(colours);
  // Truecolour tRNS holds three 16-bit samples, hence the 0 high bytes; palette tRNS gives one
  // alpha per entry up to the transparent index (white at index 3 gives 255, 255, 255, 0); grey
  // tRNS is one 16-bit level. A colour absent from the palette, or not grey for a ramp, writes no
  // chunk.
  const Case cases[] = {
      {"24-bit white", TestPicture(TPixelFormat::pf24bit, 5, 5), clWhite, {0, 255, 0, 255, 0, 255}},
      {"24-bit colour", TestPicture(TPixelFormat::pf24bit, 5, 5), ColorFromRGB(1, 2, 3), {0, 1, 0, 2, 0, 3}},
      {"palette white", palette4, clWhite, {255, 255, 255, 0}},
      {"palette first entry", palette4, ColorFromRGB(255, 0, 0), {0}},
      {"palette first of two", duplicate, clWhite, {255, 255, 255, 0}},
      {"palette without the colour", palette4, ColorFromRGB(1, 2, 3), {}},
      {"grey level", GreyRamp(TPixelFormat::pf8bit, 5, 5), ColorFromRGB(7, 7, 7), {0, 7}},
      {"grey ramp, colour not grey", GreyRamp(TPixelFormat::pf8bit, 5, 5), ColorFromRGB(7, 7, 8), {}},
      {"4-bit grey", GreyRamp(TPixelFormat::pf4bit, 5, 5), ColorFromRGB(17, 17, 17), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto chunks = ChunksOf(Png(c.bitmap, c.trans));
    const Chunk* trns = Find(chunks, "tRNS");
    if (c.trns.empty()) {
      EXPECT_EQ(trns, nullptr);
      continue;
    }
    ASSERT_NE(trns, nullptr);
    EXPECT_EQ(trns->data, c.trns);
    // Between the header (and palette) and the first IDAT.
    const auto types = TypesOf(chunks);
    // tRNS is located in the collapsed type list, so the entry right after it must be the first
    // IDAT.
    const auto pos = std::find(types.begin(), types.end(), "tRNS") - types.begin();
    EXPECT_EQ(types[static_cast<std::size_t>(pos) + 1], "IDAT");
  }
}

TEST(PngWriter, LibpngSeesTheTransparentPixels) {
  for (const TBitmap& bitmap : {TestPicture(TPixelFormat::pf4bit, 23, 9),
                                TestPicture(TPixelFormat::pf8bit, 23, 9)}) {
    // Taking the colour from an actual pixel guarantees it is in the palette; every pixel of that
    // colour must then decode with alpha 0, all others with 255.
    const TColor trans = bitmap.GetPixel(4, 2);
    const LibpngImage decoded = DecodeWithLibpng(Png(bitmap, trans));
    const std::vector<TColor> pixels = test::PixelsOf(bitmap);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      ASSERT_EQ(decoded.AlphaAt(i), pixels[i] == trans ? 0 : 255) << "pixel " << i;
    }
  }
}

TEST(PngImage, TransparencyFollowsTheAssignedBitmap) {
  TpvPNGImage png;
  png.Assign(TestPicture(TPixelFormat::pf24bit, 3, 3));
  png.SetTransparency(ColorFromRGB(9, 8, 7), true);
  // On a 24-bit bitmap the transparent colour is kept as an RGB value.
  EXPECT_EQ(png.Alpha().FTransparencyType, TTransparencyType::ttSingleRGB);
  EXPECT_EQ(png.Alpha().FSingleTransColour, ColorFromRGB(9, 8, 7));
  // Passing false clears the transparency again.
  png.SetTransparency(ColorFromRGB(9, 8, 7), false);
  EXPECT_EQ(png.Alpha().FTransparencyType, TTransparencyType::ttNone);
  png.SetTransparency(ColorFromRGB(9, 8, 7), true);
  png.Assign(TestPicture(TPixelFormat::pf4bit, 3, 3));  // forgets it
  EXPECT_EQ(png.Alpha().FTransparencyType, TTransparencyType::ttNone);
  png.SetTransparency(ColorFromRGB(0, 0, 255), true);
  // On a palette bitmap the colour is matched to an entry and kept as an index; blue resolves to
  // entry 1 of this palette.
  EXPECT_EQ(png.Alpha().FTransparencyType, TTransparencyType::ttGIF);
  EXPECT_EQ(png.Alpha().FTransparentIndex, 1);
  EXPECT_EQ(png.Bitmap().Palette().size(), 16u);  // a 4-bit copy carries 16 entries

  MemorySink sink;
  png.SaveToStream(sink);
  // Bit depth, colour type and PNGColour are read only after SaveToStream has run.
  EXPECT_EQ(png.BitDepth(), 4);
  EXPECT_EQ(png.ColourType(), 3);
  EXPECT_EQ(png.PNGColour(), TPNGColour::pc4BitPalette);
}

// ---- IDAT cutting --------------------------------------------------------------------------

std::vector<std::size_t> IdatSizesFor(std::size_t total, std::size_t piece) {
  MemorySink sink;
  // The IdatWriter writes chunks straight to the sink with no signature; Append takes pieces and
  // Finish flushes the rest.
  detail::IdatWriter idat(sink);
  std::vector<std::uint8_t> data(total);
  // A varying pattern makes any dropped, repeated or reordered byte show up in the joined
  // comparison.
  for (std::size_t i = 0; i < total; ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  // Feeds the data in pieces of size piece, the last one shorter when total is not a multiple.
  for (std::size_t at = 0; at < total; at += piece) {
    idat.Append(data.data() + at, std::min(piece, total - at));
  }
  idat.Finish();
  const std::vector<std::uint8_t> bytes = sink.Bytes();
  std::vector<std::size_t> sizes;
  std::vector<std::uint8_t> joined;
  // Walks the raw chunks by their length fields; CRCs are not checked here.
  for (std::size_t at = 0; at < bytes.size();) {
    const std::uint32_t length = BE32(bytes, at);
    EXPECT_EQ(std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                          bytes.begin() + static_cast<std::ptrdiff_t>(at + 8)),
              "IDAT");
    joined.insert(joined.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at + 8),
                  bytes.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    sizes.push_back(length);
    at += 12 + length;
  }
  EXPECT_EQ(joined, data);
  return sizes;
}

TEST(PngWriter, CompressedDataIsCutIntoIdatChunksOf512000Bytes) {
  using Sizes = std::vector<std::size_t>;
  // Chunk boundaries ignore how the data was appended: 1200000 = 512000 + 512000 + 176000 whether
  // fed in 64 KiB pieces or all at once.
  EXPECT_EQ(IdatSizesFor(1200000, 65536), (Sizes{512000, 512000, 176000}));
  EXPECT_EQ(IdatSizesFor(1200000, 1200000), (Sizes{512000, 512000, 176000}));
  EXPECT_EQ(IdatSizesFor(512000, 4096), (Sizes{512000}));
  EXPECT_EQ(IdatSizesFor(512001, 512000), (Sizes{512000, 1}));
  EXPECT_EQ(IdatSizesFor(1024000, 999), (Sizes{512000, 512000}));
  EXPECT_EQ(IdatSizesFor(8, 3), (Sizes{8}));
  // Finishing with no data still writes one zero-length IDAT chunk.
  EXPECT_EQ(IdatSizesFor(0, 1), (Sizes{0}));
}

TEST(PngWriter, StreamedCompressionEqualsOneShotCompression) {
  // Noise barely compresses, so this image needs three IDAT chunks.
  TBitmap noise;
  // 600 x 600 at three bytes per pixel gives raw rows of 600 x (1 + 1800) = 1,081,200 bytes.
  noise.SetSize(600, 600);
  // A fixed seed keeps the noise, and so the expected chunk sizes, the same on every run.
  std::mt19937 random(7);
  for (int y = 0; y < 600; ++y) {
    std::uint8_t* row = noise.ScanLine(y);
    for (std::size_t i = 0; i < noise.Stride(); ++i) row[i] = static_cast<std::uint8_t>(random());
  }
  const std::vector<std::uint8_t> png = Png(noise);
  const auto chunks = ChunksOf(png);
  std::vector<std::size_t> idat;
  for (const Chunk& c : chunks) {
    if (c.type == "IDAT") idat.push_back(c.data.size());
  }
  ASSERT_EQ(idat.size(), 3u);
  EXPECT_EQ(idat[0], 512000u);
  EXPECT_EQ(idat[1], 512000u);

  const std::size_t rawSize = 600 * (1 + 1800);
  const std::vector<std::uint8_t> compressed = IdatBytes(chunks);
  const std::vector<std::uint8_t> rows = Inflate(compressed, rawSize);
  ASSERT_EQ(rows.size(), rawSize);
  // Compressing the inflated rows once with compress2 at the default level must give
  // byte-identical output, so the streamed encoder used the same settings and flushed nothing
  // extra.
  std::vector<std::uint8_t> oneShot(compressBound(rawSize));
  uLongf length = static_cast<uLongf>(oneShot.size());
  ASSERT_EQ(compress2(oneShot.data(), &length, rows.data(), rawSize, Z_DEFAULT_COMPRESSION), Z_OK);
  oneShot.resize(length);
  EXPECT_TRUE(compressed == oneShot);

  const LibpngImage decoded = DecodeWithLibpng(png);
  EXPECT_EQ(decoded.rgba.size(), 600u * 600 * 4);
  // Index 600 * 321 + 17 is x = 17, y = 321 in row-major order.
  EXPECT_EQ(decoded.ColourAt(600 * 321 + 17), noise.GetPixel(17, 321));
}

// The deflate state is kept per thread and reset between images. Whatever came before on the
// thread (a large image, a small one, an encoding abandoned half-way by its sink), every image
// must compress to exactly what a fresh zlib stream at the fixed settings makes of its rows, and
// to the bytes a thread that never compressed anything writes.
TEST(PngWriter, ReusedDeflateStateWritesWhatAFreshStreamWrites) {
  TBitmap noise;
  noise.SetSize(300, 300);
  std::mt19937 random(11);
  for (int y = 0; y < 300; ++y) {
    std::uint8_t* row = noise.ScanLine(y);
    for (std::size_t i = 0; i < noise.Stride(); ++i) row[i] = static_cast<std::uint8_t>(random());
  }
  const std::vector<TBitmap> images = {noise, TestPicture(TPixelFormat::pf4bit, 400, 300),
                                       TestPicture(TPixelFormat::pf8bit, 33, 7),
                                       TestPicture(TPixelFormat::pf24bit, 1, 1), noise};
  std::vector<std::vector<std::uint8_t>> fresh;
  for (const TBitmap& image : images) {
    // Each reference encoding runs on a new thread that has never compressed anything; join
    // finishes before the next push_back, so fresh is never written concurrently.
    std::thread([&] { fresh.push_back(Png(image)); }).join();
  }

  // The sink throws once a write would exceed 2000 bytes in total, leaving the thread's deflate
  // state part-way through an image.
  const auto abandon = [&] {
    struct Budget {
      std::size_t left;
    } b{2000};
    CallbackSink sink(
        [](void* context, const std::uint8_t*, std::size_t size) {
          auto* budget = static_cast<Budget*>(context);
          if (size > budget->left) throw std::runtime_error("disk full");
          budget->left -= size;
        },
        &b);
    EXPECT_THROW(WritePng(noise, TAlpha{}, sink), std::runtime_error);
  };
  // Two rounds, so the state left by the last image of round 0 carries into round 1.
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < images.size(); ++i) {
      // The abandoned encoding comes just before the third image of each round.
      if (i == 2) abandon();
      const std::vector<std::uint8_t> png = Png(images[i]);
      EXPECT_TRUE(png == fresh[i]) << "image " << i << ", round " << round;

      const TBitmap& image = images[i];
      // Truecolour rows are packed at three bytes per pixel, while palette rows use the stored
      // Stride.
      const std::size_t rowBytes = image.PixelFormat() == TPixelFormat::pf24bit
                                       ? static_cast<std::size_t>(image.Width()) * 3
                                       : image.Stride();
      const std::size_t rawSize = static_cast<std::size_t>(image.Height()) * (1 + rowBytes);
      const std::vector<std::uint8_t> compressed = IdatBytes(ChunksOf(png));
      const std::vector<std::uint8_t> rows = Inflate(compressed, rawSize);
      ASSERT_EQ(rows.size(), rawSize);
      std::vector<std::uint8_t> oneShot(compressBound(rawSize));
      uLongf length = static_cast<uLongf>(oneShot.size());
      ASSERT_EQ(compress2(oneShot.data(), &length, rows.data(), rawSize, Z_DEFAULT_COMPRESSION),
                Z_OK);
      oneShot.resize(length);
      EXPECT_TRUE(compressed == oneShot) << "image " << i << ", round " << round;
    }
  }
}

// ---- failures ------------------------------------------------------------------------------

TEST(PngWriter, SinkErrorsReachTheCaller) {
  struct Budget {
    std::size_t left;
  };
  // Budgets of 0, 40 and 1000 bytes make the sink fail at different points of the stream; each
  // time the sink's own std::runtime_error must reach the caller unchanged.
  for (std::size_t budget : {std::size_t{0}, std::size_t{40}, std::size_t{1000}}) {
    Budget b{budget};
    CallbackSink sink(
        [](void* context, const std::uint8_t*, std::size_t size) {
          auto* left = static_cast<Budget*>(context);
          if (size > left->left) throw std::runtime_error("disk full");
          left->left -= size;
        },
        &b);
    EXPECT_THROW(WritePng(TestPicture(TPixelFormat::pf24bit, 300, 200), TAlpha{}, sink),
                 std::runtime_error);
  }
}

}  // namespace
}  // namespace pv
