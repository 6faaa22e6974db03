#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/drawgraph.h"
#include "platform/FormatSettings.h"

namespace pv {
namespace {

class Data : public ::testing::Test {
 protected:
  ScopedFormatSettings pin_{".", ","};
  TDrawGraph g;
};

struct FlatPoint {
  double x, y;
  std::string name, colour;
  friend bool operator==(const FlatPoint&, const FlatPoint&) = default;
};

std::vector<FlatPoint> Flatten(const TPointList& p) {
  std::vector<FlatPoint> out;
  for (int i = 0; i < p.Count(); ++i) out.push_back({p.X(i), p.Y(i), p.Name(i), p.Colour(i)});
  return out;
}

// The insertion algorithm as written for one flat list, step by step, to check the grouped
// storage against.
class ReferencePoints {
 public:
  void Add(double x, double y, const std::string& colour, const std::string& name) {
    const std::string u = UpperCaseText(colour);
    const FlatPoint p{x, y, name, u};
    if (u == previous_colour_) {
      ++previous_index_;
      list_.insert(list_.begin() + previous_index_, p);
    } else if (list_.empty()) {
      list_.push_back(p);
      previous_index_ = static_cast<int>(list_.size()) - 1;
    } else {
      bool seen = false, inserted = false;
      for (std::size_t i = 0; i < list_.size(); ++i) {
        if (list_[i].colour != u && seen) {
          list_.insert(list_.begin() + static_cast<std::ptrdiff_t>(i), p);
          previous_index_ = static_cast<int>(i);
          inserted = true;
          break;
        }
        if (list_[i].colour == u) seen = true;
      }
      if (!inserted) {
        list_.push_back(p);
        previous_index_ = static_cast<int>(list_.size()) - 1;
      }
    }
    previous_colour_ = u;
  }
  void Clear() {
    list_.clear();
    previous_colour_.clear();
    previous_index_ = -1;
  }
  const std::vector<FlatPoint>& List() const { return list_; }

