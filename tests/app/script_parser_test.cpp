// The script line format: line forms, value forms, syntax errors and printed results.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "automation/PlotvaneImpl1.h"
#include "plotvane/ScriptHost.h"

namespace pv::script {
namespace {

using Kind = TStatement::Kind;

// A value written back the way a test reads it: "I4 255", "R8 1.5", "Str a\"b", "Bool True".
std::string Describe(const TVariant& v) {
  // The type's name and then the printed form, so &HFF reads "Long 255".
  return std::string(VarTypeName(v.Type())) + " " + FormatResult(v);
}

// Parses one line that must be valid; on failure the test records the message and returns whatever
// st holds.
TStatement Parse(std::string_view line) {
  TStatement st;
  TScriptError error;
  EXPECT_TRUE(ParseLine(line, st, error)) << line << ": " << error.Message;
  return st;
}

// Joins the first pathLength names with dots; entries of path beyond that are not read.
std::string Path(const TStatement& st) {
  std::string text;
  for (std::size_t i = 0; i < st.pathLength; ++i) {
    if (i != 0) text += '.';
    text += st.path[i];
  }
  return text;
}

std::vector<std::string> Args(const TStatement& st) {
  std::vector<std::string> out;
  for (const TVariant& v : st.args) out.push_back(Describe(v));
  return out;
}

// A line that is blank or starts with ' or # is Empty, whatever follows. Inside a string, ' is
// text and a doubled quote stands for one. Call is the keyword only when a blank follows it, so
// Caller and "? Call" are plain member names.
TEST(ScriptParser, LineForms) {
  struct Case {
    std::string_view line;
    Kind kind;
    std::string_view path;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"", Kind::Empty, "", {}},
      {"   \t ", Kind::Empty, "", {}},
      {"' a comment", Kind::Empty, "", {}},
      {"  # another = \"unterminated", Kind::Empty, "", {}},
      {"  ' Title = 1", Kind::Empty, "", {}},
      {"Title = \"Sales\"", Kind::Put, "Title", {"String Sales"}},
      {"Title=\"Sales\"", Kind::Put, "Title", {"String Sales"}},
      {"  ShowGrid = True  ' trailing comment", Kind::Put, "ShowGrid", {"Boolean True"}},
      {"DrawGraph", Kind::Call, "DrawGraph", {}},
      {"DrawGraph ' draw it", Kind::Call, "DrawGraph", {}},
      {"DrawGraph()", Kind::Call, "DrawGraph", {}},
      {"AddData \"North\", 120, &HFF", Kind::Call, "AddData",
       {"String North", "Long 120", "Long 255"}},
      {"AddData(\"North\",120 ,  &HFF)", Kind::Call, "AddData",
       {"String North", "Long 120", "Long 255"}},
      {"AddData (\"North\", 1.5, 0)", Kind::Call, "AddData",
       {"String North", "Double 1.5", "Long 0"}},
      {"? DataCount", Kind::Print, "DataCount", {}},
      {"?DataCount", Kind::Print, "DataCount", {}},
      {"? ReadName(0)", Kind::Print, "ReadName", {"Long 0"}},
      {"? BinData(vgitPNG) ' as PNG", Kind::Print, "BinData", {"Long 3"}},
      {"LabelFont.Size = 12", Kind::Put, "LabelFont.Size", {"Long 12"}},
      {"? TitleFont.Bold", Kind::Print, "TitleFont.Bold", {}},
      {"Title = \"it's\" ' a ' inside a string is text", Kind::Put, "Title", {"String it's"}},
      {"Title = \"say \"\"hi\"\"\"", Kind::Put, "Title", {"String say \"hi\""}},
      {"Title = \"\"", Kind::Put, "Title", {"String "}},
      {"AddText \"a, b\", 1, 2, 45", Kind::Call, "AddText",
       {"String a, b", "Long 1", "Long 2", "Long 45"}},
      // The Call keyword, in any letter case: a call whose result is dropped.
      {"Call DrawGraph", Kind::Call, "DrawGraph", {}},
      {"  call\tDrawGraph() ' again", Kind::Call, "DrawGraph", {}},
      {"CALL AddData(\"North\", 120, &HFF)", Kind::Call, "AddData",
       {"String North", "Long 120", "Long 255"}},
      {"Call LabelFont.Bold", Kind::Call, "LabelFont.Bold", {}},
      {"Call ReadName (0)", Kind::Call, "ReadName", {"Long 0"}},
      // Not the keyword: a longer name, or Call without a blank after it.
      {"Caller = 1", Kind::Put, "Caller", {"Long 1"}},
      {"? Call", Kind::Print, "Call", {}},
  };
  for (const Case& c : cases) {
    const TStatement st = Parse(c.line);
    EXPECT_EQ(st.kind, c.kind) << c.line;
    EXPECT_EQ(Path(st), c.path) << c.line;
    EXPECT_EQ(Args(st), c.args) << c.line;
  }
}

// Whole numbers in the 32-bit range are Long; larger ones, or any with a point or an exponent, are
// Double, so 3000000000 is Double 3e+09. Hex digits are taken as 32-bit two's complement, so
// &HFFFFFFFF is -1, and leading zeros do not count against the width. Named constants read as Long
// in any letter case.
TEST(ScriptParser, ValueForms) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"-12", "Long -12"},
      {"+7", "Long 7"},
      {"1.5", "Double 1.5"},
      {".5", "Double 0.5"},
      {"1e3", "Double 1000"},
      {"2.5E-1", "Double 0.25"},
      {"3000000000", "Double 3e+09"},
      {"-2147483648", "Long -2147483648"},
      {"&HFF", "Long 255"},
      {"&hff&", "Long 255"},
      {"0xFF", "Long 255"},
      {"0XfF", "Long 255"},
      {"&HFFFF", "Long 65535"},
      {"&HFFFFFFFF", "Long -1"},
      {"&H80000000&", "Long -2147483648"},
      {"-&H10", "Long -16"},
      {"&H000000000FF", "Long 255"},
      {"\"a\"\"b\"", "String a\"b"},
      {"True", "Boolean True"},
      {"false", "Boolean False"},
      {"TRUE", "Boolean True"},
      {"dgtPie", "Long 0"},
      {"DGTHSTACKEDBAR", "Long 5"},
      {"vgitPNG", "Long 3"},
      {"gsDot", "Long 1"},
      {"vgtaBottomRight", "Long 8"},
      {"dgpsCircle", "Long 2"},
      {"vgdtTime", "Long 2"},
      {"dgstRightV", "Long 5"},
      {"htContext", "Long 1"},
  };
  for (const auto& [text, expected] : cases) {
    // The member X is never looked up, because only parsing happens here.
    const TStatement st = Parse("X = " + std::string(text));
    ASSERT_EQ(st.args.size(), 1u) << text;
    EXPECT_EQ(Describe(st.args[0]), expected) << text;
  }
}

