// The GDI glyph source: metrics, advances and 1-bit glyphs from Windows' own font engine, turned
// text through a turned font, and code points beyond U+FFFF.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "platform/GlyphSource.h"

namespace pv {
namespace {

std::shared_ptr<const GlyphFont> Open(std::string_view name, int height, bool bold = false) {
  return GlyphSource::Default().Open({.name = name, .height = height, .bold = bold});
}

bool SameInk(const GlyphImage& a, const GlyphImage& b) {
  if (a.left != b.left || a.top != b.top || a.spans.size() != b.spans.size()) return false;
  for (std::size_t i = 0; i < a.spans.size(); ++i) {
    if (a.spans[i].row != b.spans[i].row || a.spans[i].x0 != b.spans[i].x0 ||
        a.spans[i].x1 != b.spans[i].x1) {
      return false;
    }
  }
  return true;
}

TEST(GdiGlyphs, MetricsFollowTheHeightRules) {
  const auto em = Open("Arial", -11);
  EXPECT_EQ(em->Metrics().ppem, 11);
  EXPECT_EQ(em->Metrics().height, em->Metrics().ascent + em->Metrics().descent);
  EXPECT_GT(em->Metrics().ascent, em->Metrics().descent);
  EXPECT_LE(em->Metrics().underline_position, 0) << "at or below the baseline";
  EXPECT_GT(em->Metrics().strikeout_position, 0) << "above the baseline";
  EXPECT_FALSE(em->FamilyName().empty());

  const auto cell = Open("Arial", 20);
  EXPECT_EQ(cell->Metrics().height, 20) << "a positive height is the cell height";
  EXPECT_LT(cell->Metrics().ppem, 20);
  EXPECT_EQ(Open("Arial", -11).get(), em.get()) << "fonts are cached";
}

TEST(GdiGlyphs, AdvancesAndInk) {
  const auto font = Open("Arial", -16);
  EXPECT_GT(font->Advance(U'W'), font->Advance(U'i'));
  EXPECT_GT(font->Advance(U' '), 0);
  EXPECT_GE(Open("Arial", -16, true)->Advance(U'W'), font->Advance(U'W'));

  const GlyphImage& l = *font->Glyph(U'L', 0);
  ASSERT_FALSE(l.spans.empty());
  EXPECT_LT(l.top, 0) << "ink above the baseline";
  EXPECT_EQ(l.top + l.height, 0) << "an L stands on the baseline";
  EXPECT_TRUE(font->Glyph(U' ', 0)->spans.empty());
  for (const GlyphSpan& s : l.spans) {
    EXPECT_GE(s.x0, 0);
    EXPECT_LE(s.x1, l.width);
    EXPECT_LT(s.row, l.height);
  }
}

TEST(GdiGlyphs, TurnedTextComesFromATurnedFont) {
  const auto font = Open("Arial", -20);
  const GlyphImage upright = *font->Glyph(U'l', 0);
  ASSERT_GT(upright.height, 2 * upright.width);
  // At 45 degrees a tall thin stroke spans about as much across as up.
  const GlyphImage turned = *font->Glyph(U'l', 450);
  ASSERT_FALSE(turned.spans.empty());
  EXPECT_LE(std::abs(turned.width - turned.height), 3);
  EXPECT_GT(turned.width, upright.width + 4);
  // Counter-clockwise: "up" turns towards the left, so the stroke leans up and to the left of the
  // pen, as far across as up.
  EXPECT_LT(turned.top, -upright.height / 2);
  EXPECT_LT(turned.left, -upright.height / 2);
  // A quarter turn is the upright glyph turned pixel for pixel.
  EXPECT_TRUE(SameInk(*font->Glyph(U'l', 900), TurnGlyph(upright, 1)));
}

TEST(GdiGlyphs, CodePointsBeyondTheBasicPlane) {
  // DejaVu Sans draws the double-struck letters; Wine finds it among the system's fonts.
  const auto font = Open("DejaVu Sans", -20);
  if (font->FamilyName() != "DejaVu Sans") GTEST_SKIP() << "no DejaVu Sans: " << font->FamilyName();
  const GlyphImage missing = *font->Glyph(U'\U0010FFFD', 0);  // private use: .notdef
  const GlyphImage a = *font->Glyph(U'\U0001D538', 0);  // MATHEMATICAL DOUBLE-STRUCK A
  const GlyphImage b = *font->Glyph(U'\U0001D539', 0);  // ... B
  ASSERT_FALSE(a.spans.empty());
  EXPECT_FALSE(SameInk(a, missing));
  EXPECT_FALSE(SameInk(a, b));
  EXPECT_GT(font->Advance(U'\U0001D538'), 0);
  // A lone surrogate names no character.
  EXPECT_TRUE(SameInk(*font->Glyph(U'\xD800', 0), missing));
}

}  // namespace
}  // namespace pv