 private:
  std::vector<FlatPoint> list_;
  std::string previous_colour_;
  int previous_index_ = -1;
};

TEST_F(Data, PointsStandGroupedByColourInOrderOfFirstUse) {
  g.AddPoint(1, 10, "A", "s1");
  g.AddPoint(2, 20, "B", "s2");
  g.AddPoint(3, 30, "A", "s1");
  g.AddPoint(4, 40, "B", "s2");
  g.AddPoint(5, 50, "a", "lower");
  const std::vector<FlatPoint> expected = {{1, 10, "s1", "A"},
                                           {3, 30, "s1", "A"},
                                           {5, 50, "lower", "A"},
                                           {2, 20, "s2", "B"},
                                           {4, 40, "s2", "B"}};
  EXPECT_EQ(Flatten(g.LinePoints()), expected);
  ASSERT_EQ(g.LinePoints().Groups().size(), 2u);
  EXPECT_EQ(g.LinePoints().Groups()[1].Points.size(), 2u);
}

TEST_F(Data, PointColoursAreUpperCasedOnly) {
  g.AddPoint(1, 1, "#ff0000", "");
  g.AddPoint(2, 2, "FF0000", "");
  EXPECT_EQ(g.LinePoints().Colour(0), "#FF0000");
  EXPECT_EQ(g.LinePoints().Colour(1), "FF0000") << "a differently written colour is a new series";
  EXPECT_EQ(g.LinePoints().Groups().size(), 2u);
  // Mixed case joins the upper-case series; bytes outside ASCII letters stay as they are.
  g.AddPoint(3, 3, "Ff0000", "");
  g.AddPoint(4, 4, "\xC3\xA9t\xC3\xA9", "");
  g.AddPoint(5, 5, "\xC3\x89T\xC3\x89", "");
  EXPECT_EQ(g.LinePoints().Colour(2), "FF0000");
  EXPECT_EQ(g.LinePoints().Groups().size(), 4u);
  EXPECT_EQ(g.LinePoints().Groups()[2].Colour, "\xC3\xA9T\xC3\xA9");
  EXPECT_EQ(g.LinePoints().Groups()[3].Colour, "\xC3\x89T\xC3\x89");
}

// Colour texts and names that differ in one byte only, at the front, in the middle or at the end,
// for every length around the ones compared as whole words (colours up to 7 bytes, names of 4 to
// 16): a comparison that looks at too few bytes, or reads past the text, shows here.
std::vector<std::string> NearTwins(std::size_t max_length) {
  std::vector<std::string> out;
  for (std::size_t n = 0; n <= max_length; ++n) {
    const std::string base(n, 'C');
    out.push_back(base);
    for (const std::size_t at : {std::size_t{0}, n / 2, n - 1}) {
      if (n == 0) break;
      std::string twin = base;
      twin[at] = 'D';
      out.push_back(twin);
    }
  }
  return out;
}

TEST_F(Data, PointOrderMatchesTheFlatListAlgorithm) {
  const std::vector<std::string> twinColours = NearTwins(9);
  const std::vector<std::string> twinNames = NearTwins(18);
  std::mt19937 rng(12345);
  for (int round = 0; round < 600; ++round) {
    TDrawGraph engine;
    ReferencePoints ref;
    // Up to 24 colours, so that both ways of finding a series (scan and hash) are used.
    const int colours = 1 + static_cast<int>(rng() % 24);
    const int n = static_cast<int>(rng() % 80);
    // Half the rounds add their series in turn, a point each, as a host filling several series
    // from one table does; the others pick colours at random.
    const bool inTurn = round % 2 == 1;
    const bool twins = round % 4 >= 2;
    for (int i = 0; i < n; ++i) {
      if (rng() % 23 == 0) {  // ClearData mid-way starts both afresh
        engine.ClearData();
        ref.Clear();
      }
      const auto pick = inTurn && rng() % 8 != 0
                            ? static_cast<unsigned>(i % colours)
                            : static_cast<unsigned>(rng() % static_cast<unsigned>(colours));
      static const char* kFirst[] = {"", "a", "A", "b", "#c"};
      std::string colour =
          pick < 5 ? kFirst[pick] : std::string("c").append(std::to_string(pick));
      std::string name =
          std::string("n").append(std::to_string(rng() % 3));  // names repeat and change
      if (twins) {
        colour = twinColours[pick % twinColours.size()];
        name = twinNames[rng() % 3 == 0 ? rng() % twinNames.size() : pick % twinNames.size()];
      }
      engine.AddPoint(i, -i, colour, name);
      ref.Add(i, -i, colour, name);
      if (rng() % 3 == 0) {  // read between adds so the flat index is rebuilt at odd moments
        ASSERT_EQ(Flatten(engine.LinePoints()), ref.List()) << "round " << round << " add " << i;
      }
    }
    ASSERT_EQ(Flatten(engine.LinePoints()), ref.List()) << "round " << round;
  }
}

// A series' points sit in blocks of 16, 32, 64, ... points: reading by index and in order gives
// every point back across each block boundary, for stores ending on, before and after one.
TEST_F(Data, PointStoresReadBackAcrossTheirBlocks) {
  std::vector<std::size_t> sizes = {0, 1, 2};
  for (std::size_t end = 16, block = 16; end < 20000; block *= 2, end += block) {
    for (const std::size_t n : {end - 1, end, end + 1}) sizes.push_back(n);
  }
  for (const std::size_t n : sizes) {
    TPointStore store;
    for (std::size_t i = 0; i < n; ++i) {
      store.push_back(TLinePoint{static_cast<double>(i), -static_cast<double>(i)});
    }
    ASSERT_EQ(store.size(), n);
    EXPECT_EQ(store.empty(), n == 0);
    std::size_t seen = 0;
    for (const TLinePoint& p : store) {
      ASSERT_EQ(p.X, static_cast<double>(seen)) << n;
      ASSERT_EQ(p.Y, -static_cast<double>(seen)) << n;
      ++seen;
    }
    EXPECT_EQ(seen, n);
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(store[i].X, static_cast<double>(i)) << n;
  }
}

// A colour given as a value (the control's way) groups exactly as its text does.
TEST_F(Data, PointColourValuesGroupAsTheirTexts) {
  TDrawGraph byText;
  std::mt19937 rng(77);
  for (int i = 0; i < 2000; ++i) {
    // A few colours, some differing in one digit only, and the top byte that is ignored.
    const auto colour = static_cast<TColor>((rng() % 6) << (4 * (rng() % 6)) | (rng() % 2) << 24);
    const std::string name = i % 7 == 0 ? "other" : "series";
    g.AddPoint(i, i * 0.5, ColourText(colour), name);
    byText.AddPoint(i, i * 0.5, GetColour(colour), name);
  }
  EXPECT_EQ(Flatten(g.LinePoints()), Flatten(byText.LinePoints()));
  EXPECT_EQ(ColourText(0x00336699).View(), "996633");
  EXPECT_EQ(ColourText(static_cast<TColor>(0xFFABCDEFu)).View(), "EFCDAB");
}

TEST_F(Data, ReadsOutsideTheListsGiveEmptyZeroOrBlack) {
  g.AddData("one", 1.5, "00FF00");
  for (std::int32_t bad : {-1, 1, 1000}) {
    EXPECT_EQ(g.ReadName(bad), "") << bad;
    EXPECT_EQ(g.ReadValue(bad), 0) << bad;
    EXPECT_EQ(g.ReadColor(bad), "000000") << bad;
  }
  EXPECT_EQ(g.ReadName(0), "one");
  EXPECT_EQ(g.ReadValue(0), 1.5);
  EXPECT_EQ(g.DataCount(), 1);
}

TEST_F(Data, NamesAreStoredAsGiven) {
  const std::string invalid_utf8 = "caf\xC3 \xFF";
  g.AddData(invalid_utf8, 1, "0");
  g.AddPoint(0, 0, "0", invalid_utf8);
  EXPECT_EQ(g.ReadName(0), invalid_utf8);
  EXPECT_EQ(g.LinePoints().Name(0), invalid_utf8);
}

TEST_F(Data, StackedDataKeepsGroupsOnceAndAbsoluteValues) {
  g.AddStackedData("G1", "x", -5, "FF0000");
  g.AddStackedData("G1", "y", 2, "#00ff00");
  g.AddStackedData("g1", "z", 1, "nope");
  EXPECT_EQ(g.StackedGroups(), (std::vector<std::string>{"G1", "g1"}));
  EXPECT_EQ(g.StackedNames(), (std::vector<std::string>{"G1=x", "G1=y", "g1=z"}));
  EXPECT_EQ(g.StackedValues(), (std::vector<double>{5, 2, 1}));
  EXPECT_EQ(g.StackedColours(), (std::vector<std::string>{"FF0000", "00FF00", "000000"}));
}

TEST_F(Data, AxisLabelsAreSortedWithoutRegardToCaseAndUnique) {
  g.AddXValue(1, "Jan");
  g.AddXValue(1, "Jan");
  g.AddXValue(1, "JAN");
  g.AddXValue(10, "Oct");
  g.AddXValue(2, "feb");
  g.AddXValue(1.0 / 3, "third");
  g.AddXValue(2, "Feb2");
  EXPECT_EQ(g.XAxisLabels().Entries(),
            (std::vector<std::string>{"0.3333333=third", "1=Jan", "10=Oct", "2=feb", "2=Feb2"}));
  EXPECT_EQ(g.XAxisLabels().Find("2"), "feb") << "the first entry with the key";
  EXPECT_EQ(g.XAxisLabels().Find("0.3333333"), "third");
  EXPECT_FALSE(g.XAxisLabels().Find("3").has_value());
  EXPECT_TRUE(g.YAxisLabels().Empty());
  g.AddYValue(1000, "High=er");
  EXPECT_EQ(g.YAxisLabels().Find("1000"), "High=er") << "a label may hold \"=\"";
  g.ClearAxisLabels();
  EXPECT_TRUE(g.XAxisLabels().Empty());
  EXPECT_TRUE(g.YAxisLabels().Empty());
}

TEST_F(Data, ExtraLinesAreSevenIntegersWithTheColourSigned) {
  g.AddExtraLine(10, 20, 300, 20, 2, TPenStyle::psDash, 255);
  g.AddExtraLine(-1, 0, 5, -7, 1, TPenStyle::psDot, static_cast<TColor>(0xFF000008u));
  EXPECT_EQ(g.ExtraLineEntries(),
            (std::vector<std::string>{"10,20,300,20,2,1,255", "-1,0,5,-7,1,2,-16777208"}));
}

TEST_F(Data, TextItemsKeepTheirFields) {
  g.AddText("free", 10, -20, 45.5f);
  g.AddLineGraphText("graph", 1.5f, 2.25f, 90);
  EXPECT_EQ(g.TextListCount(), 1);
  EXPECT_EQ(g.TextItems()[0], (TTextItem{"free", 10, -20, 45.5f}));
  EXPECT_EQ(g.LineGraphTextListCount(), 1);
  EXPECT_EQ(g.LineGraphTextItems()[0], (TTextItem{"graph", 1.5, 2.25, 90}));
}

TEST_F(Data, EntryPartsSplitAtTheLastEquals) {
  const struct {
    const char *entry, *name, *value;
  } cases[] = {{"a=b=c", "a=b", "c"}, {"abc", "", "abc"}, {"=x", "", "x"}, {"x=", "x", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(TDrawGraph::EntryNamePart(c.entry), c.name) << c.entry;
    EXPECT_EQ(TDrawGraph::EntryValuePart(c.entry), c.value) << c.entry;
  }
  const std::vector<std::string> list = {"G=n"};
  EXPECT_EQ(TDrawGraph::EntryNamePart(list, 0), "G");
  EXPECT_EQ(TDrawGraph::EntryValuePart(list, 1), "");
}

TEST_F(Data, ClearDataKeepsLabelsLegendSettingsAndTheColourSequence) {
  g.AddData("a", 1, "R");
  g.AddPoint(1, 2, "A", "s");
  g.AddStackedData("G", "n", 1, "0");
  g.AddText("t", 1, 2, 0);
  g.AddLineGraphText("t", 1, 2, 0);
  g.AddExtraLine(0, 0, 1, 1, 1, TPenStyle::psSolid, 0);
  g.AddXValue(1, "Jan");
  g.AddYValue(2, "Two");
  g.AddCustomLegend("legend", "#00FF00");
  g.SetTitle("kept");
  g.SetYLinePX(3);

  g.ClearData();

  EXPECT_EQ(g.DataCount(), 0);
  EXPECT_TRUE(g.Values().empty());
  EXPECT_TRUE(g.Colours().empty());
  EXPECT_TRUE(g.LinePoints().Empty());
  EXPECT_TRUE(g.StackedGroups().empty());
  EXPECT_TRUE(g.StackedNames().empty());
  EXPECT_TRUE(g.StackedValues().empty());
  EXPECT_TRUE(g.StackedColours().empty());
  EXPECT_EQ(g.TextListCount(), 0);
  EXPECT_EQ(g.LineGraphTextListCount(), 0);
  EXPECT_TRUE(g.ExtraLineEntries().empty());

  EXPECT_EQ(g.XAxisLabels().Count(), 1);
  EXPECT_EQ(g.YAxisLabels().Count(), 1);
  EXPECT_EQ(g.CustomLegendNames(), std::vector<std::string>{"legend"});
  EXPECT_EQ(g.CustomLegendColours(), std::vector<std::string>{"00FF00"});
  EXPECT_EQ(g.Title(), "kept");
  EXPECT_EQ(g.RNDColor(), 48);
  EXPECT_EQ(g.YLinePXValue(), 3);

  // After a clear a point of a known colour starts a list of its own.
  g.AddPoint(1, 1, "B", "");
  g.AddPoint(2, 2, "A", "");
  g.AddPoint(3, 3, "B", "");
  EXPECT_EQ(g.LinePoints().Colour(1), "B");

  g.ClearCustomLegend();
  EXPECT_TRUE(g.CustomLegendNames().empty());
  EXPECT_TRUE(g.CustomLegendColours().empty());
}

}  // namespace
}  // namespace pv
