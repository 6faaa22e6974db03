// The Linux glyph source: fontconfig turns a face name into a font file, FreeType renders its
// glyphs aliased at 96 DPI.
//
// Sizes and metrics follow the classic rules hosts lay text out by: a negative height is the
// em height, a positive height the cell height; ascent and descent are the font's Windows
// ascent and descent (OS/2 usWinAscent, usWinDescent) scaled to the em and rounded outward, the
// way hinted extents come out; advances are the design advances rounded to whole pixels.
//
// FreeType and fontconfig state is process-wide and used under one mutex. Each font owns an
// FT_Size of the shared FT_Face, so switching between sizes costs no re-hinting setup.
//
// Each thread gets font objects of its own: the face files, fontconfig's answers and the glyph
// cache's byte limit are shared, but the glyphs a thread draws sit in its own fonts' slots.
// Reading a glyph from a slot locks the slot for a moment and counts a reference; were the
// fonts shared, engines drawing the same texts on two threads would take each other's slots
// and counts from cache to cache on every letter.
#ifndef _WIN32

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <numbers>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/Exception.h"
#include "platform/FontResolutionCache.h"
#include "platform/GlyphSource.h"

namespace pv {

namespace {

constexpr int kMaxPpem = 2048;            // keeps a hostile height from allocating huge glyphs
constexpr int kDefaultCellHeight = 16;    // what a height of 0 asks for
constexpr std::size_t kMaxCachedFonts = 64;
constexpr FT_Fixed kObliqueShear = 0x0366A;  // about 12 degrees, FreeType's own synthetic slant

// The face fontconfig picked for a request.
struct ResolvedFace {
  std::string file;
  int index = 0;
};

// a * b / c rounded up, for non-negative a, b and positive c.
int CeilScale(long a, int b, int c) {
  const long long p = static_cast<long long>(a) * b;
  return static_cast<int>((p + c - 1) / c);
}

// a * b / c rounded half away from zero.
int RoundScale(long a, int b, int c) {
  const long long p = static_cast<long long>(a) * b;
  const long long q = (std::llabs(p) + c / 2) / c;
  return static_cast<int>(p < 0 ? -q : q);
}

FontMetrics ComputeMetrics(FT_Face face, int height) {
  const int upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  long win_ascent = face->ascender;
  long win_descent = -static_cast<long>(face->descender);
  if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    win_ascent = os2->usWinAscent;
    win_descent = os2->usWinDescent;
  }
  if (win_ascent + win_descent <= 0) {
    win_ascent = upem * 4 / 5;
    win_descent = upem / 5;
  }
  win_ascent = std::max(0L, win_ascent);
  win_descent = std::max(0L, win_descent);

  auto cell = [&](int ppem) {
    return CeilScale(win_ascent, ppem, upem) + CeilScale(win_descent, ppem, upem);
  };
  int ppem = 0;
  if (height < 0) {
    ppem = height < -kMaxPpem ? kMaxPpem : -height;
  } else {
    // A cell height picks the largest em whose cell still fits, as a metrics table would.
    const int want = height == 0 ? kDefaultCellHeight : height;
    ppem = 1;
    while (ppem < kMaxPpem && cell(ppem + 1) <= want) ++ppem;
  }

