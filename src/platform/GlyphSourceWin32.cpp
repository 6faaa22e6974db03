// The Windows glyph source: GDI resolves the face name and renders aliased glyphs.
//
// A font is a GDI font made from the request (the LOGFONT height rules are the ones this
// interface states: negative for the em height, positive for the cell height). Metrics come from
// GetTextMetricsW and GetOutlineTextMetricsW; glyphs from GetGlyphOutlineW with GGO_BITMAP, a
// 1-bit image whose rows are padded to 4 bytes. Turned text uses a font of its own with the
// escapement (and orientation) set, as GDI draws turned text.
//
// Characters are looked up as glyph indices so that code points above U+FFFF work: those come
// from the font's own character map (a format 12 subtable), as GDI's index lookup takes single
// UTF-16 units only. A character the face lacks draws as the face's .notdef glyph (index 0).
//
// GDI calls go through one memory device context under one mutex. Fonts do not promise an ink
// box (GDI's font box ignores the rounding of hinted glyphs), so text never skips a glyph
// unrendered.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Exception.h"
#include "platform/GlyphSource.h"
#include "platform/WideText.h"

namespace pv {
namespace {

constexpr wchar_t kFallbackFace[] = L"Arial";

std::mutex& GdiMutex() {
  static std::mutex* mutex = new std::mutex;  // never destroyed: fonts may outlive statics
  return *mutex;
}

// The device context every font is selected into while it is measured or rendered.
HDC SharedDc() {
  static HDC dc = CreateCompatibleDC(nullptr);
  return dc;
}

// Selects a font into the shared DC for the life of the object; callers hold GdiMutex().
class Selected {
 public:
  explicit Selected(HFONT font) : old_(SelectObject(SharedDc(), font)) {}
  ~Selected() { SelectObject(SharedDc(), old_); }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HGDIOBJ old_;
};

HFONT MakeFont(const FontRequest& request, int escapement) {
  LOGFONTW lf{};
  lf.lfHeight = request.height;
  lf.lfEscapement = escapement;
  lf.lfOrientation = escapement;
  lf.lfWeight = request.bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = request.italic ? TRUE : FALSE;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_TT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = NONANTIALIASED_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;  // unknown names fall back to a sans face
  const std::wstring name = request.name.empty() ? kFallbackFace : Utf8ToWide(request.name);
  const std::size_t n = std::min<std::size_t>(name.size(), LF_FACESIZE - 1);
  std::copy_n(name.begin(), n, lf.lfFaceName);
  return CreateFontIndirectW(&lf);
}

// Reads a big-endian value out of a font table.
std::uint32_t BE(const std::vector<std::uint8_t>& t, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | t[at + static_cast<std::size_t>(i)];
  return v;
}

struct CharGroup {
  std::uint32_t first, last, glyph;
};

// The groups of the character map's format 12 subtable (full Unicode), sorted by their first
// code point; empty when the font has none or its table does not add up.
std::vector<CharGroup> ReadFullUnicodeMap(HDC dc) {
  constexpr DWORD kCmap = 'c' | ('m' << 8) | ('a' << 16) | ('p' << 24);  // tag, little-endian
  const DWORD size = GetFontData(dc, kCmap, 0, nullptr, 0);
  if (size == GDI_ERROR || size < 4 || size > (16u << 20)) return {};
  std::vector<std::uint8_t> t(size);
  if (GetFontData(dc, kCmap, 0, t.data(), size) != size) return {};
  const std::uint32_t tables = BE(t, 2, 2);
  if (4 + std::size_t{tables} * 8 > t.size()) return {};
  for (std::uint32_t i = 0; i < tables; ++i) {
    const std::size_t rec = 4 + std::size_t{i} * 8;
    const std::uint32_t platform = BE(t, rec, 2), encoding = BE(t, rec + 2, 2);
    const std::size_t at = BE(t, rec + 4, 4);
    // Unicode full repertoire: platform 3 encoding 10, or platform 0 encodings 4 and 6.
    const bool full = (platform == 3 && encoding == 10) || (platform == 0 && encoding >= 4);
    if (!full || at + 16 > t.size() || BE(t, at, 2) != 12) continue;
    const std::size_t groups = BE(t, at + 12, 4);
    if (groups > (t.size() - at - 16) / 12) return {};
    std::vector<CharGroup> map;
    map.reserve(groups);
    for (std::size_t g = 0; g < groups; ++g) {
      const std::size_t p = at + 16 + g * 12;
      map.push_back({BE(t, p, 4), BE(t, p + 4, 4), BE(t, p + 8, 4)});
    }
    std::sort(map.begin(), map.end(),
              [](const CharGroup& a, const CharGroup& b) { return a.first < b.first; });
    return map;
  }
  return {};
}

class GdiFont final : public GlyphFont {
 public:
  // Called under GdiMutex().
  static std::shared_ptr<const GlyphFont> Create(const FontRequest& request) {
    HFONT font = MakeFont(request, 0);
    if (font == nullptr) throw Exception("No font is available.");
    std::string family, style;
    FontMetrics metrics;
    std::vector<CharGroup> map;
    {
      Selected selected(font);
      TEXTMETRICW tm{};
      if (!GetTextMetricsW(SharedDc(), &tm)) {
        DeleteObject(font);
        throw Exception("No font is available.");
      }
      metrics.ascent = tm.tmAscent;
      metrics.descent = tm.tmDescent;
      metrics.height = tm.tmHeight;
      metrics.ppem = tm.tmHeight - tm.tmInternalLeading;
      metrics.underline_position = -std::max(1, metrics.ppem / 10);
      metrics.underline_thickness = std::max(1, metrics.ppem / 20);
      metrics.strikeout_position = metrics.ppem / 4;
      metrics.strikeout_thickness = metrics.underline_thickness;
      ReadOutlineMetrics(metrics, family, style);
      if (family.empty()) {
        wchar_t face[LF_FACESIZE] = {};
        GetTextFaceW(SharedDc(), LF_FACESIZE, face);
        family = WideToUtf8(face);
      }
      map = ReadFullUnicodeMap(SharedDc());
    }
    return std::shared_ptr<const GlyphFont>(
        new GdiFont(request, font, metrics, std::move(family), std::move(style), std::move(map)));
  }

