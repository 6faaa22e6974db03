// Sections: header · plane lines · run-length encoding · WritePcx · TPCXImage
#include "imaging/PCXImage.h"

#include <algorithm>
#include <cmath>

#include "imaging/ImageErrors.h"

namespace pv {

namespace {

// ---- header --------------------------------------------------------------------------------

enum class PcxLayout { Planes16, Indexed256, TrueColour };

// Computed once by MakeHeader and read by PutHeader, BuildPlanes, WritePcx and SaveToStream; the
// defaults describe the 24-bit layout of three 8-bit planes.
struct PcxHeader {
  PcxLayout layout = PcxLayout::TrueColour;
  std::uint8_t bitsPerPixel = 8;
  std::uint8_t planes = 3;
  std::uint16_t xmax = 0, ymax = 0, hdpi = 0, vdpi = 0, bytesPerLine = 0;
  int paletteSize = 0;
  TPCXImage::TColourMap colourMap{};
};

// Rounds up to even: 5 gives 6, 6 stays 6.
std::size_t EvenUp(std::size_t n) { return n + (n & 1); }

// Pixels per metre to dots per inch, halves to even (the default rounding mode).
std::uint16_t DotsPerInch(int pelsPerMeter) {
  // Divides by the inches in a metre: 3780 gives 96.01, so 96; the clamp fits negative or huge
  // values into the 16-bit field.
  const double dpi = std::nearbyint(static_cast<double>(pelsPerMeter) / 39.37007874);
  return static_cast<std::uint16_t>(std::clamp(dpi, 0.0, 65535.0));
}

PcxHeader MakeHeader(const TBitmap& image, int xPelsPerMeter, int yPelsPerMeter) {
  const int w = image.Width();
  const int h = image.Height();
  // Raised before any byte reaches the sink.
  if (image.Empty()) RaiseImageError(TImageError::EmptyImage, "PCX", SizeText(w, h));
  PcxHeader hd;
  const auto width = static_cast<std::size_t>(w);
  // One byte per pixel per plane for 8- and 24-bit images.
  std::size_t bytesPerLine = EvenUp(width);
  switch (image.PixelFormat()) {
    case TPixelFormat::pf4bit:
      hd.layout = PcxLayout::Planes16;
      hd.bitsPerPixel = 1;
      hd.planes = 4;
      // One bit per pixel per plane: width 9 needs 2 bytes, width 17 needs 3, padded to 4.
      bytesPerLine = EvenUp((width + 7) / 8);
      break;
    case TPixelFormat::pf8bit:
      hd.layout = PcxLayout::Indexed256;
      hd.planes = 1;
      break;
    case TPixelFormat::pf24bit:
      break;
  }
  // Xmax and Ymax store the size minus one, so 65536 still fits 16 bits.
  if (w > 65536 || h > 65536 || bytesPerLine > 65535) {
    RaiseImageError(TImageError::TooLarge, "PCX", SizeText(w, h));
  }
  hd.xmax = static_cast<std::uint16_t>(w - 1);
  hd.ymax = static_cast<std::uint16_t>(h - 1);
  hd.bytesPerLine = static_cast<std::uint16_t>(bytesPerLine);
  hd.hdpi = DotsPerInch(xPelsPerMeter);
  hd.vdpi = DotsPerInch(yPelsPerMeter);
  if (hd.layout != PcxLayout::TrueColour) {
    const std::vector<TColor>& palette = image.Palette();
    // At most 256 entries are copied; entries past the palette keep colourMap's zero value.
    hd.paletteSize = palette.size() <= 16 ? 16 : 256;
    std::copy_n(palette.begin(), std::min<std::size_t>(palette.size(), 256),
                hd.colourMap.begin());
  }
  return hd;
}

void PutRGB(std::vector<std::uint8_t>& out, TColor c) {
  out.push_back(static_cast<std::uint8_t>(RedOf(c)));
  out.push_back(static_cast<std::uint8_t>(GreenOf(c)));
  out.push_back(static_cast<std::uint8_t>(BlueOf(c)));
}

// 4 + 12 + 48 + 2 + 2 + 2 + 58 bytes make the 128-byte header.
void PutHeader(const PcxHeader& hd, std::vector<std::uint8_t>& out) {
  // Manufacturer 10, version 5, run-length encoding 1, then the bits per pixel.
  for (const std::uint8_t b : {std::uint8_t{10}, std::uint8_t{5}, std::uint8_t{1}, hd.bitsPerPixel})
    out.push_back(b);
  for (const std::uint16_t v : {std::uint16_t{0}, std::uint16_t{0}, hd.xmax, hd.ymax, hd.hdpi,
                                hd.vdpi}) {
    PutLE16(out, v);
  }
  // Only the 16-colour layout carries its palette here; the 8-bit palette follows the pixel data.
  if (hd.layout == PcxLayout::Planes16) {
    for (std::size_t i = 0; i < 16; ++i) PutRGB(out, hd.colourMap[i]);
  } else {
    out.insert(out.end(), 48, 0);
  }
  // A reserved zero byte, then the plane count.
  out.insert(out.end(), {0, hd.planes});
  PutLE16(out, hd.bytesPerLine);
  PutLE16(out, 1);  // PaletteInfo
  out.insert(out.end(), 58, 0);
}

// ---- plane lines ---------------------------------------------------------------------------

// Fills the plane lines of row y, each `bytesPerLine` bytes, padding included.
void BuildPlanes(const TBitmap& image, const PcxHeader& hd, int y, std::uint8_t padIndex,
                 std::vector<std::uint8_t>& planes) {
  // `planes` holds bpl bytes per plane, plane k starting at k * bpl.
  const std::size_t bpl = hd.bytesPerLine;
  const auto width = static_cast<std::size_t>(image.Width());
  const std::uint8_t* row = image.ScanLine(y);
  switch (hd.layout) {
    case PcxLayout::Planes16: {
      std::fill(planes.begin(), planes.end(), 0);  // padding pixels are index 0
      for (std::size_t x = 0; x < width; ++x) {
        // Two pixels per byte, the even pixel in the high nibble.
        const unsigned index = (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
        const auto bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
        for (std::size_t k = 0; k < 4; ++k) {
          // Bit k of the index goes to plane k, leftmost pixel in bit 7: index 5 at x = 0 sets
          // 0x80 in planes 0 and 2.
          if ((index >> k) & 1) planes[k * bpl + (x >> 3)] |= bit;
        }
      }
      break;
    }
    case PcxLayout::Indexed256:
      std::copy_n(row, width, planes.begin());
      std::fill(planes.begin() + static_cast<std::ptrdiff_t>(width), planes.end(), padIndex);
      break;
    case PcxLayout::TrueColour:
      std::fill(planes.begin(), planes.end(), 0);  // padding pixels are black
      for (std::size_t x = 0; x < width; ++x) {
        // Source rows are blue-green-red; plane 0 is red.
        planes[x] = row[3 * x + 2];
        planes[bpl + x] = row[3 * x + 1];
        planes[2 * bpl + x] = row[3 * x];
      }
      break;
  }
}

}  // namespace

// ---- run-length encoding -------------------------------------------------------------------

namespace detail {

// Runs go out in pieces of at most 63, each as 192 + length and then the byte; a lone byte below
// 192 is written bare, since 192 and up would read as a count. A run of 130 gives 255 v, 255 v,
// 196 v; lone bytes of 192 or more double the length.
void PcxEncodeLine(const std::uint8_t* line, std::size_t size, std::vector<std::uint8_t>& out) {
  std::size_t i = 0;
  while (i < size) {
    const std::uint8_t v = line[i];
    std::size_t run = 1;
    while (i + run < size && line[i + run] == v) ++run;
    i += run;
    for (; run > 63; run -= 63) out.insert(out.end(), {255, v});
    if (run == 1 && v < 192) {
      out.push_back(v);
    } else {
      out.insert(out.end(), {static_cast<std::uint8_t>(192 + run), v});
    }
  }
}

}  // namespace detail

// ---- WritePcx ------------------------------------------------------------------------------

namespace {

// The header, then each row as soon as it is encoded, then the palette: besides the bitmap the
// writer holds one row's plane lines and their encoding.
void WritePcx(const TBitmap& image, const PcxHeader& hd, ByteSink& sink) {
  std::vector<std::uint8_t> out;
  out.reserve(128);
  PutHeader(hd, out);
  // Size errors come from MakeHeader before this call, so they leave the sink untouched.
  sink.Write(out);
  // Black as the bitmap stores it: its exact or nearest palette entry.
  const auto padIndex = hd.layout == PcxLayout::Indexed256
                            ? static_cast<std::uint8_t>(image.MapColor(clBlack))
                            : std::uint8_t{0};
  std::vector<std::uint8_t> planes(static_cast<std::size_t>(hd.bytesPerLine) * hd.planes);
  out.reserve(planes.size() * 2);  // a line encodes to at most twice its length
  for (int y = 0; y < image.Height(); ++y) {
    BuildPlanes(image, hd, y, padIndex, planes);
    // `out` is reused, so each sink write carries one row's encoding.
    out.clear();
    for (std::size_t k = 0; k < hd.planes; ++k) {
      // Each plane line is encoded on its own, so runs never cross planes.
      detail::PcxEncodeLine(planes.data() + k * hd.bytesPerLine, hd.bytesPerLine, out);
    }
    sink.Write(out);
  }
  if (hd.layout == PcxLayout::Indexed256) {
    out.clear();
    // Marker 12, then all 256 colour-map entries, however short the bitmap's palette.
    out.push_back(12);
    for (const TColor c : hd.colourMap) PutRGB(out, c);
    sink.Write(out);
  }
}

}  // namespace

void WritePcx(const TBMPImage& image, ByteSink& sink) {
  // This overload keeps the image's resolution; the TBitmap one below passes 0 for both.
  WritePcx(image, MakeHeader(image, image.XPelsPerMeter, image.YPelsPerMeter), sink);
}

void WritePcx(const TBitmap& bitmap, ByteSink& sink) {
  WritePcx(bitmap, MakeHeader(bitmap, 0, 0), sink);
}

std::size_t PcxFileSize(const TBitmap& bitmap) {
  CountingSink counter;
  // Runs the whole encoder, so it costs as much as writing.
  WritePcx(bitmap, counter);
  return counter.Count();
}

// ---- TPCXImage -----------------------------------------------------------------------------

void TPCXImage::Assign(const TBitmap& source) {
  // A bitmap assigned to itself is left as it is.
  if (&source == &FBitmap) return;
  // Kept because TBMPImage(source) starts with resolution 0.
  const int xpm = FBitmap.XPelsPerMeter;
  const int ypm = FBitmap.YPelsPerMeter;
  FBitmap = TBMPImage(source);
  FBitmap.XPelsPerMeter = xpm;
  FBitmap.YPelsPerMeter = ypm;
  if (FBitmap.PixelFormat() == TPixelFormat::pf4bit) {
    std::vector<TColor> palette = FBitmap.Palette();
    // Resized to exactly 16: shorter palettes are padded with black, longer ones cut.
    palette.resize(16, clBlack);
    FBitmap.SetPalette(std::move(palette));
  }
}

void TPCXImage::SaveToStream(ByteSink& sink) {
  // An empty or oversized bitmap raises here, before any field changes; the fields are set before
  // writing, so they describe the header even if the sink then fails.
  const PcxHeader hd = MakeHeader(FBitmap, FBitmap.XPelsPerMeter, FBitmap.YPelsPerMeter);
  BitsPerPixel = hd.bitsPerPixel;
  Xmin = 0;
  Ymin = 0;
  Xmax = hd.xmax;
  Ymax = hd.ymax;
  Hdpi = hd.hdpi;
  Vdpi = hd.vdpi;
  NPlanes = hd.planes;
  BytesPerLine = hd.bytesPerLine;
  PaletteInfo = 1;
  PaletteSize = hd.paletteSize;
  ColourMap = hd.colourMap;
  WritePcx(FBitmap, hd, sink);
}

}  // namespace pv