// Columns count from 1 at the place where the expected thing is missing. "Title =" has 7
// characters, so column 8. # starts a comment only at the start of a line. In A.B.C.D.E the fifth
// name, at column 9, is refused. An out-of-range number is reported at the column where it starts.
TEST(ScriptParser, SyntaxErrorsNameWhatWasExpected) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Title = \"abc", "Unterminated string constant at column 9."},
      {"Title =", "Expected a value at column 8."},
      {"Title = ' comment", "Expected a value at column 9."},
      {"AddData \"a\",", "Expected a value at column 13."},
      {"AddData \"a\",, 2", "Expected a value at column 13."},
      {"AddData(\"a\", 2", "Expected ')' at column 15."},
      {"DrawGraph;", "Expected end of statement at column 10."},
      {"DrawGraph\"x\"", "Expected end of statement at column 10."},
      {"? Title 3", "Expected end of statement at column 9."},
      {"? Title = 3", "Expected end of statement at column 9."},
      {"Title = 1 2", "Expected end of statement at column 11."},
      {"Title = \"x\" # not a comment here", "Expected end of statement at column 13."},
      {"12 = 3", "Expected a member name at column 1."},
      {"?", "Expected a member name at column 2."},
      {"LabelFont. = 3", "Expected a member name at column 11."},
      {"A.B.C.D.E = 1", "Too many dotted names at column 9."},
      {"X = &H", "Expected hexadecimal digits at column 7."},
      {"X = &Q1", "Expected a value at column 5."},
      {"X = &H1FFFFFFFF", "Hexadecimal number out of range at column 5."},
      {"X = 0x12G", "Expected end of number at column 9."},
      {"X = 12abc", "Expected end of number at column 7."},
      {"X = 1.2.3", "Expected end of number at column 8."},
      {"X = 1e", "Expected an exponent at column 7."},
      {"X = 1e999", "Number out of range at column 5."},
      {"X = -", "Expected a value at column 6."},
      // A Call takes its arguments in parentheses, as in VBScript.
      {"Call ", "Expected a member name at column 6."},
      {"Call 12", "Expected a member name at column 6."},
      {"Call AddData \"a\", 1, 2", "Expected end of statement at column 14."},
      {"Call Title = \"a\"", "Expected end of statement at column 12."},
      {"Call ? Title", "Expected a member name at column 6."},
      {"Call = 1", "Expected a member name at column 6."},
  };
  for (const auto& [line, message] : cases) {
    TStatement st;
    TScriptError error;
    EXPECT_FALSE(ParseLine(line, st, error)) << line;
    EXPECT_EQ(error.Code, kSyntaxError) << line;
    EXPECT_EQ(error.Message, message) << line;
  }
}

