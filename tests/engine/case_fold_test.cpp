// Letter case of data texts: Unicode simple case folding without locale, invalid UTF-8 compared
// byte by byte, the sorted axis label lists ordered consistently with their lookup, and the
// stacked legend's merge of names.
#include "engine/case_fold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/drawgraph.h"
#include "engine/drawgraph_lists.h"
#include "engine/recording_canvas.h"

namespace pv {
namespace {

int Sign(int v) {
  return (v > 0) - (v < 0);
}

// Each pair is compared every way the engine compares data texts: SameText, CompareText, and
// equality of FoldCase (the stacked legend's merge key).
struct FoldCase_ {
  const char* what;
  std::string a, b;
  bool same;
};

const FoldCase_ kCases[] = {
    {"ASCII", "Gas", "gAS", true},
    {"Latin-1", "été", "ÉTÉ", true},
    {"Latin-1 letters differ", "été", "ete", false},
    {"Latin Extended", "ŁÓDŹ", "łódź", true},
    {"Greek with accents", "ΟΔΥΣΣΕΥΣ", "οδυσσευσ", true},
    {"Greek final sigma folds to sigma", "ΟΔΥΣΣΕΥΣ", "οδυσσευς", true},
    {"Greek tonos is not dropped", "ΆΛΦΑ", "αλφα", false},
    {"Cyrillic", "МОСКВА", "москва", true},
    {"Cyrillic yo", "Ёлка", "ёЛКА", true},
    {"Armenian", "ԱԲԳ", "աբգ", true},
    {"Deseret, above U+FFFF", "\U00010400\U00010401", "\U00010428\U00010429", true},
    {"Deseret against a lookalike", "\U00010400", "\U00010428x", false},
    {"sharp s against ss: simple folding only", "Straße", "STRASSE", false},
    {"capital sharp s folds to sharp s", "STRA\u1E9EE", "straße", true},
    {"Kelvin sign folds to k", "\u212A", "k", true},
    {"long s folds to s", "\u017F", "S", true},
    {"dotted capital I has no simple folding", "\u0130", "i", false},
    {"dotted capital I against i and a dot", "\u0130", "i\u0307", false},
    {"dotless i stays itself", "\u0131", "I", false},
    {"dotted capital I equals itself", "\u0130stanbul", "\u0130STANBUL", true},
    {"invalid byte equals itself",
     "a\xFF"
     "b",
     "A\xFF"
     "B",
     true},
    {"invalid bytes differ bytewise", "\xFE", "\xFF", false},
    {"a cut-off sequence", "x\xC3", "X\xC3", true},
    {"a cut-off sequence is not its folded letter", "\xC3", "\xC3\xA9", false},
    {"stray continuation bytes", "\x80\x80", "\x80\x80", true},
    {"overlong slash is not a slash", "\xC0\xAF", "/", false},
    {"encoded surrogate stays bytes", "\xED\xA0\x80", "\xED\xA0\x80", true},
    {"surrogate bytes against the code point", "\xED\xA0\x80", "\U00010000", false},
    {"beyond U+10FFFF stays bytes", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80", true},
    {"invalid lead before an upper-case letter",
     "\xE2"
     "A",
     "\xE2"
     "a",
     true},
    {"a bad continuation byte is read as a letter of its own",
     "\xC3"
     "A",
     "\xC3"
     "a",
     true},
    {"a sequence cut off by a letter",
     "\xE2\x82"
     "Z",
     "\xE2\x82"
     "z",
     true},
    {"overlong NUL is not NUL", std::string("\xC0\x80"), std::string("\0", 1), false},
    {"empty", "", "", true},
    {"prefix", "ÉT", "été", false},
};

TEST(CaseFold, EveryComparisonAgrees) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SameText(c.a, c.b), c.same);
    EXPECT_EQ(SameText(c.b, c.a), c.same);
    EXPECT_EQ(SameFoldedText(c.a, c.b), c.same);
    EXPECT_EQ(FoldCase(c.a) == FoldCase(c.b), c.same);
    EXPECT_EQ(CompareText(c.a, c.b) == 0, c.same);
    EXPECT_EQ(Sign(CompareText(c.a, c.b)), -Sign(CompareText(c.b, c.a)));
  }
}

TEST(CaseFold, FoldedTexts) {
  EXPECT_EQ(FoldCase("ÉTÉ"), "été");
  EXPECT_EQ(FoldCase("ΣΊΣΥΦΟΣ ς"), "σίσυφοσ σ");
  EXPECT_EQ(FoldCase("\U00010400"), "\U00010428");
  EXPECT_EQ(FoldCase("\u0130"), "\u0130");
  EXPECT_EQ(FoldCase("ß\u1E9E"), "ßß");
  EXPECT_EQ(FoldCase(std::string("A\0B\xFF\xC3", 5)), std::string("a\0b\xFF\xC3", 5));
  EXPECT_EQ(FoldCodePoint(U'\u212A'), U'k');
  EXPECT_EQ(FoldCodePoint(U'\U0010FFFF'), U'\U0010FFFF');
}

