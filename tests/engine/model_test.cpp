/*
 * Checks the engine's model: the defaults of a new TDrawGraph, its seven fonts, settings kept
 * without checks, and the descriptor tables that name every setting, read-back value and font.
 * FindSetting turns a name into an index into kSettingInfo, which GetSetting and SetSetting use to
 * read and write the same fields as the typed accessors. A value of the wrong type or an index
 * past the table makes them throw EConvertError.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/drawgraph.h"
#include "platform/Exception.h"

namespace pv {
namespace {

TEST(Model, DefaultsOfANewEngine) {
  const TDrawGraph g;
  EXPECT_EQ(g.Width(), 400);
  EXPECT_EQ(g.Height(), 300);
  EXPECT_EQ(g.LegendX(), 320);
  EXPECT_EQ(g.OriginY(), 250);
  EXPECT_EQ(g.GridStyle(), TPenStyle::psDot);
  EXPECT_EQ(g.PointStyle(), dgpsNone);
  EXPECT_EQ(g.BGColor(), 0xFFFFFF);
  EXPECT_EQ(g.GraphPen(), 0);
  EXPECT_EQ(g.PieDia(), 200);
  EXPECT_TRUE(g.ShowLegend());
  EXPECT_TRUE(g.TextTransparent());
  EXPECT_FALSE(g.Transparent());
  EXPECT_EQ(g.TrendLineWidth(), 1);
  EXPECT_EQ(g.StackedTextAlign(), dgstCentreH);
  EXPECT_EQ(g.DateTimeFormat(), dtDateTime);
  EXPECT_EQ(g.LegendAlign(), dgtaTopLeft);
  EXPECT_EQ(g.RNDColor(), 0);
  EXPECT_EQ(g.Title(), "");
  EXPECT_EQ(g.XLinePXValue(), 1.0);
  EXPECT_EQ(g.YLinePXValue(), 1.0);
  // Each read-back value starts as zero of its declared type: 0.0 for doubles, an int32 0 for the
  // rest.
  for (std::size_t i = 0; i < std::size(kReadbackInfo); ++i) {
    EXPECT_EQ(g.GetReadback(i), SettingValue(kReadbackInfo[i].type == SettingType::stDouble
                                                 ? SettingValue(0.0)
                                                 : SettingValue(std::int32_t{0})))
        << kReadbackInfo[i].name;
  }
  // The bitmap stays empty until a graph is drawn.
  EXPECT_TRUE(g.Bitmap().Empty());
}

TEST(Model, SevenFontsArialEightPointBlackOnlyTheTitleBold) {
  const TDrawGraph g;
  std::set<const TFont*> distinct;
  for (std::size_t i = 0; i < std::size(kFontNames); ++i) {
    // FontAt returns a pointer, so seven distinct addresses show seven separate font objects.
    const TFont& f = *g.FontAt(i);
    distinct.insert(&f);
    EXPECT_EQ(f.Name, "Arial") << kFontNames[i];
    EXPECT_EQ(f.Size(), 8) << kFontNames[i];
    // Height -11 goes with the 8-point size.
    EXPECT_EQ(f.Height, -11) << kFontNames[i];
    EXPECT_EQ(f.Color, clBlack) << kFontNames[i];
    EXPECT_EQ(f.Bold(), kFontNames[i] == "TitleFont") << kFontNames[i];
    // Bold is the only style any font carries, and only the title font has it.
    EXPECT_EQ(f.Style & ~fsBold, 0) << kFontNames[i];
  }
  EXPECT_EQ(distinct.size(), 7u);
}

TEST(Model, FontsAreLiveObjects) {
  TDrawGraph g;
  // The font is shared, so a change made through this handle is the engine's own.
  std::shared_ptr<TFont> label = g.LabelFont();
  label->Color = 0x0000FF;
  EXPECT_EQ(g.LabelFont()->Color, 0x0000FF);
  TFont big;
  big.SetSize(20);
  g.SetLabelFont(big);
  EXPECT_EQ(label->Size(), 20) << "the setter changes the same object";
  // FindFont matches the name without regard to case and gives an index for FontAt.
  EXPECT_EQ(g.FontAt(*FindFont("labelfont")), label);
}

TEST(Model, SettingsKeepWhateverIsWritten) {
  TDrawGraph g;
  g.SetDecimals(-7);
  g.SetPointStyle(static_cast<TPointStyle>(42));  // hosts pass numbers through unchecked
  g.SetStartAngle(-30.5f);
  g.SetPrefix("€");
  EXPECT_EQ(g.Decimals(), -7);
  EXPECT_EQ(static_cast<int>(g.PointStyle()), 42);
  EXPECT_EQ(g.StartAngle(), -30.5f);
  EXPECT_EQ(g.Prefix(), "€");
}

TEST(Model, DescriptorTableNamesEveryPropertyOnce) {
  std::set<std::string> names;
  for (const SettingInfo& s : kSettingInfo) names.insert(std::string(s.name));
  for (const SettingInfo& s : kReadbackInfo) names.insert(std::string(s.name));
  for (std::string_view f : kFontNames) names.insert(std::string(f));
  // The three tables and the seven font names hold no name twice.
  EXPECT_EQ(names.size(), std::size(kSettingInfo) + std::size(kReadbackInfo) + 7);
  EXPECT_EQ(names.count("RNDColor"), 0u) << "RNDColor has a setter of its own";

  const struct {
    const char* name;
    SettingType type;
  } samples[] = {{"Width", SettingType::stWord},        {"BGColor", SettingType::stTColor},
                 {"Decimals", SettingType::stInteger},  {"YTop", SettingType::stDouble},
                 {"StartAngle", SettingType::stSingle}, {"Title", SettingType::stString},
                 {"GridStyle", SettingType::stTPenStyle},
                 {"LegendAlign", SettingType::stTTextAlign},
                 {"DateFormatString", SettingType::stString}};
  for (const auto& s : samples) {
    const auto index = FindSetting(s.name);
    ASSERT_TRUE(index.has_value()) << s.name;
    EXPECT_EQ(kSettingInfo[*index].type, s.type) << s.name;
  }
  // Setting names are found without regard to case.
  EXPECT_EQ(FindSetting("bgcolor"), FindSetting("BGColor"));
  EXPECT_FALSE(FindSetting("NoSuchThing").has_value());
}

TEST(Model, GenericAccessReadsAndWritesTheSameFields) {
  TDrawGraph g;
  const std::size_t width = *FindSetting("Width");
  const std::size_t colour = *FindSetting("GridColor");
  const std::size_t title = *FindSetting("Title");
  const std::size_t align = *FindSetting("TitleTextAlign");
  EXPECT_EQ(g.GetSetting(width), SettingValue(std::uint16_t{400}));
  g.SetSetting(width, std::uint16_t{640});
  g.SetSetting(colour, std::int32_t{0x00FF00});
  g.SetSetting(title, std::string("Generic"));
  g.SetSetting(align, dgtaBottomRight);
  EXPECT_EQ(g.Width(), 640);
  EXPECT_EQ(g.GridColor(), 0x00FF00);
  EXPECT_EQ(g.Title(), "Generic");
  EXPECT_EQ(g.TitleTextAlign(), dgtaBottomRight);
  EXPECT_EQ(g.GetSetting(title), SettingValue(std::string("Generic")));

  // A value of the wrong type throws and leaves the field as it was.
  try {
    g.SetSetting(width, std::string("wide"));
    FAIL() << "a text is not a Word";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "The setting Width takes a value of type Word.");
  }
  EXPECT_EQ(g.Width(), 640);
  // An index one past the table throws too.
  EXPECT_THROW(g.GetSetting(std::size(kSettingInfo)), EConvertError);

  // Every setting survives a round trip through the generic accessors.
  TDrawGraph other;
  // Copying each setting from g, with its changed values, into a fresh engine must give equal
  // values back.
  for (std::size_t i = 0; i < std::size(kSettingInfo); ++i) {
    other.SetSetting(i, g.GetSetting(i));
    EXPECT_EQ(other.GetSetting(i), g.GetSetting(i)) << kSettingInfo[i].name;
  }
}

}  // namespace
}  // namespace pv