// Value names are resolved while parsing, so a misspelt constant gives the unknown-name code, not
// the syntax code, and no call reaches an object.
TEST(ScriptParser, AnUnknownValueNameFailsBeforeAnyCall) {
  TStatement st;
  TScriptError error;
  EXPECT_FALSE(ParseLine("GraphType = dgtPi", st, error));
  EXPECT_EQ(error.Code, kDispE_UnknownName);
  EXPECT_EQ(error.Message, "Unknown name 'dgtPi'.");
}

// An empty value prints nothing. A float prints in the shortest form that reads back as the same
// float, so 0.1f is 0.1, but the same float widened to double is 0.10000000149011612. A string
// prints without quotes. A colour prints in decimal: 0x00FF8000 is 16744448.
TEST(ScriptResults, PrintedForms) {
  // 1234 zero bytes, the count the byte array prints.
  const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(1234);
  const std::pair<TVariant, std::string_view> cases[] = {
      {TVariant(), ""},
      {TVariant(true), "True"},
      {TVariant(false), "False"},
      {TVariant(std::int16_t{-7}), "-7"},
      {TVariant(std::int32_t{65535}), "65535"},
      {TVariant(0.1f), "0.1"},
      {TVariant(0.1), "0.1"},
      {TVariant(static_cast<double>(0.1f)), "0.10000000149011612"},
      {TVariant(1e21), "1e+21"},
      {TVariant(-2.5), "-2.5"},
      {TVariant(std::numeric_limits<double>::quiet_NaN()), "nan"},
      {TVariant(-std::numeric_limits<double>::infinity()), "-inf"},
      {TVariant("as it is, \"quotes\" too"), "as it is, \"quotes\" too"},
      {TVariant(TOleColor{0x00FF8000}), "16744448"},
      {TVariant(TByteArray{bytes, 1}), "<1234 bytes>"},
      {TVariant(TByteArray{}), "<0 bytes>"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatResult(value), text);
}

// A font prints as its name and point size, and an empty object pointer as Nothing.
TEST(ScriptResults, ObjectsShowWhatTheyAre) {
  TPlotvane draw;
  EXPECT_EQ(FormatResult(TVariant(draw.LabelFont())), "<font Arial 8>");
  EXPECT_EQ(FormatResult(TVariant(std::shared_ptr<IAutoObject>())), "<Nothing>");
}

}  // namespace
}  // namespace pv::script
