// GlyphSource: fonts resolved by face name and rendered to aliased (1-bit) glyphs, with the
// metrics hosts expect from the classic text API.
//
//   std::shared_ptr<const pv::GlyphFont> font =
//       pv::GlyphSource::Default().Open({.name = "Arial", .height = -11});
//   int width = 0;
//   for (char c : std::string_view("Sales")) width += font->Advance(static_cast<unsigned char>(c));
//   std::shared_ptr<const pv::GlyphImage> g = font->Glyph(U'S', 0);  // spans relative to the pen
//
// Heights are pixels at 96 DPI: a negative height is the character (em) height, a positive one
// the cell height (ascent + descent). Glyphs are aliased because palette bitmaps need exact
// colours. Fonts and glyphs are cached for the whole process and may be used from any thread.
// Measuring with warm caches takes no lock. Drawing a warm glyph at a quarter turn takes no
// mutex either: it copies a shared pointer out of an atomic slot (a few atomic operations on
// that slot). Glyphs at other angles are looked up under the cache's mutex. The Linux source
// opens fonts for each thread apart, so threads drawing the same texts side by side do not
// pass those slots between them; its fonts for a thread leave its table when the thread ends.
//
// Glyph images live in one cache for all fonts, bounded by kGlyphCacheBytes: when a new glyph
// would take it past the limit, glyphs not drawn lately are dropped (the clock approximation of
// least recently used: a hit only sets a flag). A dropped glyph stays alive for whoever still
// holds it. Advances are kept for every code point asked about: four bytes each.
//
// The Linux source (GlyphSourceFreeTypePosix.cpp) uses fontconfig and FreeType; the Windows
// source (GlyphSourceWin32.cpp) uses GDI. Each provides Default().
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pv {

struct FontRequest {
  std::string_view name;
  int height = -11;
  bool bold = false;
  bool italic = false;
};

// Whole pixels at the font's size. Positions of the decoration lines are measured from the
// baseline, positive upward; thicknesses are at least one pixel.
struct FontMetrics {
  int ppem = 0;     // em height in pixels
  int ascent = 0;   // tmAscent
  int descent = 0;  // tmDescent
  int height = 0;   // tmHeight = ascent + descent
  int underline_position = 0;
  int underline_thickness = 1;
  int strikeout_position = 0;
  int strikeout_thickness = 1;
};

// One run of ink on one row of a glyph image: columns [x0, x1) of row `row`.
struct GlyphSpan {
  int row = 0;
  int x0 = 0;
  int x1 = 0;
};

// A rendered glyph. The image's top-left pixel sits at (left, top) from the pen origin on
// screen (y downward), so ink above the baseline has a negative top.
struct GlyphImage {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<GlyphSpan> spans;  // row by row, left to right
  // The same ink as one word a row, bit c for column c, for glyphs up to kRowBitsWidth columns
  // wide (empty for wider ones): painters that write several pixels at once use it.
  std::vector<std::uint32_t> row_bits;
  static constexpr int kRowBitsWidth = 31;
};

// Fills the image's row_bits from its spans, or leaves them empty when the glyph is too wide
// or a span lies outside the image.
void AddRowBits(GlyphImage& image);

// The bytes of glyph images that the cache keeps for all fonts together.
inline constexpr std::size_t kGlyphCacheBytes = std::size_t{16} << 20;

// A box of pixels [left, right) x [top, bottom) from the pen origin (y downward).
struct GlyphBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct CachedGlyph;  // a cached image with its recency flag (GlyphSource.cpp)

// A face at one pixel size. Advances and glyphs are computed once and then read without a lock.
class GlyphFont {
 public:
  virtual ~GlyphFont();
  GlyphFont(const GlyphFont&) = delete;
  GlyphFont& operator=(const GlyphFont&) = delete;

  const FontMetrics& Metrics() const { return metrics_; }
  const std::string& FamilyName() const { return family_; }
  const std::string& StyleName() const { return style_; }

  // The hinted advance of a code point in whole pixels (the .notdef glyph's when the face lacks
  // it), unrotated whatever the escapement.
  int Advance(char32_t cp) const {
    if (cp < kTableLimit) {
      const AdvancePage* page = advance_pages_[cp >> 8].load(std::memory_order_acquire);
      if (page != nullptr) {
        const int value = (*page)[cp & 0xFF].load(std::memory_order_relaxed);
        if (value >= 0) return value;
      }
    }
    return SlowAdvance(cp);
  }

  // The glyph of a code point turned by an escapement in tenths of a degree counter-clockwise.
  // Never null; the image stays valid while the pointer is held, also after the cache drops it.
  std::shared_ptr<const GlyphImage> Glyph(char32_t cp, int escapement) const;

  static constexpr GlyphBox kNoInkBounds{-(1 << 28), -(1 << 28), 1 << 28, 1 << 28};

  // A box holding the ink of every upright glyph of the font, so that text can skip glyphs
  // that land wholly outside a bitmap without rendering them. A glyph turned about the pen
  // origin lies within this box turned likewise, widened by a pixel for the rounding.
  const GlyphBox& InkBounds() const { return ink_bounds_; }

  // Escapement reduced to [0, 3600).
  static int NormalizeEscapement(int escapement) {
    const int e = escapement % 3600;
    return e < 0 ? e + 3600 : e;
  }

 protected:
  // `ink_bounds` must hold every glyph's ink; sources that cannot tell pass kNoInkBounds.
  GlyphFont(const FontMetrics& metrics, std::string family, std::string style,
            const GlyphBox& ink_bounds);

  // Implementations render under their own lock; they may be called concurrently.
  virtual int LoadAdvance(char32_t cp) const = 0;
  // Escapement is 0 or an angle that is not a multiple of 90 degrees (those are turned here).
  virtual GlyphImage LoadGlyph(char32_t cp, int escapement) const = 0;

 private:
  static constexpr char32_t kTableLimit = 0x10000;  // the Basic Multilingual Plane
  static constexpr std::size_t kMaxOddAdvances = 8192;
  using AdvancePage = std::array<std::atomic<int>, 256>;
  using GlyphSlot = std::atomic<std::shared_ptr<const CachedGlyph>>;
  using GlyphPage = std::array<GlyphSlot, 256>;
  friend class GlyphCache;

  int SlowAdvance(char32_t cp) const;

  FontMetrics metrics_;
  std::string family_;
  std::string style_;
  GlyphBox ink_bounds_;

  mutable std::mutex mutex_;  // guards the advance stores and page creation, not the lookups
  mutable std::array<std::atomic<AdvancePage*>, 256> advance_pages_{};
  mutable std::vector<std::unique_ptr<AdvancePage>> owned_advance_pages_;
  mutable std::unordered_map<std::uint64_t, int> other_advances_;  // beyond the table
  // Quarter turns 0, 90, 180 and 270 degrees. Pages are made, and slots written, under the
  // glyph cache's mutex; slots are read without it.
  mutable std::array<std::array<std::atomic<GlyphPage*>, 256>, 4> glyph_pages_{};
  mutable std::vector<std::unique_ptr<GlyphPage>> owned_glyph_pages_;
  // Code points beyond the table and angles between the quarter turns, under the cache's mutex.
  mutable std::unordered_map<std::uint64_t, std::shared_ptr<const CachedGlyph>> other_glyphs_;
};

class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  // Resolves the face (unknown names fall back to a sans face) and opens it at the height.
  // Never fails for a bad name; raises pv::Exception only when no font at all is available.
  virtual std::shared_ptr<const GlyphFont> Open(const FontRequest& request) = 0;

  // The process-wide source of this platform.
  static GlyphSource& Default();
};

// The bytes the glyph cache holds now, for all fonts together (at most kGlyphCacheBytes).
std::size_t GlyphCacheBytesInUse();

// Turns an unrotated glyph by a quarter turn counter-clockwise `quarters` (0-3) times about
// the pen origin, pixel for pixel.
GlyphImage TurnGlyph(const GlyphImage& image, int quarters);

}  // namespace pv
