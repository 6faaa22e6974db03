/*
 * Tests the conversion between colour texts and TColor values, and the automatic colour sequence.
 * SetColour reads the text red pair first and keeps the old colour when the text is not
 * hexadecimal, and GetColour writes the same order back in upper case. RandomColourTable and
 * NextRandomColour supply the colours TDrawGraph uses when AddData is given "R" or "r", stored as
 * their lower-case table text.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/drawgraph.h"

namespace pv {
namespace {

struct ColourCase {
  const char* text;
  TColor old_colour;
  TColor expected;
};

TEST(ColourText, SetColourReadsSixDigitsRedFirstAndFallsBackWhenUnreadable) {
  // Expected values keep red in the low byte: "0080FF" is red 00, green 80, blue FF, so 0xFF8000.
  // Short texts fill from the red end, and an empty text still gives black instead of the old
  // colour.
  const ColourCase cases[] = {
      {"#FF0000", 0x123456, 0x0000FF},
      {"$ff0000", 0x123456, 0x0000FF},
      {"ff0000", 0x123456, 0x0000FF},
      {"FFOOOO", 0x123456, 0x0000FF},   // letter O read as digit 0
      {"0080FF", 0x123456, 0xFF8000},
      {"", 0x123456, 0},                // "$00": black
      {"0", 0x123456, 0},
      {"FF", 0x123456, 0x0000FF},       // "$00FF"
      {"12345", 0x123456, 0x053412},    // "$00" + "5" + "34" + "12"
      {"#0o0", 0x123456, 0},            // RR "00", GG "0", BB ""
      {"#ABC", 0x123456, 0x000CAB},
      {"1234567", 0x123456, 0x563412},  // characters after the sixth are ignored
      {"#", 0x123456, 0x123456},        // only "#": stays, not hexadecimal
      {"$", 0x123456, 0x123456},
      {"-1", 0x123456, 0x123456},
      {"red", 0x123456, 0x123456},
      {"##FF00", 0x123456, 0x123456},   // only one leading "#" is dropped
      {"FF 000", 0x123456, 0x123456},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SetColour(c.text, c.old_colour), c.expected) << '"' << c.text << '"';
  }
}

TEST(ColourText, GetColourWritesUpperCaseRedFirstAndIgnoresTheTopByte) {
  EXPECT_EQ(GetColour(0x00336699), "996633");
  // The top byte is dropped, leaving red 08 as the first pair.
  EXPECT_EQ(GetColour(static_cast<TColor>(0xFF000008u)), "080000");
  EXPECT_EQ(GetColour(0x00FF8000), "0080FF");
  EXPECT_EQ(SetColour(GetColour(0x00FF8000), 0), 0x00FF8000);
  EXPECT_EQ(GetColour(0xABCDEF), "EFCDAB");
}

TEST(ColourText, NormaliseDropsOneMarkAndTurnsLetterOIntoZero) {
  EXPECT_EQ(NormaliseColourText("#fo0O00"), "f00000");
  EXPECT_EQ(NormaliseColourText("$12"), "12");
  EXPECT_EQ(NormaliseColourText("#"), "#");
  // Only one leading mark goes, which is why "##FF00" above is unreadable.
  EXPECT_EQ(NormaliseColourText("##1"), "#1");
  EXPECT_EQ(NormaliseColourText("x#1"), "x#1");
}

TEST(RandomColours, TableIsLowerCaseAndReadable) {
  EXPECT_EQ(RandomColourTable[0], "990033");
  EXPECT_EQ(RandomColourTable[47], "6633cc");
  EXPECT_EQ(RandomColourTable[210], "cccccc");
  for (std::string_view t : RandomColourTable) {
    EXPECT_EQ(t.size(), 6u);
    EXPECT_EQ(GetColour(SetColour(t, -1)), UpperCaseText(t));
  }
}

TEST(RandomColours, SequenceStartsAtZeroAndVisitsEveryIndexBelow210Once) {
  std::int32_t index = 0;
  std::vector<std::int32_t> seen;
  for (int i = 0; i < 210; ++i) {
    seen.push_back(index);
    NextRandomColour(index);
  }
  const std::vector<std::int32_t> start(seen.begin(), seen.begin() + 11);
  // The expected start steps by 48 and wraps 211 lower, so 192 + 48 = 240 becomes 29 and 173 + 48
  // = 221 becomes 10.
  EXPECT_EQ(start, (std::vector<std::int32_t>{0, 48, 96, 144, 192, 29, 77, 125, 173, 10, 58}));
  EXPECT_EQ(index, 0) << "the cycle has length 210";
  const std::set<std::int32_t> distinct(seen.begin(), seen.end());
  EXPECT_EQ(distinct.size(), 210u);
  EXPECT_EQ(*distinct.rbegin(), 209);

  // 162 plus 48 would be 210, outside the cycle, yet it lands on 47, the same place 210 itself
  // steps to.
  index = 162;
  NextRandomColour(index);
  EXPECT_EQ(index, 47);
  index = 210;
  NextRandomColour(index);
  EXPECT_EQ(index, 47);
}

TEST(RandomColours, RNDColorTakesOnly0To210) {
  TDrawGraph g;
  g.SetRNDColor(5);
  for (std::int32_t bad : {211, -1, 1000}) {
    g.SetRNDColor(bad);
    EXPECT_EQ(g.RNDColor(), 5) << bad;
  }
  // 210 is accepted and names the table's last entry, which the cycle never reaches; "R" uses it,
  // then lower-case "r" takes entry 47.
  g.SetRNDColor(210);
  EXPECT_EQ(g.RNDColor(), 210);
  g.AddData("a", 1, "R");
  g.AddData("b", 1, "r");
  EXPECT_EQ(g.ReadColor(0), "cccccc");
  EXPECT_EQ(g.ReadColor(1), "6633cc");
}

TEST(RandomColours, AddDataWithRTakesTheNextAutomaticColourUnchanged) {
  TDrawGraph g;
  // Each "R" uses the current index before advancing, so three adds use 0, 48 and 96 and leave
  // 144.
  for (int i = 0; i < 3; ++i) g.AddData("x", 1, "R");
  EXPECT_EQ(g.ReadColor(0), "990033");
  EXPECT_EQ(g.ReadColor(1), "6600cc");
  EXPECT_EQ(g.ReadColor(2), "009999");
  EXPECT_EQ(g.RNDColor(), 144);
  g.ClearData();
  g.AddData("y", 1, "R");
  EXPECT_EQ(g.ReadColor(0), RandomColourTable[144]) << "ClearData keeps the sequence going";
  g.AddStackedData("G", "n", 1, "R");
  EXPECT_EQ(g.StackedColours()[0], "000000") << "no automatic colour for stacked data";
}

TEST(RandomColours, AddDataStoresColourTextsUpperCaseOrBlack) {
  TDrawGraph g;
  // "#ABC" parses to 0x000CAB and is written back as "AB0C00"; "red" and "RR" are unreadable and
  // store black, since only a single R asks for an automatic colour.
  g.AddData("a", 1, "#ABC");
  g.AddData("b", 1, "red");
  g.AddData("c", 1, "#ff8000");
  g.AddData("d", 1, "RR");
  EXPECT_EQ(g.ReadColor(0), "AB0C00");
  EXPECT_EQ(g.ReadColor(1), "000000");
  EXPECT_EQ(g.ReadColor(2), "FF8000");
  EXPECT_EQ(g.ReadColor(3), "000000");
}

}  // namespace
}  // namespace pv