  FontMetrics m;
  m.ppem = ppem;
  m.ascent = CeilScale(win_ascent, ppem, upem);
  m.descent = CeilScale(win_descent, ppem, upem);
  m.height = m.ascent + m.descent;
  // The post table's own values: FreeType's face fields move the position to the stem's centre.
  const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  long underline_pos = post != nullptr ? post->underlinePosition : face->underline_position;
  long underline_size = post != nullptr ? post->underlineThickness : face->underline_thickness;
  if (underline_size <= 0) {
    underline_size = upem / 20;
    underline_pos = -upem / 10;
  }
  long strike_pos = upem / 4;
  long strike_size = underline_size;
  if (os2 != nullptr && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
    strike_pos = os2->yStrikeoutPosition;
    strike_size = os2->yStrikeoutSize;
  }
  m.underline_position = RoundScale(underline_pos, ppem, upem);
  m.underline_thickness = std::max(1, RoundScale(underline_size, ppem, upem));
  m.strikeout_position = RoundScale(strike_pos, ppem, upem);
  m.strikeout_thickness = std::max(1, RoundScale(strike_size, ppem, upem));
  return m;
}

// A box around every glyph of the face at this size: the face's own bounding box, widened for
// synthetic emboldening and slant and by a margin for what hinting may move. A face without a
// usable box gets none, and its glyphs are never skipped.
GlyphBox ComputeInkBounds(FT_Face face, int ppem, bool embolden, bool oblique) {
  const FT_BBox& b = face->bbox;
  const int upem = face->units_per_EM;
  if (upem <= 0 || b.xMin >= b.xMax || b.yMin >= b.yMax) return GlyphFont::kNoInkBounds;
  const double scale = static_cast<double>(ppem) / upem;
  double x0 = static_cast<double>(b.xMin) * scale;
  double x1 = static_cast<double>(b.xMax) * scale;
  const double y0 = static_cast<double>(b.yMin) * scale;  // upward
  const double y1 = static_cast<double>(b.yMax) * scale;
  if (oblique) {
    const double shear = static_cast<double>(kObliqueShear) / 65536.0;
    x0 += std::min(0.0, shear * y0);
    x1 += std::max(0.0, shear * y1);
  }
  if (embolden) {
    x0 -= 1;
    x1 += 1;
  }
  const double margin = 2 + ppem / 16.0;
  const double limit = 1 << 27;
  auto pixel = [&](double v) { return static_cast<int>(std::clamp(v, -limit, limit)); };
  return {pixel(std::floor(x0 - margin)), pixel(std::floor(-y1 - margin)),
          pixel(std::ceil(x1 + margin)), pixel(std::ceil(-y0 + margin))};
}

// Reads a rendered 1-bit (or, for a grey embedded bitmap, thresholded) slot into spans.
GlyphImage ImageFromSlot(FT_GlyphSlot slot) {
  const FT_Bitmap& bm = slot->bitmap;
  GlyphImage g;
  g.left = slot->bitmap_left;
  g.top = -slot->bitmap_top;
  g.width = static_cast<int>(bm.width);
  g.height = static_cast<int>(bm.rows);
  if (bm.buffer == nullptr) return g;
  const bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
  if (!mono && bm.pixel_mode != FT_PIXEL_MODE_GRAY) return g;
  for (int row = 0; row < g.height; ++row) {
    const unsigned char* line = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
    auto inked = [&](int c) {
      return mono ? ((line[c >> 3] >> (7 - (c & 7))) & 1) != 0 : line[c] >= 128;
    };
    for (int c = 0; c < g.width;) {
      if (!inked(c)) {
        ++c;
        continue;
      }
      const int start = c;
      while (c < g.width && inked(c)) ++c;
      g.spans.push_back({row, start, c});
    }
  }
  return g;
}

class FreeTypeFont;

// Everything process-wide: the FreeType library, fontconfig answers, open faces and fonts.
class Library {
 public:
  std::mutex mutex;

  static Library& Instance() {
    // Never destroyed: fonts held by long-lived objects may outlive static destruction.
    static Library* library = new Library;
    return *library;
  }

  // The font for a request, from the fonts of thread `owner` (see ThreadFonts).
  std::shared_ptr<const GlyphFont> Open(const FontRequest& request, std::uint64_t owner);
  // A thread has ended: its fonts leave the table (whoever still holds one keeps it).
  void ForgetOwner(std::uint64_t owner);

 private:
  // fontconfig's configuration is loaded only when a name has to be resolved that the cache of
  // earlier answers does not hold (or holds no longer).
  Library() {
    if (FT_Init_FreeType(&ft_) != 0) ft_ = nullptr;
    disk_.Load();
  }

  ResolvedFace Resolve(const std::string& name, bool bold, bool italic);
  ResolvedFace AskFontconfig(const std::string& name, bool bold, bool italic);
  FT_Face Face(const ResolvedFace& resolved);
  // A face whose file no longer opens: forget every answer that came from the disk cache.
  bool ForgetCachedAnswers();

  FT_Library ft_ = nullptr;
  bool fontconfig_ready_ = false;
  FontResolutionCache disk_;
  bool used_disk_answer_ = false;
  std::map<std::tuple<std::string, bool, bool>, ResolvedFace> resolved_;
  std::map<std::pair<std::string, int>, FT_Face> faces_;
  // Each thread's fonts by face file, face index, height, emboldened and slanted; at most
  // kMaxCachedFonts a thread are kept while no one holds them.
  using FontKey = std::tuple<std::string, int, int, bool, bool>;
  std::map<std::uint64_t, std::map<FontKey, std::shared_ptr<FreeTypeFont>>> fonts_;
};

// The calling thread's number in the font table, handed out once and never reused (an address
// or a thread id may be), and the farewell that takes the thread's fonts out of the table when
// it ends.
class ThreadFonts {
 public:
  static std::uint64_t Number() {
    thread_local ThreadFonts mine;
    return mine.number_;
  }
  ThreadFonts(const ThreadFonts&) = delete;
  ThreadFonts& operator=(const ThreadFonts&) = delete;