// Names of settings and members compare by ASCII letters alone.
TEST(CaseFold, SettingNamesStayAscii) {
  EXPECT_TRUE(SameAsciiText("ShowGrid", "SHOWGRID"));
  EXPECT_FALSE(SameAsciiText("\u212A", "k"));
  EXPECT_FALSE(SameAsciiText("Ê", "ê"));
  EXPECT_TRUE(FindSetting("showgrid").has_value());
  EXPECT_FALSE(FindSetting("\u017Fhowgrid").has_value()) << "long s is not an ASCII s";
}

// Every pair and triple of a mixed set is ordered consistently, so the sorted list's order and
// its equal-entry test agree with the lookup.
TEST(CaseFold, CompareTextIsATotalOrderThatAgreesWithSameText) {
  std::vector<std::string> texts = {
      "",           "1",    "10",   "1=Jan", "10=Oct", "2=é",    "2=É", "2=e", "2=f",
      "a",          "A",    "Z",    "é",     "É",      "ς",      "Σ",   "σ",   "\U00010400",
      "\U00010428", "\xFF", "\xC3", "ß",     "ss",     "\u0130", "i",   " x"};
  for (const auto& a : texts) {
    for (const auto& b : texts) {
      EXPECT_EQ(CompareText(a, b) == 0, SameText(a, b)) << a << " " << b;
      EXPECT_EQ(Sign(CompareText(a, b)), -Sign(CompareText(b, a))) << a << " " << b;
      for (const auto& c : texts) {
        if (CompareText(a, b) <= 0 && CompareText(b, c) <= 0) {
          EXPECT_LE(CompareText(a, c), 0) << a << " " << b << " " << c;
        }
      }
    }
  }
  // Digits before letters, ASCII letters before other letters, whatever their case.
  EXPECT_LT(CompareText("1=Jan", "10=Oct"), 0);
  EXPECT_LT(CompareText("9", "a"), 0);
  EXPECT_LT(CompareText("Z", "é"), 0);
  EXPECT_LT(CompareText("\U00010428", "\xC3"), 0) << "bytes that are not UTF-8 come last";
}

TEST(CaseFold, AxisLabelListsIgnoreCaseForEveryLetter) {
  TAxisLabelList list;
  EXPECT_TRUE(list.Add("5=été"));
  EXPECT_FALSE(list.Add("5=ÉTÉ")) << "the same entry in other letter case adds nothing";
  EXPECT_TRUE(list.Add("5=Straße"));
  EXPECT_TRUE(list.Add("5=STRASSE")) << "simple folding keeps sharp s apart from ss";
  EXPECT_FALSE(list.Add("5=STRA\u1E9EE"));
  EXPECT_TRUE(list.Add("1E+20=far"));
  EXPECT_TRUE(list.Add("1=\xFF"));
  EXPECT_FALSE(list.Add("1=\xFF"));
  EXPECT_TRUE(list.Add("1=\xFE"));
  for (int i = 1; i < list.Count(); ++i) {
    EXPECT_LT(CompareText(list[i - 1], list[i]), 0) << list[i - 1] << " " << list[i];
  }
  ASSERT_TRUE(list.Find("1e+20").has_value());
  EXPECT_EQ(*list.Find("1e+20"), "far");

  // Through the engine: a label added for 5 in one case is found whatever the case of the next.
  TDrawGraph g;
  g.AddYValue(5, "Ñandú");
  g.AddYValue(5, "ÑANDÚ");
  EXPECT_EQ(g.YAxisLabels().Count(), 1);
  EXPECT_EQ(g.YAxisLabelText("5"), "Ñandú");
}

// The stacked legend lists names that differ only in letter case once, for every letter.
TEST(CaseFold, StackedLegendMergesNamesOfEveryScript) {
  TDrawGraph g;
  g.SetShowLegend(true);
  const char* names[] = {"été",        "ÉTÉ",   "Σοφία",      "ΣΟΦΊΑ",      "Straße", "STRASSE",
                         "\u0130zmir", "izmir", "\U00010400", "\U00010428", "\xFF",   "\xFF"};
  for (const char* name : names) g.AddStackedData("G", name, 1, "FF0000");
  g.PrepareBitmap(dgtVStackedBar);
  g.SetUpBitmap();
  CanvasLog log;
  g.SetCanvasLog(&log);
  g.DrawStackedLegend();
  g.SetCanvasLog(nullptr);
  std::vector<std::string> shown;
  for (const CanvasOp& op : log) {
    if (op.kind == CanvasOp::kTextOut) shown.push_back(op.text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"été", "Σοφία", "Straße", "STRASSE", "\u0130zmir",
                                             "izmir", "\U00010400", "\xFF"}));
}

}  // namespace
}  // namespace pv