  ~GdiFont() override {
    std::lock_guard lock(GdiMutex());
    DeleteObject(font_);
  }

 protected:
  int LoadAdvance(char32_t cp) const override {
    std::lock_guard lock(GdiMutex());
    Selected selected(font_);
    GLYPHMETRICS gm{};
    const DWORD r = GetGlyphOutlineW(SharedDc(), GlyphIndex(cp), GGO_METRICS | GGO_GLYPH_INDEX,
                                     &gm, 0, nullptr, &kIdentity);
    return r == GDI_ERROR ? 0 : gm.gmCellIncX;
  }

  GlyphImage LoadGlyph(char32_t cp, int escapement) const override {
    std::lock_guard lock(GdiMutex());
    HFONT turned = escapement != 0 ? MakeFont(request(), escapement) : nullptr;
    GlyphImage g;
    {
      Selected selected(turned != nullptr ? turned : font_);
      g = Render(GlyphIndex(cp));
    }
    if (turned != nullptr) DeleteObject(turned);
    return g;
  }

 private:
  static constexpr MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

  GdiFont(const FontRequest& request, HFONT font, const FontMetrics& metrics, std::string family,
          std::string style, std::vector<CharGroup> map)
      : GlyphFont(metrics, std::move(family), std::move(style), kNoInkBounds),
        name_(request.name),
        height_(request.height),
        bold_(request.bold),
        italic_(request.italic),
        font_(font),
        full_map_(std::move(map)) {}

  FontRequest request() const { return {name_, height_, bold_, italic_}; }