 private:
  ThreadFonts() : number_(next_.fetch_add(1, std::memory_order_relaxed)) {}
  ~ThreadFonts() { Library::Instance().ForgetOwner(number_); }

  static inline std::atomic<std::uint64_t> next_{1};
  const std::uint64_t number_;
};

class FreeTypeFont final : public GlyphFont {
 public:
  FreeTypeFont(FT_Face face, int height, bool embolden, bool oblique)
      : FreeTypeFont(face, ComputeMetrics(face, height), embolden, oblique) {}

  FreeTypeFont(FT_Face face, const FontMetrics& metrics, bool embolden, bool oblique)
      : GlyphFont(metrics, face->family_name ? face->family_name : "",
                  face->style_name ? face->style_name : "",
                  ComputeInkBounds(face, metrics.ppem, embolden, oblique)),
        face_(face),
        embolden_(embolden),
        oblique_(oblique) {
    // Called under the library mutex.
    if (FT_New_Size(face_, &size_) == 0) {
      FT_Activate_Size(size_);
      FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(Metrics().ppem));
    } else {
      size_ = nullptr;
    }
  }

  ~FreeTypeFont() override {
    if (size_ == nullptr) return;
    std::lock_guard lock(Library::Instance().mutex);
    FT_Done_Size(size_);
  }

 protected:
  int LoadAdvance(char32_t cp) const override {
    std::lock_guard lock(Library::Instance().mutex);
    if (!LoadLocked(cp)) return 0;
    // The design advance rounded to whole pixels: the metric-compatible faces match the classic
    // faces' design widths, while their own hinting can widen small sizes by pixels a glyph.
    const int advance = static_cast<int>((face_->glyph->linearHoriAdvance + 0x8000) >> 16);
    return advance + (embolden_ ? 1 : 0);
  }

  GlyphImage LoadGlyph(char32_t cp, int escapement) const override {
    std::lock_guard lock(Library::Instance().mutex);
    if (!LoadLocked(cp)) return {};
    FT_GlyphSlot slot = face_->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      if (embolden_) FT_Outline_EmboldenXY(&slot->outline, 64, 0);
      if (oblique_) {
        FT_Matrix shear{0x10000, kObliqueShear, 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &shear);
      }
      if (escapement != 0) {
        const double a = escapement / 10.0 * std::numbers::pi / 180.0;
        const auto c = static_cast<FT_Fixed>(std::lround(std::cos(a) * 65536.0));
        const auto s = static_cast<FT_Fixed>(std::lround(std::sin(a) * 65536.0));
        FT_Matrix turn{c, -s, s, c};
        FT_Outline_Transform(&slot->outline, &turn);
      }
    }
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) {
      return {};
    }
    return ImageFromSlot(slot);
  }

 private:
  // Loads the hinted glyph of a code point, or the .notdef glyph when the face has none.
  bool LoadLocked(char32_t cp) const {
    if (size_ == nullptr) return false;
    FT_Activate_Size(size_);
    const FT_UInt index = FT_Get_Char_Index(face_, cp);
    constexpr FT_Int32 flags = FT_LOAD_TARGET_MONO;
    if (FT_Load_Glyph(face_, index, flags) == 0) return true;
    return index != 0 && FT_Load_Glyph(face_, 0, flags) == 0;
  }

  FT_Face face_;
  FT_Size size_ = nullptr;
  bool embolden_;
  bool oblique_;
};

ResolvedFace Library::Resolve(const std::string& name, bool bold, bool italic) {
  const auto key = std::make_tuple(name, bold, italic);
  if (auto it = resolved_.find(key); it != resolved_.end()) return it->second;
  ResolvedFace face;
  if (const std::optional<CachedFace> cached = disk_.Find(key)) {
    face.file = cached->file;
    face.index = cached->index;
    used_disk_answer_ = true;
  } else {
    face = AskFontconfig(name, bold, italic);
    disk_.Store(key, CachedFace{face.file, face.index});
  }
  resolved_.emplace(key, face);
  return face;
}

bool Library::ForgetCachedAnswers() {
  if (!used_disk_answer_) return false;
  used_disk_answer_ = false;
  disk_.DropLoaded();
  resolved_.clear();
  for (auto it = faces_.begin(); it != faces_.end();) {
    it = it->second == nullptr ? faces_.erase(it) : std::next(it);
  }
  return true;
}

