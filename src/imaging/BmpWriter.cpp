/*
 * Writes a TBitmap as a BMP file or as a bare DIB, and reports both lengths in advance. Layout
 * works out the bit count, colour table size and padded row size once. WriteDib emits the
 * information header, the colour table and the rows bottom up. WriteBmp puts the 14-byte file
 * header in front. The size functions add up the same numbers the writers emit, so a buffer sized
 * from them fits the output exactly.
 */
#include "imaging/BmpWriter.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "imaging/ImageErrors.h"

namespace pv {

namespace {

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;

struct DibLayout {
  std::uint32_t bitCount;
  std::uint32_t colours;   // colour table entries
  std::uint32_t rowBytes;  // padded
  std::uint32_t imageBytes;
};

// Raises before anything is computed, so neither writer nor size function ever sees a zero width
// or height.
DibLayout Layout(const TBitmap& bitmap) {
  if (bitmap.Empty()) {
    RaiseImageError(TImageError::EmptyImage, "BMP", SizeText(bitmap.Width(), bitmap.Height()));
  }
  DibLayout d{};
  d.bitCount = static_cast<std::uint32_t>(BitsPerPixel(bitmap.PixelFormat()));
  d.colours = bitmap.PixelFormat() == TPixelFormat::pf24bit ? 0 : 1u << d.bitCount;
  // TBitmap caps pixels at 1 GiB, so every size fits its 32-bit field.
  d.rowBytes = (d.bitCount * static_cast<std::uint32_t>(bitmap.Width()) + 31) / 32 * 4;
  // Each row is rounded up to whole 32-bit words: 24-bit at width 3 gives (72+31)/32*4 = 12 bytes,
  // and imageBytes counts every row at that padded size.
  d.imageBytes = d.rowBytes * static_cast<std::uint32_t>(bitmap.Height());
  return d;
}

void WriteDib(const TBitmap& bitmap, const DibLayout& d, ByteSink& sink) {
  std::vector<std::uint8_t> head;
  PutLE32(head, kInfoHeaderBytes);
  PutLE32(head, static_cast<std::uint32_t>(bitmap.Width()));
  PutLE32(head, static_cast<std::uint32_t>(bitmap.Height()));  // positive: bottom-up rows
  PutLE16(head, 1);                                            // planes
  PutLE16(head, d.bitCount);
  PutLE32(head, 0);  // BI_RGB
  PutLE32(head, d.imageBytes);
  PutLE32(head, 0);  // pixels per metre, x
  PutLE32(head, 0);  // pixels per metre, y
  PutLE32(head, d.colours);
  PutLE32(head, 0);  // all colours important
  const std::vector<TColor>& palette = bitmap.Palette();
  for (std::uint32_t i = 0; i < d.colours; ++i) {
    // A palette shorter than the table is filled with black, so exactly the number of entries
    // given in the header is written.
    const TColor c = i < palette.size() ? palette[i] : clBlack;
    head.insert(head.end(), {static_cast<std::uint8_t>(BlueOf(c)),
                             static_cast<std::uint8_t>(GreenOf(c)),
                             static_cast<std::uint8_t>(RedOf(c)), 0});
  }
  sink.Write(head);

  // Row by row, straight from the bitmap: besides it the writer holds one padded row.
  std::vector<std::uint8_t> row(d.rowBytes, 0);  // the padding stays 0
  // The header's height is positive, so the bottom row goes first.
  for (int y = bitmap.Height() - 1; y >= 0; --y) {
    std::copy_n(bitmap.ScanLine(y), bitmap.Stride(), row.begin());
    sink.Write(row);
  }
}

}  // namespace

void WriteBmp(const TBitmap& bitmap, ByteSink& sink) {
  const DibLayout d = Layout(bitmap);
  // Where the pixels start: 54 for 24-bit, 14+40+1024 = 1078 for 8-bit.
  const std::uint32_t offset = kFileHeaderBytes + kInfoHeaderBytes + 4 * d.colours;
  std::vector<std::uint8_t> head{'B', 'M'};
  PutLE32(head, offset + d.imageBytes);
  // The two reserved fields are zero.
  PutLE16(head, 0);
  PutLE16(head, 0);
  PutLE32(head, offset);
  sink.Write(head);
  WriteDib(bitmap, d, sink);
}

void WritePictureData(const TBitmap& bitmap, ByteSink& sink) {
  WriteDib(bitmap, Layout(bitmap), sink);
}

std::size_t PictureDataSize(const TBitmap& bitmap) {
  const DibLayout d = Layout(bitmap);
  return std::size_t{kInfoHeaderBytes} + 4 * std::size_t{d.colours} + d.imageBytes;
}

std::size_t BmpFileSize(const TBitmap& bitmap) { return kFileHeaderBytes + PictureDataSize(bitmap); }

}  // namespace pv
