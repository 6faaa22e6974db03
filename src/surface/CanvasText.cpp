// Text output and measurement: UTF-8 decoding, the text cell and its alignment, turned text and
// the opaque background.
//
// Geometry works in "text space": u runs along the baseline, v down across it, both in pixels
// from the anchor (x, y). The font's escapement turns text space counter-clockwise about the
// anchor, so the alignment point turns with the text. At 90 degrees the baseline points up and
// the cell's top side faces left. A text-space pixel is the unit square right of and below its
// coordinates; a filled area takes the pixels whose centres it covers, which for quarter turns
// maps cells and glyphs pixel for pixel.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string_view>
#include <vector>

#include "platform/GlyphSource.h"
#include "surface/Canvas.h"
#include "surface/Utf8.h"

namespace pv {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point at text[i], moving i past it; a byte that starts no valid sequence draws as
// U+FFFD on its own.
char32_t DecodeDrawn(std::string_view text, std::size_t& i) {
  const char32_t cp = DecodeUtf8(text, i);
  return cp == kNotUtf8 ? kReplacement : cp;
}

long long MeasureRun(const GlyphFont& font, std::string_view text) {
  long long width = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      width += font.Advance(b);
      ++i;
    } else {
      width += font.Advance(DecodeDrawn(text, i));
    }
  }
  return width;
}

int ClampToInt(long long v) {
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Lines of a multi-line text: "\r\n", "\n" and "\r" each end a line; a break at the very end
// starts no further line, and an empty text has no lines.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

struct PointF {
  double x;
  double y;
};

// Text space to screen for one anchor and escapement. Quarter turns use exact factors.
struct TextFrame {
  double x;
  double y;
  double c;
  double s;

  TextFrame(int anchor_x, int anchor_y, int angle) : x(anchor_x), y(anchor_y) {
    static constexpr double kQuarterCos[4] = {1, 0, -1, 0};
    static constexpr double kQuarterSin[4] = {0, 1, 0, -1};
    if (angle % 900 == 0) {
      c = kQuarterCos[angle / 900];
      s = kQuarterSin[angle / 900];
    } else {
      const double a = angle / 10.0 * std::numbers::pi / 180.0;
      c = std::cos(a);
      s = std::sin(a);
    }
  }

  PointF At(double u, double v) const { return {x + u * c + v * s, y - u * s + v * c}; }
};

// Fills the pixels whose centres lie inside a convex quadrilateral (edges in either winding).
void FillQuad(TBitmap& bitmap, const std::array<PointF, 4>& q, std::uint32_t value) {
  double top = q[0].y, bottom = q[0].y;
  for (const PointF& p : q) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  const double first = std::max(0.0, std::ceil(top - 0.5));
  const double last = std::min(static_cast<double>(bitmap.Height()), std::ceil(bottom - 0.5));
  for (double row = first; row < last; ++row) {
    const double yc = row + 0.5;
    double lo = 0, hi = 0;
    bool any = false;
    for (std::size_t k = 0; k < 4; ++k) {
      const PointF& a = q[k];
      const PointF& b = q[(k + 1) % 4];
      if (!((a.y <= yc && yc < b.y) || (b.y <= yc && yc < a.y))) continue;
      const double xc = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y);
      lo = any ? std::min(lo, xc) : xc;
      hi = any ? std::max(hi, xc) : xc;
      any = true;
    }
    if (!any) continue;
    const double x0 = std::max(0.0, std::ceil(lo - 0.5));
    const double x1 = std::min(static_cast<double>(bitmap.Width()), std::ceil(hi - 0.5));
    if (x0 < x1) {
      bitmap.FillSpan(static_cast<int>(row), static_cast<int>(x0), static_cast<int>(x1), value);
    }
  }
}

// A rectangle of text space on the screen. Turned by a quarter turn with whole-pixel corners
// (all text drawn level is) it is an upright box whose pixel centres are its own pixels, filled
// as a box; otherwise as a quadrilateral.
void FillTextRect(TBitmap& bitmap, const TextFrame& frame, double u0, double v0, double u1,
                  double v1, std::uint32_t value) {
  const std::array<PointF, 4> q{frame.At(u0, v0), frame.At(u1, v0), frame.At(u1, v1),
                                frame.At(u0, v1)};
  const bool quarter_turn = frame.c == 0 || frame.s == 0;
  const auto whole = [](double v) { return std::abs(v) <= 1 << 30 && v == std::floor(v); };
  if (!quarter_turn ||
      !std::all_of(q.begin(), q.end(), [&](const PointF& p) { return whole(p.x) && whole(p.y); })) {
    FillQuad(bitmap, q, value);
    return;
  }
  const auto clip = [](double v, int limit) {
    return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(limit)));
  };
  const int x0 = clip(std::min(q[0].x, q[2].x), bitmap.Width());
  const int x1 = clip(std::max(q[0].x, q[2].x), bitmap.Width());
  const int y0 = clip(std::min(q[0].y, q[2].y), bitmap.Height());
  const int y1 = clip(std::max(q[0].y, q[2].y), bitmap.Height());
  bitmap.FillRect(x0, y0, x1, y1, value);
}