ResolvedFace Library::AskFontconfig(const std::string& name, bool bold, bool italic) {
  if (!fontconfig_ready_) {
    FcInit();
    fontconfig_ready_ = true;
    NoteFontConfigurationLoaded();
  }
  ResolvedFace face;
  FcPattern* pattern = FcPatternCreate();
  if (!name.empty()) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  }
  // Names fontconfig does not know fall through to the generic sans family.
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  if (match != nullptr) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
      face.file = reinterpret_cast<const char*>(file);
    }
    int index = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) face.index = index;
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return face;
}

FT_Face Library::Face(const ResolvedFace& resolved) {
  const auto key = std::make_pair(resolved.file, resolved.index);
  if (auto it = faces_.find(key); it != faces_.end()) return it->second;
  FT_Face face = nullptr;
  if (ft_ == nullptr || resolved.file.empty() ||
      FT_New_Face(ft_, resolved.file.c_str(), resolved.index, &face) != 0 ||
      !FT_IS_SCALABLE(face)) {
    if (face != nullptr) FT_Done_Face(face);
    face = nullptr;
  }
  // A failed file is remembered too, so we do not retry it on every call.
  faces_.emplace(key, face);
  return face;
}

std::shared_ptr<const GlyphFont> Library::Open(const FontRequest& request, std::uint64_t owner) {
  std::vector<std::shared_ptr<FreeTypeFont>> evicted;  // released after the mutex
  std::shared_ptr<FreeTypeFont> font;
  {
    std::lock_guard lock(mutex);
    ResolvedFace resolved = Resolve(std::string(request.name), request.bold, request.italic);
    FT_Face face = Face(resolved);
    if (face == nullptr && ForgetCachedAnswers()) {
      resolved = Resolve(std::string(request.name), request.bold, request.italic);
      face = Face(resolved);
    }
    if (face == nullptr) {
      resolved = Resolve("sans-serif", request.bold, request.italic);
      face = Face(resolved);
    }
    if (face == nullptr) throw Exception("No font available for \"" + std::string(request.name) + "\"");

    // A family without the asked-for face gets its regular face emboldened or slanted, as the
    // classic font mapper does. fontconfig's own synthesis hints are not used: they relabel the
    // match, so the face file itself is asked.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const bool face_bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0 ||
                           (os2 != nullptr && os2->version != 0xFFFF && os2->usWeightClass >= 600);
    const bool embolden = request.bold && !face_bold;
    const bool oblique = request.italic && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0;
    auto& fonts = fonts_[owner];
    const FontKey key{resolved.file, resolved.index, request.height, embolden, oblique};
    if (auto it = fonts.find(key); it != fonts.end()) return it->second;
    if (fonts.size() >= kMaxCachedFonts) {
      for (auto it = fonts.begin(); it != fonts.end();) {
        if (it->second.use_count() == 1) {
          evicted.push_back(std::move(it->second));
          it = fonts.erase(it);
        } else {
          ++it;
        }
      }
    }
    font = std::make_shared<FreeTypeFont>(face, request.height, embolden, oblique);
    fonts.emplace(key, font);
  }
  // Advances are loaded as text asks for them: a chart's labels use a few dozen characters.
  return font;
}

void Library::ForgetOwner(std::uint64_t owner) {
  std::map<FontKey, std::shared_ptr<FreeTypeFont>> gone;  // released after the mutex
  std::lock_guard lock(mutex);
  if (auto it = fonts_.find(owner); it != fonts_.end()) {
    gone = std::move(it->second);
    fonts_.erase(it);
  }
}

class FreeTypeGlyphSource final : public GlyphSource {
 public:
  std::shared_ptr<const GlyphFont> Open(const FontRequest& request) override {
    return Library::Instance().Open(request, ThreadFonts::Number());
  }
};

}  // namespace

GlyphSource& GlyphSource::Default() {
  static FreeTypeGlyphSource* source = new FreeTypeGlyphSource;
  return *source;
}

}  // namespace pv

// fontconfig keeps a few blocks from parsing its configuration files unreachable for the life
// of the process; that is its own doing and happens once, so the leak checker is told to let
// it be rather than failing every program that draws text.
#if defined(__SANITIZE_ADDRESS__)
#define PV_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PV_LEAK_CHECKED 1
#endif
#endif
#ifdef PV_LEAK_CHECKED
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

#endif  // _WIN32
