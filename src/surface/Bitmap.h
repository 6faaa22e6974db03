// TBitmap: a raster of 4-bit or 8-bit palette pixels, or 24-bit colour pixels.
//
//   pv::TBitmap bmp;
//   bmp.SetPixelFormat(pv::TPixelFormat::pf4bit);
//   bmp.SetPalette({pv::clWhite, pv::clBlack});
//   bmp.SetSize(400, 300);
//   bmp.SetPixel(10, 10, pv::clBlack);
//   pv::TColor c = bmp.GetPixel(10, 10);     // clBlack; -1 outside the bitmap
//
// Rows are stored top row first, tightly packed, in the layout the encoders read:
// 4-bit rows hold two pixels a byte with the left pixel in the high nibble, 8-bit rows one
// palette index a pixel, 24-bit rows blue, green, red a pixel.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "surface/Types.h"

namespace pv {

enum class TPixelFormat { pf4bit, pf8bit, pf24bit };

int BitsPerPixel(TPixelFormat format);

class TBitmap {
 public:
  // Pixels above this many bytes are refused with EOutOfResources.
  static constexpr std::size_t kMaxPixelBytes = std::size_t{1} << 30;

  TBitmap() = default;

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  TPixelFormat PixelFormat() const { return format_; }
  const std::vector<TColor>& Palette() const { return palette_; }
  std::size_t Stride() const { return stride_; }

  // Resizes; the pixels are cleared to palette index 0 or black. Negative sizes count as 0.
  // Raises EOutOfResources, leaving the bitmap as it was, when the pixels would not fit.
  void SetSize(int width, int height);
  void SetWidth(int width) { SetSize(width, height_); }
  void SetHeight(int height) { SetSize(width_, height); }
  // Changes the format, converting any pixels through their colours.
  void SetPixelFormat(TPixelFormat format);
  // Takes up to 256 entries; pixel indices are kept, so existing pixels take the new colours.
  void SetPalette(std::vector<TColor> palette);
  // Copies size, format, palette and pixels.
  void Assign(const TBitmap& other) { *this = other; }
  // Back to a new bitmap's state (0 x 0, 24 bits, no palette), keeping the pixel storage for
  // the next SetSize: a bitmap drawn again and again at one size allocates only once.
  void Recycle();

  // The colour of a pixel, or -1 outside the bitmap.
  TColor GetPixel(int x, int y) const;
  // Writes one pixel; ignored outside the bitmap.
  void SetPixel(int x, int y, TColor color);

  // The stored form of a colour: the exact palette entry, else the nearest one; for 24 bits the
  // colour itself. Drawing maps a colour once and then writes the stored form.
  std::uint32_t MapColor(TColor color) const;
  // Writes a stored value to columns [x0, x1) of row y. No clipping: callers clip first.
  void FillSpan(int y, int x0, int x1, std::uint32_t value);
  // Writes a stored value to columns [x0, x1) of rows [y0, y1): what FillSpan does row by row,
  // with the work that is the same for every row done once. No clipping either.
  void FillRect(int x0, int y0, int x1, int y1, std::uint32_t value);
  void PutPixel(int x, int y, std::uint32_t value);
  // 4-bit bitmaps only: FillSpan for runs of any length, written in place (rows of shapes are
  // mostly shorter than a call to memset is worth). No clipping.
  void FillNibbleSpan(int y, int x0, int x1, std::uint32_t value);
  // 4-bit bitmaps only: writes a stored value to column x + c of row y + r for every bit c set
  // in rows[r], a glyph at once. No clipping: every pixel written lies in the bitmap.
  void FillColumnBits4(int y, int x, std::span<const std::uint32_t> rows, std::uint32_t value);

  std::uint8_t* ScanLine(int y) { return pixels_.data() + static_cast<std::size_t>(y) * stride_; }
  const std::uint8_t* ScanLine(int y) const {
    return pixels_.data() + static_cast<std::size_t>(y) * stride_;
  }
  std::span<const std::uint8_t> Bits() const { return pixels_; }

 private:
  static std::size_t RowBytes(TPixelFormat format, int width);
  // FillSpan for everything but the short 4-bit spans it writes itself.
  void FillRun(int y, int x0, int x1, std::uint32_t value);

