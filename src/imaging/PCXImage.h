// PCX writer: version 5, run-length encoded, 128-byte header.
//
//   pv::TPCXImage pcx;
//   pcx.Assign(chart);
//   pv::MemorySink out;
//   pcx.SaveToStream(out);                      // or pv::WritePcx(chart, out)
//
// Three layouts by pixel format: 4-bit images as four 1-bit planes (bit 0 of the index in plane
// 0) with the 16 colours in the header; 8-bit images as one plane of indices followed by the
// byte 12 and a 256-colour palette; 24-bit images as red, green and blue planes. Plane lines
// are padded to an even byte count; padding pixels are index 0 (4-bit), the entry nearest to
// black (8-bit) or black (24-bit). Each row goes to the sink as soon as it is encoded, so the
// writer needs one row's plane lines besides the bitmap; a sink that fails part way leaves the
// rows before it written (a file sink then removes its temporary file).
//
// An image without pixels, or wider or taller than the 16-bit header fields hold, raises
// EImageError (EmptyImage, TooLarge) before anything is written.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "imaging/ByteSink.h"
#include "surface/Bitmap.h"

namespace pv {

// A bitmap with its resolution in pixels per metre; a copied bitmap has none (0).
class TBMPImage : public TBitmap {
 public:
  TBMPImage() = default;
  explicit TBMPImage(const TBitmap& bitmap) : TBitmap(bitmap) {}
  int XPelsPerMeter = 0;
  int YPelsPerMeter = 0;
};

// Writes the image; Hdpi and Vdpi come from its resolution.
void WritePcx(const TBMPImage& image, ByteSink& sink);
// Writes a bitmap without resolution: Hdpi and Vdpi 0. This is what exporting a chart through
// a TPCXImage writes, without the image's copy of the bitmap.
void WritePcx(const TBitmap& bitmap, ByteSink& sink);

// The length of WritePcx(bitmap)'s output, found by running the encoder without keeping its
// bytes: byte arrays are then sized once.
std::size_t PcxFileSize(const TBitmap& bitmap);

class TPCXImage {
 public:
  using TColourMap = std::array<TColor, 256>;

  void Assign(const TBitmap& source);
  void SaveToStream(ByteSink& sink);
  const TBMPImage& Bitmap() const { return FBitmap; }

  // Header fields and palette of the last SaveToStream.
  std::uint8_t Manufacturer = 10;
  std::uint8_t Version = 5;
  std::uint8_t Encoding = 1;
  std::uint8_t BitsPerPixel = 0;
  std::uint16_t Xmin = 0, Ymin = 0, Xmax = 0, Ymax = 0, Hdpi = 0, Vdpi = 0;
  std::uint8_t NPlanes = 0;
  std::uint16_t BytesPerLine = 0;
  std::uint16_t PaletteInfo = 1;
  int PaletteSize = 0;
  TColourMap ColourMap{};

 private:
  TBMPImage FBitmap;
};

namespace detail {

// Run-length encodes one plane line onto `out`.
void PcxEncodeLine(const std::uint8_t* line, std::size_t size, std::vector<std::uint8_t>& out);

}  // namespace detail

}  // namespace pv
