/*
 * Holds TBitmap's out-of-line work: sizing, format conversion, palette handling, colour mapping,
 * and the bulk fills behind FillSpan and FillRect. A colour reaches the pixels in two steps.
 * MapColor turns a TColor into its stored form, a palette index or a packed blue-green-red value.
 * PutPixel, FillRun or FillRect then write that form without clipping, while SetPixel and GetPixel
 * are the clipped per-pixel path. SetSize is where pixel storage is allocated, and SetPixelFormat
 * converts by building a second bitmap and moving it in.
 */
#include "surface/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include "platform/Exception.h"

namespace pv {

// Any value outside the three enumerators falls through to 24, matching RowBytes' fallback.
int BitsPerPixel(TPixelFormat format) {
  switch (format) {
    case TPixelFormat::pf4bit:
      return 4;
    case TPixelFormat::pf8bit:
      return 8;
    case TPixelFormat::pf24bit:
      return 24;
  }
  return 24;
}

std::size_t TBitmap::RowBytes(TPixelFormat format, int width) {
  const auto w = static_cast<std::size_t>(width);
  switch (format) {
    case TPixelFormat::pf4bit:
      // Two pixels per byte, rounded up: width 5 gives 3 bytes, the last low nibble unused; rows
      // carry no padding.
      return (w + 1) / 2;
    case TPixelFormat::pf8bit:
      return w;
    case TPixelFormat::pf24bit:
      return w * 3;
  }
  return w * 3;
}

void TBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // An unchanged size returns before clearing, so the existing pixels survive.
  if (width == width_ && height == height_) return;
  const std::size_t stride = RowBytes(format_, width);
  const std::size_t rows = static_cast<std::size_t>(height);
  // Dividing instead of multiplying avoids overflow. For a 24-bit 20000 x 20000 bitmap, stride is
  // 60000 and 2^30 / 20000 is 53687, so it throws.
  if (rows != 0 && stride > kMaxPixelBytes / rows) {
    throw EOutOfResources("Bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels is too large to allocate.");
  }
  if (stride * rows <= pixels_.capacity()) {
    // Storage kept from before (see Recycle): clearing it in place cannot fail.
    pixels_.assign(stride * rows, 0);
    width_ = width;
    height_ = height;
    stride_ = stride;
    return;
  }
  // The new buffer is filled aside and moved in only after it succeeds, so a bad_alloc leaves
  // size, stride and pixels unchanged.
  std::vector<std::uint8_t> pixels;
  try {
    pixels.assign(stride * rows, 0);
  } catch (const std::bad_alloc&) {
    throw EOutOfResources("Out of memory for a bitmap of " + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels.");
  }
  width_ = width;
  height_ = height;
  stride_ = stride;
  pixels_ = std::move(pixels);
}

void TBitmap::Recycle() {
  width_ = 0;
  height_ = 0;
  format_ = TPixelFormat::pf24bit;
  stride_ = 0;
  palette_.clear();
  pixels_.clear();
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == format_) return;
  if (Empty()) {
    format_ = format;
    // With no pixels there is nothing to convert; the stride still follows the kept width, so a 10
    // x 0 bitmap keeps a correct stride for later.
    stride_ = RowBytes(format_, width_);
    pixels_.assign(stride_ * static_cast<std::size_t>(height_), 0);
    return;
  }
  TBitmap converted;
  converted.format_ = format;
  // The palette is copied before SetSize so that SetPixel's MapColor finds it; each pixel travels
  // as a colour, GetPixel then SetPixel.
  converted.palette_ = palette_;
  converted.SetSize(width_, height_);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) converted.SetPixel(x, y, GetPixel(x, y));
  }
  *this = std::move(converted);
}

void TBitmap::SetPalette(std::vector<TColor> palette) {
  if (palette.size() > 256) palette.resize(256);
  // The top byte is dropped so that palette entries compare equal to colours masked the same way
  // in MapColor.
  for (auto& c : palette) c &= 0xFFFFFF;
  palette_ = std::move(palette);
}

std::uint32_t TBitmap::MapColor(TColor color) const {
  color &= 0xFFFFFF;
  if (format_ == TPixelFormat::pf24bit) return static_cast<std::uint32_t>(color);
  // Entries past 16 cannot be stored in a nibble, so a 4-bit bitmap never maps to them.
  const std::size_t limit = format_ == TPixelFormat::pf4bit ? 16 : 256;
  const std::size_t n = std::min(palette_.size(), limit);
  // Drawing mostly asks for colours the palette holds: look for those first.
  for (std::size_t i = 0; i < n; ++i) {
    if (palette_[i] == color) return static_cast<std::uint32_t>(i);
  }
  // The nearest entry is chosen by squared RGB distance, at most 3 * 255^2, which fits an int.
  // Ties keep the lower index, and an empty palette yields 0.
  std::uint32_t best = 0;
  int best_distance = std::numeric_limits<int>::max();
  for (std::size_t i = 0; i < n; ++i) {
    const TColor p = palette_[i];
    const int dr = RedOf(p) - RedOf(color);
    const int dg = GreenOf(p) - GreenOf(color);
    const int db = BlueOf(p) - BlueOf(color);
    const int d = dr * dr + dg * dg + db * db;
    if (d < best_distance) {
      best_distance = d;
      best = static_cast<std::uint32_t>(i);
    }
  }
  return best;
}