  // Called with the font selected, under GdiMutex().
  static void ReadOutlineMetrics(FontMetrics& m, std::string& family, std::string& style) {
    const UINT size = GetOutlineTextMetricsW(SharedDc(), 0, nullptr);
    if (size < sizeof(OUTLINETEXTMETRICW)) return;
    std::vector<std::uint8_t> buffer(size);
    auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
    if (GetOutlineTextMetricsW(SharedDc(), size, otm) == 0) return;
    m.underline_position = otm->otmsUnderscorePosition;
    m.underline_thickness = std::max(1, static_cast<int>(otm->otmsUnderscoreSize));
    m.strikeout_position = otm->otmsStrikeoutPosition;
    m.strikeout_thickness = std::max(1, static_cast<int>(otm->otmsStrikeoutSize));
    // The name members hold offsets from the start of the structure.
    const auto text = [&](PSTR offset_member) {
      const auto offset = reinterpret_cast<std::uintptr_t>(offset_member);
      if (offset == 0 || offset >= size) return std::string();
      const auto* w = reinterpret_cast<const wchar_t*>(buffer.data() + offset);
      const std::size_t room = (size - offset) / sizeof(wchar_t);
      return WideToUtf8(std::wstring_view(w, std::wcslen(w) < room ? std::wcslen(w) : room));
    };
    family = text(otm->otmpFamilyName);
    style = text(otm->otmpStyleName);
  }

  // Called with a font selected, under GdiMutex().
  UINT GlyphIndex(char32_t cp) const {
    if (cp > 0xFFFF) {
      auto it = std::upper_bound(full_map_.begin(), full_map_.end(), cp,
                                 [](char32_t c, const CharGroup& g) { return c < g.first; });
      if (it == full_map_.begin()) return 0;
      --it;
      return cp <= it->last ? static_cast<UINT>(it->glyph + (cp - it->first)) : 0;
    }
    // Surrogates alone name no character.
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
    const wchar_t unit = static_cast<wchar_t>(cp);
    WORD index = 0;
    if (GetGlyphIndicesW(SharedDc(), &unit, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR ||
        index == 0xFFFF) {
      return 0;
    }
    return index;
  }

  // The selected font's glyph as spans; called under GdiMutex().
  static GlyphImage Render(UINT index) {
    GLYPHMETRICS gm{};
    GlyphImage g;
    const UINT format = GGO_BITMAP | GGO_GLYPH_INDEX;
    const DWORD size = GetGlyphOutlineW(SharedDc(), index, format, &gm, 0, nullptr, &kIdentity);
    if (size == GDI_ERROR || size == 0) return g;  // blank glyphs (a space) have no bitmap
    std::vector<std::uint8_t> bits(size);
    if (GetGlyphOutlineW(SharedDc(), index, format, &gm, size, bits.data(), &kIdentity) ==
        GDI_ERROR) {
      return g;
    }
    g.left = gm.gmptGlyphOrigin.x;
    g.top = -gm.gmptGlyphOrigin.y;
    g.width = static_cast<int>(gm.gmBlackBoxX);
    g.height = static_cast<int>(gm.gmBlackBoxY);
    const std::size_t pitch = ((static_cast<std::size_t>(g.width) + 31) / 32) * 4;
    if (pitch * static_cast<std::size_t>(g.height) > bits.size()) return {};
    for (int row = 0; row < g.height; ++row) {
      const std::uint8_t* line = bits.data() + pitch * static_cast<std::size_t>(row);
      const auto inked = [&](int c) { return ((line[c >> 3] >> (7 - (c & 7))) & 1) != 0; };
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

  std::string name_;
  int height_;
  bool bold_;
  bool italic_;
  HFONT font_;
  std::vector<CharGroup> full_map_;
};

class GdiGlyphSource final : public GlyphSource {
 public:
  std::shared_ptr<const GlyphFont> Open(const FontRequest& request) override {
    std::lock_guard lock(GdiMutex());
    auto key = std::make_tuple(std::string(request.name), request.height, request.bold,
                               request.italic);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    FontRequest stored = request;
    stored.name = std::get<0>(key);
    auto font = GdiFont::Create(stored);
    fonts_.emplace(std::move(key), font);
    return font;
  }

 private:
  std::map<std::tuple<std::string, int, bool, bool>, std::shared_ptr<const GlyphFont>> fonts_;
};

}  // namespace

GlyphSource& GlyphSource::Default() {
  static GdiGlyphSource* source = new GdiGlyphSource;  // never destroyed, like the fonts
  return *source;
}

}  // namespace pv
