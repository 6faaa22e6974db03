#include "surface/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include "platform/Exception.h"

namespace pv {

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
  if (width == width_ && height == height_) return;
  const std::size_t stride = RowBytes(format_, width);
  const std::size_t rows = static_cast<std::size_t>(height);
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
    stride_ = RowBytes(format_, width_);
    pixels_.assign(stride_ * static_cast<std::size_t>(height_), 0);
    return;
  }
  TBitmap converted;
  converted.format_ = format;
  converted.palette_ = palette_;
  converted.SetSize(width_, height_);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) converted.SetPixel(x, y, GetPixel(x, y));
  }
  *this = std::move(converted);
}

void TBitmap::SetPalette(std::vector<TColor> palette) {
  if (palette.size() > 256) palette.resize(256);
  for (auto& c : palette) c &= 0xFFFFFF;
  palette_ = std::move(palette);
}

std::uint32_t TBitmap::MapColor(TColor color) const {
  color &= 0xFFFFFF;
  if (format_ == TPixelFormat::pf24bit) return static_cast<std::uint32_t>(color);
  const std::size_t limit = format_ == TPixelFormat::pf4bit ? 16 : 256;
  const std::size_t n = std::min(palette_.size(), limit);
  std::uint32_t best = 0;
  int best_distance = std::numeric_limits<int>::max();
  for (std::size_t i = 0; i < n; ++i) {
    const TColor p = palette_[i];
    if (p == color) return static_cast<std::uint32_t>(i);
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

void TBitmap::FillSpan(int y, int x0, int x1, std::uint32_t value) {
  if (x0 >= x1) return;
  std::uint8_t* row = ScanLine(y);
  switch (format_) {
    case TPixelFormat::pf4bit: {
      if (x0 & 1) PutPixel(x0++, y, value);
      if (x1 > x0 && (x1 & 1)) PutPixel(--x1, y, value);
      if (x1 > x0) {
        const auto pair = static_cast<std::uint8_t>(((value & 0x0F) << 4) | (value & 0x0F));
        std::memset(row + (x0 >> 1), pair, static_cast<std::size_t>((x1 - x0) >> 1));
      }
      break;
    }
    case TPixelFormat::pf8bit:
      std::memset(row + x0, static_cast<int>(value & 0xFF), static_cast<std::size_t>(x1 - x0));
      break;
    case TPixelFormat::pf24bit: {
      const auto b = static_cast<std::uint8_t>(value >> 16);
      const auto g = static_cast<std::uint8_t>(value >> 8);
      const auto r = static_cast<std::uint8_t>(value);
      std::uint8_t* p = row + static_cast<std::size_t>(x0) * 3;
      if (b == g && g == r) {
        std::memset(p, b, static_cast<std::size_t>(x1 - x0) * 3);
        break;
      }
      for (int x = x0; x < x1; ++x, p += 3) {
        p[0] = b;
        p[1] = g;
        p[2] = r;
      }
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
  return index < palette_.size() ? palette_[index] : clBlack;
}

void TBitmap::SetPixel(int x, int y, TColor color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  PutPixel(x, y, MapColor(color));
}

}  // namespace pv
