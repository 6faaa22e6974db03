// The conversions between the interface's types and the control's, member by member.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "automation/automation_fixture.h"

namespace pv {
namespace {

using testing::DrawObject;

// A 16-bit member keeps only the low 16 bits and reads them back unsigned: -1 becomes 65535, and
// 70000 becomes 70000 - 65536 = 4464.
TEST(AutomationConversions, SixteenBitSettingsKeepTheLowBits) {
  struct Case {
    std::string_view member;
    std::int32_t put;
    std::int32_t read;
  };
  // For JpegQuality, 65636 - 65536 = 100 and 65586 - 65536 = 50 fall within the cap, so only
  // 70000, which becomes 4464, shows the cap at work.
  const Case cases[] = {
      {"OriginX", -1, 65535},
      {"MaxX", 70000, 4464},
      {"CenterX", 65536, 0},
      {"LegendY", 123, 123},
      {"YAxisNegative", -2, 65534},
      {"PointSize", 65535, 65535},
      // JpegQuality keeps its low 16 bits too, and then the control caps it at 100.
      {"JpegQuality", 70000, 100},
      {"JpegQuality", 65636, 100},
      {"JpegQuality", 65586, 50},
      // Plain 32-bit settings are unchanged.
      {"Decimals", 70000, 70000},
      {"BarWidth", -1, -1},
      {"Width", 70000, 70000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.member) + " = " + std::to_string(c.put));
    // A fresh object for each case, so no earlier put can mask the value read back.
    DrawObject d;
    d.Put(c.member, c.put);
    const TVariant got = d.Get(c.member);
    EXPECT_EQ(got.Type(), VarType::I4);
    EXPECT_EQ(got.I4(), c.read);
  }
}

// Only 0, 1 and 2 name a style (solid, dot, dash); any other number, such as 7 or -1, stores solid
// and reads back as 0.
TEST(AutomationConversions, PenStylesMapBothWays) {
  struct Case {
    std::int32_t put;
    TPenStyle stored;
    std::int32_t read;
  };
  const Case cases[] = {
      {0, TPenStyle::psSolid, 0}, {1, TPenStyle::psDot, 1},    {2, TPenStyle::psDash, 2},
      {7, TPenStyle::psSolid, 0}, {-1, TPenStyle::psSolid, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.put);
    DrawObject d;
    d.Put("GridStyle", c.put);
    EXPECT_EQ(d.draw.Control().GridStyle(), c.stored);
    EXPECT_EQ(d.Get("GridStyle").I4(), c.read);
  }
  // Stored styles that the interface has no name for read as gsSolid.
  DrawObject d;
  // This sets the control directly, to reach a stored style that no put through the interface can
  // produce.
  d.draw.Control().SetGridStyle(TPenStyle::psDashDot);
  EXPECT_EQ(d.Get("GridStyle").I4(), 0);
}

// Values 0 to 8 are stored, while 9 and -1 leave the value already there, 4, in place.
TEST(AutomationConversions, AlignPropertiesIgnoreValuesOutsideZeroToEight) {
  for (std::string_view member : {"TitleTextAlign", "LineGraphTextAlign", "LegendAlign"}) {
    SCOPED_TRACE(member);
    DrawObject d;
    d.Put(member, 4);
    d.Put(member, 9);  // ignored, and the call still succeeds
    EXPECT_EQ(d.Get(member).I4(), 4);
    d.Put(member, -1);
    EXPECT_EQ(d.Get(member).I4(), 4);
    d.Put(member, 8);
    EXPECT_EQ(d.Get(member).I4(), 8);
    d.Put(member, 0);
    EXPECT_EQ(d.Get(member).I4(), 0);
  }
}

TEST(AutomationConversions, DateTimeFormatPutAndGet) {
  struct Case {
    std::int32_t before, put, read;
  };
  // Each case first puts a valid value, so {2, 5, 0} shows that an out-of-range put resets the
  // value to 0 rather than being ignored.
  const Case cases[] = {{2, 5, 0}, {1, -1, 0}, {0, 1, 1}, {1, 2, 2}, {2, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.put);
    DrawObject d;
    d.Put("DateTimeFormat", c.before);
    d.Put("DateTimeFormat", c.put);
    EXPECT_EQ(d.Get("DateTimeFormat").I4(), c.read);
  }
  // A stored value outside the enumeration reads as vgdtDateTime.
  DrawObject d;
  // The cast goes past the put's checks to store 7, which the interface cannot write.
  d.draw.Control().SetDateTimeFormat(static_cast<TDateTimeFormat>(7));
  EXPECT_EQ(d.Get("DateTimeFormat").I4(), 0);
}

// Nothing is range-checked here: a GraphType of 99 reads back as 99.
TEST(AutomationConversions, EnumerationsPassThroughUnchecked) {
  struct Case {
    std::string_view member;
    std::int32_t value;
  };
  for (const Case& c : {Case{"GraphType", 99}, Case{"PointStyle", 42}, Case{"StackedTextAlign", -3},
                        Case{"HelpType", 7}, Case{"PointStyle", 8}}) {
    SCOPED_TRACE(c.member);
    DrawObject d;
    d.Put(c.member, c.value);
    EXPECT_EQ(d.Get(c.member).I4(), c.value);
  }
}

TEST(AutomationConversions, BooleansAreAnyNonZero) {
  DrawObject d;
  // ShowGrid is cleared before each put, so a true result comes from that put alone; a fraction
  // such as 0.5 and the texts "True" and "7" all count as non-zero.
  for (const TVariant& v : {TVariant(5), TVariant(-1), TVariant(true), TVariant(0.5),
                            TVariant("True"), TVariant("7")}) {
    d.Put("ShowGrid", false);
    d.Put("ShowGrid", v);
    EXPECT_TRUE(d.draw.Control().ShowGrid()) << VariantToString(v);
  }
  d.Put("ShowGrid", 0);
  EXPECT_FALSE(d.draw.Control().ShowGrid());
  d.Put("ShowGrid", true);
  const TVariant got = d.Get("ShowGrid");
  EXPECT_EQ(got.Type(), VarType::Bool);
  // VARIANT_BOOL true is -1 wherever a number is wanted.
  EXPECT_EQ(ChangeType(got, VarType::I4).I4(), -1);
}

// Colours keep all 32 bits: 2147483653.0 is 0x80000005, above INT32_MAX, and is kept as that bit
// pattern, so it reads back as a negative int32.
TEST(AutomationConversions, ColoursPassAllThirtyTwoBits) {
  DrawObject d;
  d.Put("BGColor", TOleColor{0x123456});
  EXPECT_EQ(d.draw.Control().BGColor(), 0x123456);
  const TVariant got = d.Get("BGColor");
  EXPECT_EQ(got.Type(), VarType::Color);
  EXPECT_EQ(got.Color().Value, 0x123456);
  // A system colour, as a host writes it: above the signed range.
  d.Put("GridColor", 2147483653.0);
  EXPECT_EQ(d.Get("GridColor").Color().Value, static_cast<std::int32_t>(0x80000005u));
  d.Put("GridColor", -1);
  EXPECT_EQ(d.Get("GridColor").Color().Value, -1);
}

// Each colour member maps to the Color field of one font on the control; the font is changed
// directly afterwards, so the Get must read the font's current colour rather than the value last
// put.
TEST(AutomationConversions, FontColoursAreTheRolesFontColours) {
  DrawObject d;
  const std::pair<std::string_view, TFont& (TpvGraphControl::*)()> roles[] = {
      {"LabelColor", &TpvGraphControl::LabelFont},
      {"LegendColor", &TpvGraphControl::LegendFont},
      {"TitleColor", &TpvGraphControl::TitleFont},
      {"AxisTextColor", &TpvGraphControl::AxisTextFont},
      {"TextColor", &TpvGraphControl::TextFont},
      {"LineGraphTextColor", &TpvGraphControl::LineGraphTextFont},
      {"StackedTextColor", &TpvGraphControl::StackedTextFont},
  };
  std::int32_t colour = 0x010203;
  for (const auto& [member, font] : roles) {
    SCOPED_TRACE(member);
    d.Put(member, TOleColor{colour});
    EXPECT_EQ((d.draw.Control().*font)().Color, colour);
    (d.draw.Control().*font)().Color = colour + 1;
    EXPECT_EQ(d.Get(member).Color().Value, colour + 1);
    // Stepping by 0x10 gives each role its own colour, so a member wired to the wrong font would
    // be caught.
    colour += 0x10;
  }
}

TEST(AutomationConversions, ReadValueIsNarrowedToFloat) {
  DrawObject d;
  d.Call("AddData", {"a", 0.1, TOleColor{0}});
  const TVariant v = d.Call("ReadValue", {0});
  ASSERT_EQ(v.Type(), VarType::R4);
  // The double 0.1 comes back as R4, so it equals 0.1f rather than 0.1.
  EXPECT_EQ(v.R4(), 0.1f);
  EXPECT_EQ(d.Call("ReadName", {0}).String(), "a");
  EXPECT_EQ(d.Call("DataCount").I4(), 1);
}

TEST(AutomationConversions, ArgumentsConvertAsAutomationDoes) {
  DrawObject d;
  // Texts that hold numbers are numbers; numbers round half to even.
  d.Put("OriginX", "42");
  EXPECT_EQ(d.Get("OriginX").I4(), 42);
  d.Put("Decimals", 2.5);
  EXPECT_EQ(d.Get("Decimals").I4(), 2);
  d.Put("Decimals", 3.5);
  EXPECT_EQ(d.Get("Decimals").I4(), 4);
  d.Put("Decimals", "&HFF");
  EXPECT_EQ(d.Get("Decimals").I4(), 255);
  // Numbers become texts where a text is wanted.
  d.Put("Title", 1.5);
  EXPECT_EQ(d.Get("Title").String(), "1.5");
  // Cursor reads back as a 16-bit I2 and StartAngle as R4, whatever type was put.
  d.Put("Cursor", 3);
  EXPECT_EQ(d.Get("Cursor").Type(), VarType::I2);
  EXPECT_EQ(d.Get("Cursor").I2(), 3);
  d.Put("StartAngle", 90);
  EXPECT_EQ(d.Get("StartAngle").R4(), 90.0f);
  // The float 0.1f reaches the double member widened, so the read equals double(0.1f), not 0.1.
  d.Put("YTop", 0.1f);
  EXPECT_EQ(d.Get("YTop").Double(), static_cast<double>(0.1f));
}

TEST(AutomationConversions, BinDataSendsOneToFourAndBmpOtherwise) {
  DrawObject d;
  d.DrawPie();
  struct Case {
    std::int32_t type;
    std::string_view magic;
  };
  // Types 1 to 4 each pick their own format, told apart by leading bytes; 0 and any other number,
  // such as 7 or -1, give a BMP.
  const Case cases[] = {{0, "BM"},       {7, "BM"},      {-1, "BM"},         {1, "GIF8"},
                        {2, "\xFF\xD8"}, {3, "\x89PNG"}, {4, "\x0A\x05\x01"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const TVariant v = d.Get("BinData", {c.type});
    ASSERT_EQ(v.Type(), VarType::Bytes);
    // The returned byte array is indexed from 1, not 0.
    EXPECT_EQ(v.Bytes().LowerBound, 1);
    const auto bytes = v.Bytes().Bytes();
    ASSERT_GE(bytes.size(), c.magic.size());
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(bytes.data()), c.magic.size()),
              c.magic);
  }
  // PictureData is the BMP without its 14-byte file header.
  const TVariant bmp = d.Get("BinData", {0});
  const TVariant dib = d.Get("PictureData");
  EXPECT_EQ(dib.Bytes().LowerBound, 1);
  // PictureData is the BMP from offset 14 onwards, so its size plus 14 must equal the BMP's size.
  ASSERT_EQ(dib.Bytes().Size() + 14, bmp.Bytes().Size());
  EXPECT_TRUE(std::equal(dib.Bytes().Bytes().begin(), dib.Bytes().Bytes().end(),
                         bmp.Bytes().Bytes().begin() + 14));
}

}  // namespace
}  // namespace pv
