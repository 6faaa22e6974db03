// Font objects are live views of the control's fonts.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "automation/automation_fixture.h"

namespace pv {
namespace {

using testing::DrawObject;

// A property of an object by name, as a host reaches `LabelFont.Size`.
TVariant GetOf(IAutoObject& object, std::string_view name) {
  // The dispid is looked up by name and then read with a property get. A failure in either step is
  // recorded, and the test goes on with whatever result holds.
  DispId id = 0;
  EXPECT_EQ(object.GetIDOfName(name, id), kS_OK) << name;
  TVariant result;
  EXPECT_EQ(object.Invoke(id, InvokeKind::PropertyGet, {}, result), kS_OK) << name;
  return result;
}
// The value is passed as the single argument of the put. The error description is appended to any
// failure message so that a refused put explains itself.
void PutOf(IAutoObject& object, std::string_view name, TVariant value) {
  DispId id = 0;
  EXPECT_EQ(object.GetIDOfName(name, id), kS_OK) << name;
  TVariant result;
  TErrorInfo error;
  EXPECT_EQ(object.Invoke(id, InvokeKind::PropertyPut, {{value}}, result, &error), kS_OK)
      << name << ": " << error.Description;
}

// A fresh label font reports Arial, size 8 and not bold, while the title font starts bold.
TEST(AutomationFonts, AChangeThroughTheObjectChangesTheControlsFont) {
  DrawObject d;
  const TVariant label = d.Get("LabelFont");
  ASSERT_EQ(label.Type(), VarType::Object);
  IAutoObject& font = *label.Object();
  EXPECT_EQ(font.TypeName(), "Font");
  EXPECT_EQ(GetOf(font, "Name").String(), "Arial");
  // The lower-case "size" resolves, so name lookup on the font ignores case.
  EXPECT_EQ(GetOf(font, "size").Double(), 8.0);
  EXPECT_FALSE(GetOf(font, "Bold").Bool());
  EXPECT_TRUE(GetOf(*d.Get("TitleFont").Object(), "Bold").Bool());

  PutOf(font, "Size", 12);
  PutOf(font, "Bold", true);
  // -1 is accepted as true for Italic, just as the boolean true is for the other styles.
  PutOf(font, "Italic", -1);
  PutOf(font, "Underline", true);
  PutOf(font, "Strikethrough", true);
  PutOf(font, "Name", "DejaVu Sans");
  const TFont& control = d.draw.Control().LabelFont();
  EXPECT_EQ(control.Size(), 12);
  // Size 12 at 96 pixels per inch is 12 × 96 / 72 = 16 pixels, stored as the negative height -16.
  EXPECT_EQ(control.Height, -16);
  EXPECT_EQ(control.Style, fsBold | fsItalic | fsUnderline | fsStrikeOut);
  EXPECT_EQ(control.Name, "DejaVu Sans");
  PutOf(font, "Italic", false);
  EXPECT_EQ(control.Style, fsBold | fsUnderline | fsStrikeOut);
  // Another object for the same role sees the change.
  EXPECT_EQ(GetOf(*d.Get("LabelFont").Object(), "Size").Double(), 12.0);
  // And the object sees changes made elsewhere.
  d.draw.Control().LabelFont().SetSize(20);
  EXPECT_EQ(GetOf(font, "Size").Double(), 20.0);
}

TEST(AutomationFonts, EachRoleHasItsOwnFont) {
  DrawObject d;
  const std::pair<std::string_view, TFont& (TpvGraphControl::*)()> roles[] = {
      {"LabelFont", &TpvGraphControl::LabelFont},
      {"LegendFont", &TpvGraphControl::LegendFont},
      {"TitleFont", &TpvGraphControl::TitleFont},
      {"AxisTextFont", &TpvGraphControl::AxisTextFont},
      {"TextFont", &TpvGraphControl::TextFont},
      {"LineGraphTextFont", &TpvGraphControl::LineGraphTextFont},
      {"StackedTextFont", &TpvGraphControl::StackedTextFont},
  };
  // Sizes 9 to 15 are distinct for each role, so two roles sharing one font would show up as the
  // wrong size.
  int size = 9;
  for (const auto& [member, role] : roles) {
    PutOf(*d.Get(member).Object(), "Size", size);
    EXPECT_EQ((d.draw.Control().*role)().Size(), size) << member;
    ++size;
  }
}

TEST(AutomationFonts, PuttingAFontCopiesItsAttributesAndKeepsTheColour) {
  DrawObject d;
  d.Put("TitleColor", TOleColor{0x0000FF});
  const TVariant legend = d.Get("LegendFont");
  PutOf(*legend.Object(), "Size", 14);
  PutOf(*legend.Object(), "Italic", true);
  // Putting a font object copies its size and style into the title font. The title colour set
  // above is kept, as the checks below confirm.
  d.Put("TitleFont", legend);
  const TFont& title = d.draw.Control().TitleFont();
  EXPECT_EQ(title.Size(), 14);
  EXPECT_EQ(title.Style, fsItalic);  // the title's bold went with the copy
  EXPECT_EQ(title.Color, 0x0000FF);
  // The two roles stay separate fonts.
  PutOf(*legend.Object(), "Size", 6);
  EXPECT_EQ(title.Size(), 14);
}

TEST(AutomationFonts, BadValuesAreRefusedAndObjectsOutliveTheDrawObject) {
  std::shared_ptr<IAutoObject> font;
  {
    DrawObject d;
    font = d.Get("AxisTextFont").Object();
    DispId id = 0;
    ASSERT_EQ(font->GetIDOfName("Size", id), kS_OK);
    TVariant result;
    TErrorInfo error;
    // Zero, negative, huge and NaN sizes are each refused with some failure code, while text fails
    // specifically with a type mismatch.
    for (const TVariant& bad : {TVariant(0), TVariant(-3), TVariant(1e9),
                                TVariant(std::numeric_limits<double>::quiet_NaN())}) {
      EXPECT_NE(font->Invoke(id, InvokeKind::PropertyPut, {{bad}}, result, &error), kS_OK);
    }
    EXPECT_EQ(font->Invoke(id, InvokeKind::PropertyPut, {{TVariant("big")}}, result, &error),
              kDispE_TypeMismatch);
    // The spelling "Colour" is not a member of the font object.
    EXPECT_EQ(font->GetIDOfName("Colour", id), kDispE_UnknownName);
    EXPECT_EQ(font->Invoke(99, InvokeKind::PropertyGet, {}, result), kDispE_MemberNotFound);
    PutOf(*font, "Size", 10.5);
    // 10.5 × 96 / 72 = 14, so the control stores a height of -14.
    EXPECT_EQ(d.draw.Control().AxisTextFont().Height, -14);
  }
  // The control went with the Draw object's last reference; the font object keeps what it
  // points at alive.
  PutOf(*font, "Bold", true);
  EXPECT_TRUE(GetOf(*font, "Bold").Bool());
}

}  // namespace
}  // namespace pv
