// PNG writer: a 4-bit or 8-bit palette bitmap or a 24-bit bitmap to a PNG stream.
//
//   pv::TpvPNGImage png;
//   png.Assign(chart);                        // keeps a copy
//   png.SetTransparency(pv::clWhite, true);   // optional
//   pv::MemorySink out;
//   png.SaveToStream(out);
//
// or, without the object: pv::WritePng(chart, alpha, sink).
//
// Layout: signature, IHDR, PLTE (palette images: always 16 or 256 entries), tRNS (when the
// transparency calls for it), IDAT chunks of at most 512000 bytes, IEND. Palette and grey rows
// go out unfiltered, RGB rows with the Paeth filter, all through one zlib stream at zlib's
// default level (zlib deflates; the stream's header and Adler-32 trailer are written here, the
// bytes zlib would write). A palette whose entries are the grey levels of their index makes a
// greyscale image. Rows are filtered and compressed as they are read, so the encoder needs only
// 64 KB of gathered rows, zlib's state and one IDAT's worth of compressed bytes besides the
// bitmap; the first two are kept per thread from image to image.
//
// An image without pixels (PNG needs at least 1 x 1) raises EImageError (EmptyImage).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "imaging/ByteSink.h"
#include "imaging/pvImageProcs.h"
#include "surface/Bitmap.h"

namespace pv {

enum class TPNGColour {
  pc1BitBW,
  pc2BitGreyscale,
  pc4BitGreyscale,
  pc8BitGreyscale,
  pc16BitGreyscale,
  pc8BitRGB,
  pc16BitRGB,
  pc1BitPalette,
  pc2BitPalette,
  pc4BitPalette,
  pc8BitPalette,
  pc8BitGreyscaleAlpha,
  pc16BitGreyscaleAlpha,
  pc8BitRGBAlpha,
  pc16BitRGBAlpha,
};

// True for a 4-bit palette of the levels 17 x i or an 8-bit palette of the levels i, read as
// 16 or 256 entries with missing entries black.
bool HasGreyPalette(const TBitmap& bitmap);

void WritePng(const TBitmap& bitmap, const TAlpha& alpha, ByteSink& sink);
// What TpvPNGImage::SetTransparency does, on a descriptor that goes with a bitmap the caller
// keeps: exporters use it with WritePng to write a chart without copying it first.
void ApplyPngTransparency(TAlpha& alpha, const TBitmap& bitmap, TColor transparentColour,
                          bool isTransparent);

class TpvPNGImage {
 public:
  // Copies the bitmap and forgets any transparency set before.
  void Assign(const TBitmap& source);
  // Marks one colour as transparent: for 24-bit images that colour, for 8-bit grey images that
  // grey level, for palette images the first palette entry equal to it (none when no entry is).
  void SetTransparency(TColor transparentColour, bool isTransparent);
  bool Greyscale() const { return HasGreyPalette(FBitmap); }
  void SaveToStream(ByteSink& sink);

  const TBitmap& Bitmap() const { return FBitmap; }
  const TAlpha& Alpha() const { return FAlpha; }
  // Chosen by the last SaveToStream.
  std::uint8_t BitDepth() const { return FBitDepth; }
  std::uint8_t ColourType() const { return FColourType; }
  TPNGColour PNGColour() const { return FPNGColour; }

 private:
  TBitmap FBitmap;
  std::uint8_t FBitDepth = 0;
  std::uint8_t FColourType = 0;
  TPNGColour FPNGColour = TPNGColour::pc8BitRGB;
  TAlpha FAlpha;
};

namespace detail {

// CRC-32 of the PNG standard, continuing from `crc` (0 to start).
std::uint32_t Crc32(std::uint32_t crc, const std::uint8_t* data, std::size_t size);

// Adler-32 of the zlib format, continuing from `adler` (1 to start), by the widest way the
// processor has.
std::uint32_t Adler32(std::uint32_t adler, const std::uint8_t* data, std::size_t size);
// The ways themselves: sixteen bytes a step with SSE2 (where there is no SSE2, a byte at a
// time), and on x86 thirty-two with AVX2, which only a processor with AVX2 may call. Not on
// Windows: MinGW's GCC cannot align the stack for 32-byte registers there and may spill them to
// slots that are not.
std::uint32_t Adler32Sse2(std::uint32_t adler, const std::uint8_t* data, std::size_t size);
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(_WIN32)
#define PV_ADLER32_AVX2 1
std::uint32_t Adler32Avx2(std::uint32_t adler, const std::uint8_t* data, std::size_t size);
bool HaveAvx2();
#endif

std::uint8_t PaethPredictor(int a, int b, int c);

// length, type, data, CRC of type and data.
void WritePngChunk(ByteSink& sink, std::string_view type, const std::uint8_t* data,
                   std::size_t size);

// Cuts a compressed stream into IDAT chunks as it arrives: 512000 bytes each while more
// follows, then the rest. A full chunk is held back until at least one more byte comes, since
// only then is it known not to be the last.
class IdatWriter {
 public:
  static constexpr std::size_t kChunkBytes = 512000;
  explicit IdatWriter(ByteSink& sink) : sink_(sink) {}
  void Append(const std::uint8_t* data, std::size_t size);
  // Writes the last IDAT; there is always one, even for an empty stream.
  void Finish();

 private:
  ByteSink& sink_;
  std::vector<std::uint8_t> pending_;
};

}  // namespace detail

}  // namespace pv