void PaintGlyph(TBitmap& bitmap, const GlyphImage& g, long long ox, long long oy,
                std::uint32_t value) {
  const long long left = ox + g.left;
  const long long top = oy + g.top;
  if (left >= bitmap.Width() || top >= bitmap.Height() || left + g.width <= 0 ||
      top + g.height <= 0) {
    return;
  }
  if (bitmap.PixelFormat() == TPixelFormat::pf4bit && !g.row_bits.empty() && left >= 0 &&
      left + g.width <= bitmap.Width()) {
    // Whole rows of ink at once; only rows outside the bitmap are left out.
    const long long first = std::max<long long>(0, -top);
    const long long last = std::min<long long>(g.height, bitmap.Height() - top);
    if (first < last) {
      bitmap.FillColumnBits4(static_cast<int>(top + first), static_cast<int>(left),
                             std::span(g.row_bits).subspan(static_cast<std::size_t>(first),
                                                           static_cast<std::size_t>(last - first)),
                             value);
    }
    return;
  }
  for (const GlyphSpan& span : g.spans) {
    const long long y = top + span.row;
    if (y < 0 || y >= bitmap.Height()) continue;
    const long long x0 = std::max<long long>(0, left + span.x0);
    const long long x1 = std::min<long long>(bitmap.Width(), left + span.x1);
    if (x0 < x1) {
      bitmap.FillSpan(static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1), value);
    }
  }
}

// Where the ink of any glyph of the font can land, from the pen origin, at the frame's angle:
// the font's upright ink box turned like the glyphs, widened by two pixels for the rounding of
// the turned outline to pixels. [x0, x1) x [y0, y1).
struct InkReach {
  long long x0, y0, x1, y1;
};

InkReach ReachOf(const GlyphBox& box, const TextFrame& frame) {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool first = true;
  for (const double u : {static_cast<double>(box.left), static_cast<double>(box.right)}) {
    for (const double v : {static_cast<double>(box.top), static_cast<double>(box.bottom)}) {
      const double x = u * frame.c + v * frame.s;
      const double y = -u * frame.s + v * frame.c;
      x0 = first ? x : std::min(x0, x);
      x1 = first ? x : std::max(x1, x);
      y0 = first ? y : std::min(y0, y);
      y1 = first ? y : std::max(y1, y);
      first = false;
    }
  }
  return {std::llround(std::floor(x0)) - 2, std::llround(std::floor(y0)) - 2,
          std::llround(std::ceil(x1)) + 2, std::llround(std::ceil(y1)) + 2};
}

// The glyph of a code point at an angle, from the canvas's memo when it has it there.
const GlyphImage& MemoGlyph(detail::GlyphMemo& memo, const GlyphFont& font, char32_t cp,
                            int angle) {
  constexpr std::size_t kGlyphMemoSize = 128;  // ASCII without collisions
  if (memo.entries.empty()) memo.entries.resize(kGlyphMemoSize);
  detail::GlyphMemo::Entry& e = memo.entries[cp % kGlyphMemoSize];
  if (e.angle != angle || e.cp != cp || e.image == nullptr) {
    e.image = font.Glyph(cp, angle);
    e.cp = cp;
    e.angle = angle;
  }
  return *e.image;
}

