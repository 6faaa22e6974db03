// The caches every glyph source shares: advances per code point, published through atomic page
// pointers so that warm lookups take no lock, and the glyph images of all fonts in one cache
// of bounded size.
#include "platform/GlyphSource.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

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

void AddRowBits(GlyphImage& image) {
  image.row_bits.clear();
  if (image.width <= 0 || image.width > GlyphImage::kRowBitsWidth || image.height <= 0) return;
  std::vector<std::uint32_t> bits(static_cast<std::size_t>(image.height), 0);
  for (const GlyphSpan& s : image.spans) {
    if (s.row < 0 || s.row >= image.height || s.x0 < 0 || s.x1 > image.width) return;
    if (s.x0 >= s.x1) continue;
    const std::uint32_t run = (std::uint32_t{1} << (s.x1 - s.x0)) - 1;
    bits[static_cast<std::size_t>(s.row)] |= run << s.x0;
  }
  image.row_bits = std::move(bits);
}

// A cached glyph image. `used` is set by every hit and cleared by the clock hand passing by.
struct CachedGlyph {
  explicit CachedGlyph(GlyphImage g) : image(std::move(g)) {}
  GlyphImage image;
  mutable std::atomic<bool> used{true};
};

// The glyph images of all fonts, within kGlyphCacheBytes. Every store into a slot or into a
// font's map happens under mutex_; the ring lists what is stored, for the clock hand.
class GlyphCache {
 public:
  static GlyphCache& Instance() {
    // Never destroyed: fonts held by long-lived objects may outlive static destruction.
    static GlyphCache* cache = new GlyphCache;
    return *cache;
  }

  // What a glyph costs the cache: the image, its spans and the bookkeeping around it.
  static std::size_t Footprint(const GlyphImage& g) {
    return sizeof(CachedGlyph) + g.spans.capacity() * sizeof(GlyphSpan) +
           g.row_bits.capacity() * sizeof(std::uint32_t) + 64;
  }

  std::shared_ptr<const CachedGlyph> FindOther(const GlyphFont& font, std::uint64_t key) {
    std::lock_guard lock(mutex_);
    auto it = font.other_glyphs_.find(key);
    if (it == font.other_glyphs_.end()) return nullptr;
    it->second->used.store(true, std::memory_order_relaxed);
    return it->second;
  }

  // Keeps a freshly rendered glyph, unless another thread got there first (then that one is
  // returned). A quarter-turn glyph of the table goes into its slot, anything else into the
  // font's map.
  std::shared_ptr<const CachedGlyph> Store(const GlyphFont& font, int quarters, char32_t cp,
                                           std::uint64_t key, GlyphImage image) {
    const std::size_t bytes = Footprint(image);
    auto fresh = std::make_shared<const CachedGlyph>(std::move(image));
    std::lock_guard lock(mutex_);
    GlyphFont::GlyphSlot* slot = nullptr;
    if (quarters >= 0) {
      slot = &SlotFor(font, quarters, cp);
      if (auto existing = slot->load(std::memory_order_relaxed)) return existing;
    } else if (auto it = font.other_glyphs_.find(key); it != font.other_glyphs_.end()) {
      return it->second;
    }
    // One glyph larger than a quarter of the cache is drawn but not kept.
    if (bytes > kGlyphCacheBytes / 4) return fresh;
    if (slot != nullptr) {
      slot->store(fresh, std::memory_order_release);
    } else {
      font.other_glyphs_.emplace(key, fresh);
    }
    ring_.push_back({&font, fresh.get(), slot, key, bytes});
    bytes_ += bytes;
    while (bytes_ > kGlyphCacheBytes) EvictOne();
    return fresh;
  }

