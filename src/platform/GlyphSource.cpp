// The caches every glyph source shares: advances and glyph images per code point, published
// through atomic page pointers so that warm lookups take no lock.
#include "platform/GlyphSource.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace pv {

namespace {

std::uint64_t OtherKey(char32_t cp, int escapement) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(escapement)) << 32) | cp;
}

// Where the pixel at (u, v) from the pen origin lands after `quarters` quarter turns
// counter-clockwise about the origin. A pixel is the unit square right of and below its
// coordinates, so turning moves it by the square's own size as well.
void TurnPixel(int quarters, int u, int v, int& x, int& y) {
  switch (quarters) {
    case 1:
      x = v;
      y = -u - 1;
      break;
    case 2:
      x = -u - 1;
      y = -v - 1;
      break;
    case 3:
      x = -v - 1;
      y = u;
      break;
    default:
      x = u;
      y = v;
      break;
  }
}

}  // namespace

GlyphImage TurnGlyph(const GlyphImage& image, int quarters) {
  quarters &= 3;
  if (image.spans.empty()) return {};
  if (quarters == 0) return image;
  // Corners of the image give the new box; then every inked pixel is moved into it.
  int ax = 0, ay = 0, bx = 0, by = 0;
  TurnPixel(quarters, image.left, image.top, ax, ay);
  TurnPixel(quarters, image.left + image.width - 1, image.top + image.height - 1, bx, by);
  GlyphImage out;
  out.left = std::min(ax, bx);
  out.top = std::min(ay, by);
  out.width = std::abs(bx - ax) + 1;
  out.height = std::abs(by - ay) + 1;
  std::vector<std::uint8_t> ink(static_cast<std::size_t>(out.width) * out.height);
  for (const GlyphSpan& s : image.spans) {
    for (int c = s.x0; c < s.x1; ++c) {
      int x = 0, y = 0;
      TurnPixel(quarters, image.left + c, image.top + s.row, x, y);
      ink[static_cast<std::size_t>(y - out.top) * out.width + (x - out.left)] = 1;
    }
  }
  for (int row = 0; row < out.height; ++row) {
    const std::uint8_t* line = ink.data() + static_cast<std::size_t>(row) * out.width;
    for (int c = 0; c < out.width;) {
      if (line[c] == 0) {
        ++c;
        continue;
      }
      const int start = c;
      while (c < out.width && line[c] != 0) ++c;
      out.spans.push_back({row, start, c});
    }
  }
  return out;
}

GlyphFont::GlyphFont(const FontMetrics& metrics, std::string family, std::string style)
    : metrics_(metrics), family_(std::move(family)), style_(std::move(style)) {}

GlyphFont::~GlyphFont() = default;

int GlyphFont::SlowAdvance(char32_t cp) const {
  {
    std::lock_guard lock(mutex_);
    if (cp >= kTableLimit) {
      if (auto it = other_advances_.find(cp); it != other_advances_.end()) return it->second;
    } else if (const AdvancePage* page = advance_pages_[cp >> 8].load(std::memory_order_relaxed)) {
      const int value = (*page)[cp & 0xFF].load(std::memory_order_relaxed);
      if (value >= 0) return value;
    }
  }
  // Rendering happens outside our mutex; two threads may compute the same value, which is fine.
  const int value = std::max(0, LoadAdvance(cp));
  std::lock_guard lock(mutex_);
  if (cp >= kTableLimit) {
    if (other_advances_.size() < kMaxOddGlyphs) other_advances_.emplace(cp, value);
    return value;
  }
  AdvancePage* page = advance_pages_[cp >> 8].load(std::memory_order_relaxed);
  if (page == nullptr) {
    auto fresh = std::make_unique<AdvancePage>();
    for (auto& entry : *fresh) entry.store(-1, std::memory_order_relaxed);
    page = fresh.get();
    owned_advance_pages_.push_back(std::move(fresh));
    advance_pages_[cp >> 8].store(page, std::memory_order_release);
  }
  (*page)[cp & 0xFF].store(value, std::memory_order_relaxed);
  return value;
}

const GlyphImage* GlyphFont::Store(GlyphImage image) const {
  images_.push_back(std::make_unique<GlyphImage>(std::move(image)));
  return images_.back().get();
}

const GlyphImage& GlyphFont::Glyph(char32_t cp, int escapement, GlyphImage& scratch) const {
  const int angle = NormalizeEscapement(escapement);
  const bool quarter = angle % 900 == 0;
  const int quarters = angle / 900;
  if (quarter && cp < kTableLimit) {
    if (const GlyphPage* page = glyph_pages_[quarters][cp >> 8].load(std::memory_order_acquire)) {
      if (const GlyphImage* g = (*page)[cp & 0xFF].load(std::memory_order_acquire)) return *g;
    }
  } else {
    std::lock_guard lock(mutex_);
    if (auto it = other_glyphs_.find(OtherKey(cp, angle)); it != other_glyphs_.end()) {
      return *it->second;
    }
  }

  // Quarter turns reuse the upright glyph, so they match it pixel for pixel.
  GlyphImage image = !quarter       ? LoadGlyph(cp, angle)
                     : quarters > 0 ? TurnGlyph(Glyph(cp, 0, scratch), quarters)
                                    : LoadGlyph(cp, 0);
  std::lock_guard lock(mutex_);
  if (!quarter || cp >= kTableLimit) {
    const auto key = OtherKey(cp, angle);
    if (auto it = other_glyphs_.find(key); it != other_glyphs_.end()) return *it->second;
    if (other_glyphs_.size() >= kMaxOddGlyphs) {
      scratch = std::move(image);
      return scratch;
    }
    const GlyphImage* stored = Store(std::move(image));
    other_glyphs_.emplace(key, stored);
    return *stored;
  }
  GlyphPage* page = glyph_pages_[quarters][cp >> 8].load(std::memory_order_relaxed);
  if (page == nullptr) {
    auto fresh = std::make_unique<GlyphPage>();
    for (auto& entry : *fresh) entry.store(nullptr, std::memory_order_relaxed);
    page = fresh.get();
    owned_glyph_pages_.push_back(std::move(fresh));
    glyph_pages_[quarters][cp >> 8].store(page, std::memory_order_release);
  }
  auto& slot = (*page)[cp & 0xFF];
  if (const GlyphImage* existing = slot.load(std::memory_order_relaxed)) return *existing;
  const GlyphImage* stored = Store(std::move(image));
  slot.store(stored, std::memory_order_release);
  return *stored;
}

}  // namespace pv