  int width_ = 0;
  int height_ = 0;
  TPixelFormat format_ = TPixelFormat::pf24bit;
  std::size_t stride_ = 0;
  std::vector<TColor> palette_;
  std::vector<std::uint8_t> pixels_;
};

inline void TBitmap::FillSpan(int y, int x0, int x1, std::uint32_t value) {
  // The spans of glyphs and the edges of shapes are mostly a few pixels long: on palette charts
  // they are written here nibble by nibble, without the calls a general fill makes.
  if (format_ == TPixelFormat::pf4bit && x1 - x0 <= 4) {
    std::uint8_t* row = ScanLine(y);
    const auto index = static_cast<std::uint8_t>(value & 0x0F);
    // Without a branch on the column's parity, which glyph spans make hard to guess: the
    // left pixel of a byte is its high nibble.
    for (int x = x0; x < x1; ++x) {
      std::uint8_t& b = row[x >> 1];
      const unsigned shift = (~static_cast<unsigned>(x) & 1U) << 2;
      b = static_cast<std::uint8_t>((b & ~(0x0FU << shift)) | (unsigned{index} << shift));
    }
    return;
  }
  FillRun(y, x0, x1, value);
}

namespace detail {
// Eight columns' bits (bit i for the i-th column from an even column) spread to the 4-bit
// pixels' nibbles, as the little-endian word of the four bytes that hold them: the left pixel
// of a byte is its high nibble.
inline constexpr std::array<std::uint32_t, 256> kNibbleMasks = [] {
  std::array<std::uint32_t, 256> t{};
  for (unsigned b = 0; b < 256; ++b) {
    for (unsigned i = 0; i < 8; ++i) {
      if ((b >> i & 1U) != 0) t[b] |= 0xFU << (4 * (i ^ 1U));
    }
  }
  return t;
}();

// Sixteen columns' bits, counted from an even column, spread to their nibbles in eight bytes.
inline std::uint64_t NibbleMask(unsigned columns) {
  return kNibbleMasks[columns & 0xFFU] | std::uint64_t{kNibbleMasks[(columns >> 8) & 0xFFU]} << 32;
}

// The nibbles of the eight bytes at `at` that `mask` covers take those of `ink`; the other bytes
// are written back as they were read.
inline void BlendWord(std::uint8_t* at, std::uint64_t mask, std::uint64_t ink) {
  std::uint64_t w;
  std::memcpy(&w, at, 8);
  w = (w & ~mask) | (ink & mask);
  std::memcpy(at, &w, 8);
}

// memset for the short runs most spans are (the rows of shapes and boxes, the edges of shapes):
// up to 32 bytes as stores that may overlap, without a call. `eight` is the byte eight times.
inline void FillBytes(std::uint8_t* p, std::size_t n, std::uint64_t eight) {
  if (n > 32) {
    std::memset(p, static_cast<int>(eight & 0xFFU), n);
  } else if (n >= 8) {
    // From the start, 8 and 16 on (or less when the run is shorter), and the last eight.
    std::memcpy(p, &eight, 8);
    std::memcpy(p + std::min<std::size_t>(8, n - 8), &eight, 8);
    std::memcpy(p + std::min<std::size_t>(16, n - 8), &eight, 8);
    std::memcpy(p + n - 8, &eight, 8);
  } else if (n >= 4) {
    const auto four = static_cast<std::uint32_t>(eight);
    std::memcpy(p, &four, 4);
    std::memcpy(p + n - 4, &four, 4);
  } else if (n != 0) {
    p[0] = static_cast<std::uint8_t>(eight);
    p[n / 2] = static_cast<std::uint8_t>(eight);
    p[n - 1] = static_cast<std::uint8_t>(eight);
  }
}
}  // namespace detail

inline void TBitmap::FillColumnBits4(int y, int x, std::span<const std::uint32_t> rows,
                                     std::uint32_t value) {
  if (rows.empty()) return;
  const unsigned shift = static_cast<unsigned>(x) & 1U;  // columns counted from a byte's left pixel
  const std::uint64_t ink = std::uint64_t{value & 0x0FU} * 0x1111111111111111U;
  std::uint8_t* row = ScanLine(y) + (x >> 1);
  // Up to 33 columns take three words; when the last row's three words end inside the pixels,
  // every row's do.
  const std::size_t last =
      static_cast<std::size_t>(row - pixels_.data()) + (rows.size() - 1) * stride_ + 24;
  if (last <= pixels_.size()) {
    // As many words a row as the widest row needs, blank rows included (their masks are
    // empty): the same steps on every row, which a branch predictor follows.
    std::uint64_t all = 0;
    for (const std::uint32_t columns : rows) all |= columns;
    all <<= shift;
    const unsigned words = all >> 32 != 0 ? 3 : all >> 16 != 0 ? 2 : 1;
    const std::size_t stride = stride_;
    for (const std::uint32_t columns : rows) {
      const std::uint64_t bits = std::uint64_t{columns} << shift;
      for (unsigned word = 0; word < words; ++word) {
        detail::BlendWord(row + 8 * word,
                          detail::NibbleMask(static_cast<unsigned>(bits >> (16 * word))), ink);
      }
      row += stride;
    }
    return;
  }
  // Near the end of the pixels: only the bytes each mask reaches, which lie in the row.
  for (const std::uint32_t columns : rows) {
    const std::uint64_t bits = std::uint64_t{columns} << shift;
    for (unsigned word = 0; word < 3; ++word) {
      const std::uint64_t mask = detail::NibbleMask(static_cast<unsigned>(bits >> (16 * word)));
      for (unsigned i = 0; i < 8; ++i) {
        const auto m = static_cast<std::uint8_t>(mask >> (8 * i));
        std::uint8_t& b = row[8 * word + i];
        if (m != 0) b = static_cast<std::uint8_t>((b & ~m) | (ink & m));
      }
    }
    row += stride_;
  }
}

inline void TBitmap::FillNibbleSpan(int y, int x0, int x1, std::uint32_t value) {
  if (x0 >= x1) return;
  std::uint8_t* const row = ScanLine(y);
  const std::uint64_t ink = std::uint64_t{value & 0x0FU} * 0x1111111111111111U;
  // Which end is a lone pixel depends on the shape's edges, which no branch predictor guesses:
  // short runs are one masked word, long ones write both end bytes whether or not they are
  // lone (masked to nothing when not).
  std::uint8_t* const first = row + (x0 >> 1);
  if (x1 - x0 <= 15 && pixels_.data() + pixels_.size() - first >= 8) {
    const unsigned columns = ((1U << (x1 - x0)) - 1) << (x0 & 1);  // from the byte's left pixel
    detail::BlendWord(first, detail::NibbleMask(columns), ink);
    return;
  }
  const auto lone = [&](std::uint8_t& b, unsigned mask) {
    b = static_cast<std::uint8_t>((b & ~mask) | (ink & mask));
  };
  lone(*first, (x0 & 1U) * 0x0FU);  // the left pixel of a byte is its high nibble
  lone(row[(x1 - 1) >> 1], (x1 & 1U) * 0xF0U);
  detail::FillBytes(row + ((x0 + 1) >> 1), static_cast<std::size_t>((x1 >> 1) - ((x0 + 1) >> 1)),
                    ink);
}

inline void TBitmap::PutPixel(int x, int y, std::uint32_t value) {
  std::uint8_t* row = ScanLine(y);
  switch (format_) {
    case TPixelFormat::pf4bit: {
      std::uint8_t& b = row[x >> 1];
      if (x & 1) {
        b = static_cast<std::uint8_t>((b & 0xF0) | (value & 0x0F));
      } else {
        b = static_cast<std::uint8_t>((b & 0x0F) | ((value & 0x0F) << 4));
      }
      break;
    }
    case TPixelFormat::pf8bit:
      row[x] = static_cast<std::uint8_t>(value);
      break;
    case TPixelFormat::pf24bit: {
      std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
      p[0] = static_cast<std::uint8_t>(value >> 16);  // blue
      p[1] = static_cast<std::uint8_t>(value >> 8);   // green
      p[2] = static_cast<std::uint8_t>(value);        // red
      break;
    }
  }
}

}  // namespace pv