// Draws one line of text with its cell, honouring the alignment flags and the escapement.
void PaintTextLine(TBitmap& bitmap, const GlyphFont& font, detail::GlyphMemo& memo,
                   const TFont& style, const TBrush& brush, unsigned align, int x, int y,
                   std::string_view text) {
  if (bitmap.Empty()) return;
  const FontMetrics& m = font.Metrics();
  const long long cx = MeasureRun(font, text);
  const long long cy = m.height;

  long long u0 = 0;
  if ((align & taCenter) == taCenter) {
    u0 = -(cx / 2);
  } else if ((align & taRight) != 0) {
    u0 = -cx;
  }
  long long v0 = 0;
  if ((align & taBaseline) == taBaseline) {
    v0 = -m.ascent;
  } else if ((align & taBottom) != 0) {
    v0 = -cy;
  }
  const long long baseline = v0 + m.ascent;

  const int angle = GlyphFont::NormalizeEscapement(style.Escapement);
  const TextFrame frame(x, y, angle);
  const auto u_start = static_cast<double>(u0);
  const auto u_end = static_cast<double>(u0 + cx);
  if (brush.Style() != TBrushStyle::bsClear) {
    FillTextRect(bitmap, frame, u_start, static_cast<double>(v0), u_end,
                 static_cast<double>(v0 + cy), bitmap.MapColor(brush.Color()));
  }

  const std::uint32_t ink = bitmap.MapColor(style.Color);
  // Glyphs that cannot reach the bitmap are passed over unrendered: long or huge texts render
  // only what shows.
  const InkReach reach = ReachOf(font.InkBounds(), frame);
  // Level text within reach of exact doubles lands on whole pixels: its glyph origins are
  // worked out in integers, to the same values.
  constexpr long long kExact = 1LL << 52;
  const bool level =
      angle == 0 && std::llabs(u0) < kExact && cx < kExact && std::llabs(baseline) < kExact;
  long long pen = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t cp = DecodeDrawn(text, i);
    const long long u = u0 + pen;
    pen += font.Advance(cp);
    long long ox = 0;
    long long oy = 0;
    if (level) {
      ox = x + u;
      oy = y + baseline;
    } else {
      const PointF origin = frame.At(static_cast<double>(u), static_cast<double>(baseline));
      const double limit = 4.0e18;  // keeps far-away text from overflowing the conversion
      if (std::abs(origin.x) > limit || std::abs(origin.y) > limit) continue;
      ox = std::llround(origin.x);
      oy = std::llround(origin.y);
    }
    if (ox + reach.x1 <= 0 || ox + reach.x0 >= bitmap.Width() || oy + reach.y1 <= 0 ||
        oy + reach.y0 >= bitmap.Height()) {
      continue;
    }
    PaintGlyph(bitmap, MemoGlyph(memo, font, cp, angle), ox, oy, ink);
  }

  // Decoration lines sit centred on their positions, measured upward from the baseline.
  auto decorate = [&](int position, int thickness) {
    const auto top = static_cast<double>(baseline - position - thickness / 2);
    FillTextRect(bitmap, frame, u_start, top, u_end, top + thickness, ink);
  };
  if ((style.Style & fsUnderline) != 0) decorate(m.underline_position, m.underline_thickness);
  if ((style.Style & fsStrikeOut) != 0) decorate(m.strikeout_position, m.strikeout_thickness);
}

}  // namespace

const GlyphFont& TCanvas::TextFont() {
  constexpr std::uint8_t kFaceStyle = fsBold | fsItalic;
  if (text_font_ == nullptr || Font.Height != text_font_key_.Height ||
      (Font.Style & kFaceStyle) != (text_font_key_.Style & kFaceStyle) ||
      Font.Name != text_font_key_.Name) {
    text_font_ = GlyphSource::Default().Open(
        {.name = Font.Name, .height = Font.Height, .bold = Font.Bold(),
         .italic = (Font.Style & fsItalic) != 0});
    text_font_key_ = Font;
    glyph_memo_.entries.clear();
  }
  return *text_font_;
}

void TCanvas::TextOut(int x, int y, std::string_view text) {
  Log(CanvasOp::kTextOut, {x, y}, text);
  const GlyphFont& font = TextFont();
  PaintTextLine(*bitmap_, font, glyph_memo_, Font, Brush, text_align_, x, y, text);
}

int TCanvas::TextWidth(std::string_view text) { return ClampToInt(MeasureRun(TextFont(), text)); }

int TCanvas::TextHeight(std::string_view) { return TextFont().Metrics().height; }

TSize TCanvas::TextExtent(std::string_view text) {
  const GlyphFont& font = TextFont();
  return {ClampToInt(MeasureRun(font, text)), font.Metrics().height};
}

TTextMetric TCanvas::GetTextMetrics() {
  const FontMetrics& m = TextFont().Metrics();
  return {m.height, m.ascent, m.descent};
}

unsigned TCanvas::SetTextAlign(unsigned align) {
  const unsigned previous = text_align_;
  text_align_ = align;
  return previous;
}

int TCanvas::DrawTextEx(std::string_view text, TRect& r, unsigned format) {
  const GlyphFont& font = TextFont();
  const std::vector<std::string_view> lines = SplitLines(text);
  const long long line_height = font.Metrics().height;
  const int height = ClampToInt(line_height * static_cast<long long>(lines.size()));
  if ((format & dtCalcRect) != 0) {
    long long widest = 0;
    for (std::string_view line : lines) widest = std::max(widest, MeasureRun(font, line));
    r.Right = ClampToInt(r.Left + widest);
    r.Bottom = ClampToInt(static_cast<long long>(r.Top) + height);
    return height;
  }
  Log(CanvasOp::kDrawText, {r.Left, r.Top}, text);
  // Each line is placed in the box and then drawn like TextOut, so the text alignment applies
  // at the line's position as it does for the classic call.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    long long x = r.Left;
    if ((format & dtCenter) != 0) {
      x = (static_cast<long long>(r.Left) + r.Right - MeasureRun(font, lines[i])) / 2;
    } else if ((format & dtRight) != 0) {
      x = r.Right - MeasureRun(font, lines[i]);
    }
    const long long y = r.Top + line_height * static_cast<long long>(i);
    if (y > INT_MAX) break;
    PaintTextLine(*bitmap_, font, glyph_memo_, Font, Brush, text_align_, ClampToInt(x),
                  ClampToInt(y), lines[i]);
  }
  return height;
}

}  // namespace pv