  // Drops everything a font has stored; called as the font goes away.
  void Forget(const GlyphFont& font) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < ring_.size();) {
      if (ring_[i].font != &font) {
        ++i;
        continue;
      }
      bytes_ -= ring_[i].bytes;
      ring_[i] = ring_.back();
      ring_.pop_back();
    }
    hand_ = ring_.empty() ? 0 : hand_ % ring_.size();
  }

  std::size_t Bytes() {
    std::lock_guard lock(mutex_);
    return bytes_;
  }

 private:
  struct Entry {
    const GlyphFont* font;
    const CachedGlyph* glyph;      // alive while its slot or map entry holds it
    GlyphFont::GlyphSlot* slot;    // nullptr: in the font's map under `key`
    std::uint64_t key;
    std::size_t bytes;
  };

  GlyphFont::GlyphSlot& SlotFor(const GlyphFont& font, int quarters, char32_t cp) {
    auto& pages = font.glyph_pages_[static_cast<std::size_t>(quarters)];
    GlyphFont::GlyphPage* page = pages[cp >> 8].load(std::memory_order_relaxed);
    if (page == nullptr) {
      auto made = std::make_unique<GlyphFont::GlyphPage>();
      page = made.get();
      font.owned_glyph_pages_.push_back(std::move(made));
      pages[cp >> 8].store(page, std::memory_order_release);
    }
    return (*page)[cp & 0xFF];
  }

  // The clock: a glyph used since the hand last passed gets another round, the first one not
  // used is dropped. Ends within two turns of the ring, as the hand clears the flags it passes.
  void EvictOne() {
    for (;;) {
      if (hand_ >= ring_.size()) hand_ = 0;
      Entry& e = ring_[hand_];
      if (e.glyph->used.exchange(false, std::memory_order_relaxed)) {
        ++hand_;
        continue;
      }
      if (e.slot != nullptr) {
        e.slot->store(nullptr, std::memory_order_release);
      } else {
        e.font->other_glyphs_.erase(e.key);
      }
      bytes_ -= e.bytes;
      e = ring_.back();
      ring_.pop_back();
      return;
    }
  }

  std::mutex mutex_;
  std::vector<Entry> ring_;
  std::size_t hand_ = 0;
  std::size_t bytes_ = 0;
};

std::size_t GlyphCacheBytesInUse() { return GlyphCache::Instance().Bytes(); }

GlyphFont::GlyphFont(const FontMetrics& metrics, std::string family, std::string style,
                     const GlyphBox& ink_bounds)
    : metrics_(metrics),
      family_(std::move(family)),
      style_(std::move(style)),
      ink_bounds_(ink_bounds) {}

GlyphFont::~GlyphFont() { GlyphCache::Instance().Forget(*this); }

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
    if (other_advances_.size() < kMaxOddAdvances) other_advances_.emplace(cp, value);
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

std::shared_ptr<const GlyphImage> GlyphFont::Glyph(char32_t cp, int escapement) const {
  const int angle = NormalizeEscapement(escapement);
  const bool quarter = angle % 900 == 0 && cp < kTableLimit;
  const int quarters = angle / 900;
  const std::uint64_t key = OtherKey(cp, angle);
  GlyphCache& cache = GlyphCache::Instance();
  std::shared_ptr<const CachedGlyph> hit;
  if (quarter) {
    if (const GlyphPage* page = glyph_pages_[static_cast<std::size_t>(quarters)][cp >> 8].load(
            std::memory_order_acquire)) {
      hit = (*page)[cp & 0xFF].load(std::memory_order_acquire);
      // Reading first keeps the cache line shared while the flag is already set.
      if (hit != nullptr && !hit->used.load(std::memory_order_relaxed)) {
        hit->used.store(true, std::memory_order_relaxed);
      }
    }
  } else {
    hit = cache.FindOther(*this, key);
  }
  if (hit == nullptr) {
    // Quarter turns reuse the upright glyph, so they match it pixel for pixel.
    GlyphImage image = angle % 900 != 0 ? LoadGlyph(cp, angle)
                       : quarters > 0   ? TurnGlyph(*Glyph(cp, 0), quarters)
                                        : LoadGlyph(cp, 0);
    AddRowBits(image);
    hit = cache.Store(*this, quarter ? quarters : -1, cp, key, std::move(image));
  }
  const GlyphImage* image = &hit->image;
  return {std::move(hit), image};
}

}  // namespace pv