namespace {

void SetBytes(std::uint8_t* p, std::size_t n, std::uint8_t value) {
  // The multiply repeats the byte in all eight bytes: 0xAB becomes 0xABABABABABABABAB.
  detail::FillBytes(p, n, 0x0101010101010101ULL * value);
}

// `count` pixels of blue, green, red from p on: the first few byte by byte, then the bytes
// written so far copied after themselves, doubling each time.
void FillTriples(std::uint8_t* p, std::size_t count, std::uint8_t b, std::uint8_t g,
                 std::uint8_t r) {
  // A grey colour is one repeated byte, so it is filled as plain bytes.
  if (b == g && g == r) {
    SetBytes(p, count * 3, b);
    return;
  }
  const std::size_t total = count * 3;
  const std::size_t seed = std::min<std::size_t>(count, 8) * 3;
  for (std::size_t i = 0; i < seed; i += 3) {
    p[i] = b;
    p[i + 1] = g;
    p[i + 2] = r;
  }
  for (std::size_t done = seed; done < total;) {
    // Because take never exceeds done, source and destination never overlap. For 100 pixels (300
    // bytes), done goes 24, 48, 96, 192, then 300.
    const std::size_t take = std::min(done, total - done);
    std::memcpy(p + done, p, take);
    done += take;
  }
}

}  // namespace

void TBitmap::FillRun(int y, int x0, int x1, std::uint32_t value) {
  if (x0 >= x1) return;
  std::uint8_t* row = ScanLine(y);
  switch (format_) {
    case TPixelFormat::pf4bit:
      FillNibbleSpan(y, x0, x1, value);
      break;
    case TPixelFormat::pf8bit:
      SetBytes(row + x0, static_cast<std::size_t>(x1 - x0), static_cast<std::uint8_t>(value));
      break;
    case TPixelFormat::pf24bit:
      // Bits 16-23 hold blue, 8-15 green and 0-7 red, as PutPixel reads them.
      FillTriples(row + static_cast<std::size_t>(x0) * 3, static_cast<std::size_t>(x1 - x0),
                  static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                  static_cast<std::uint8_t>(value));
      break;
  }
}

void TBitmap::FillRect(int x0, int y0, int x1, int y1, std::uint32_t value) {
  if (x0 >= x1 || y0 >= y1) return;
  switch (format_) {
    case TPixelFormat::pf4bit: {
      // The lone nibbles at the ends and the whole bytes between, worked out once.
      const auto index = static_cast<std::uint8_t>(value & 0x0F);
      // Multiplying by 0x11 puts the index in both nibbles of a byte.
      const auto pair = static_cast<std::uint8_t>(index * 0x11);
      const bool lone_left = (x0 & 1) != 0;
      const int first = lone_left ? x0 + 1 : x0;
      // The x1 > first test stops a one-pixel run at an odd column from being written as both
      // ends. For x0=3, x1=8: the left end is lone, first is 4, last is 8, and bytes 2 and 3 take
      // pixels 4 to 7.
      const bool lone_right = x1 > first && (x1 & 1) != 0;
      const int last = lone_right ? x1 - 1 : x1;
      const std::size_t begin = static_cast<std::size_t>(first >> 1);
      const std::size_t bytes = last > first ? static_cast<std::size_t>((last - first) >> 1) : 0;
      // Rows are packed with no padding, so full-width runs of consecutive rows form one block of
      // memory.
      if (!lone_left && !lone_right && bytes == stride_) {
        // Whole rows, which lie one after another.
        SetBytes(ScanLine(y0), bytes * static_cast<std::size_t>(y1 - y0), pair);
        break;
      }
      for (int y = y0; y < y1; ++y) {
        std::uint8_t* row = ScanLine(y);
        if (lone_left) row[x0 >> 1] = static_cast<std::uint8_t>((row[x0 >> 1] & 0xF0) | index);
        if (lone_right) {
          row[last >> 1] = static_cast<std::uint8_t>((row[last >> 1] & 0x0F) | (index << 4));
        }
        SetBytes(row + begin, bytes, pair);
      }
      break;
    }
    case TPixelFormat::pf8bit: {
      const auto count = static_cast<std::size_t>(x1 - x0);
      // Without clipping, a count equal to the stride means columns 0 to width, whose rows lie
      // back to back.
      if (count == stride_) {
        SetBytes(ScanLine(y0), count * static_cast<std::size_t>(y1 - y0),
                 static_cast<std::uint8_t>(value));
        break;
      }
      for (int y = y0; y < y1; ++y)
        SetBytes(ScanLine(y) + x0, count, static_cast<std::uint8_t>(value));
      break;
    }
    case TPixelFormat::pf24bit: {
      // The first row is filled and the others are copies of it.
      const std::size_t offset = static_cast<std::size_t>(x0) * 3;
      const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * 3;
      FillRun(y0, x0, x1, value);
      const std::uint8_t* first = ScanLine(y0) + offset;
      for (int y = y0 + 1; y < y1; ++y) std::memcpy(ScanLine(y) + offset, first, bytes);
      break;
    }
  }
}

TColor TBitmap::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
  const std::uint8_t* row = ScanLine(y);
  std::size_t index = 0;
  switch (format_) {
    case TPixelFormat::pf4bit:
      // An odd column is the low nibble, since the left pixel of each byte is the high one.
      index = (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
      break;
    case TPixelFormat::pf8bit:
      index = row[x];
      break;
    case TPixelFormat::pf24bit: {
      const std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
      return ColorFromRGB(p[2], p[1], p[0]);
    }
  }
  // An index with no palette entry reads as black.
  return index < palette_.size() ? palette_[index] : clBlack;
}

void TBitmap::SetPixel(int x, int y, TColor color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // MapColor runs only after the bounds check, so a pixel outside the bitmap costs no palette
  // search.
  PutPixel(x, y, MapColor(color));
}

}  // namespace pv
