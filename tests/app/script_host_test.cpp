// The script host end to end: scripts run against a Draw object, with what they print and the
// error lines they report.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "automation/PlotvaneImpl1.h"
#include "plotvane/ScriptHost.h"

namespace pv::script {
namespace {

struct TRun {
  bool ok;
  std::string out;
  std::string err;
};

class ScriptHostTest : public ::testing::Test {
 protected:
  TRun Run(std::string_view script, bool keepGoing = false) {
    std::ostringstream out, err;
    TScriptHost host(draw, out, err, {.KeepGoing = keepGoing, .Filter = {}, .Sandbox = {}});
    const bool ok = host.RunText(script, "s.pv");
    return {ok, out.str(), err.str()};
  }

  TPlotvane draw;
};

constexpr std::string_view kPie =
    "GraphType = dgtPie\n"
    "AddData \"North\", 120, &H0000FF\n"
    "AddData \"South\", 80.5, &H00FF00&\n"
    "AddData(\"East\", 1e2, 0xFF0000)\n";

TEST_F(ScriptHostTest, PutsReachTheObjectThroughItsConversions) {
  const TRun r = Run(
      "OriginX = -1\n? OriginX\n"
      "MaxX = 70000\n? MaxX\n"
      "GridStyle = 7\n? GridStyle\n"
      "TitleTextAlign = vgtaBottomRight\nTitleTextAlign = 9\n? TitleTextAlign\n"
      "DateTimeFormat = 5\n? DateTimeFormat\n"
      "ShowGrid = 2\n? ShowGrid\n"
      "BGColor = &H80000005\n? BGColor\n"
      "StartAngle = 0.1\n? StartAngle\n"
      "YTop = 0.1\n? YTop\n"
      "Title = 12\n? Title\n");
  EXPECT_TRUE(r.ok) << r.err;
  EXPECT_EQ(r.out, "65535\n4464\n0\n8\n0\nTrue\n-2147483643\n0.1\n0.1\n12\n");
}

TEST_F(ScriptHostTest, NamesAreCaseInsensitive) {
  const TRun r = Run("title = \"x\"\n? TITLE\nlabelfont.SIZE = 10\n? LabelFont.size\n");
  EXPECT_TRUE(r.ok) << r.err;
  EXPECT_EQ(r.out, "x\n10\n");
}

TEST_F(ScriptHostTest, FontObjectsAreLive) {
  const TRun r = Run(
      "? LabelFont\n"
      "LabelFont.Size = 12\nLabelFont.Name = \"Liberation Serif\"\nLabelFont.Bold = True\n"
      "? LabelFont\n? LabelFont.Bold\n? LabelFont.Italic\n");
  EXPECT_TRUE(r.ok) << r.err;
  EXPECT_EQ(r.out, "<font Arial 8>\n<font Liberation Serif 12>\nTrue\nFalse\n");
  // The change went to the control's label font, the one the next drawing uses.
  EXPECT_EQ(draw.Control().LabelFont().Name, "Liberation Serif");
  EXPECT_EQ(draw.Control().LabelFont().Height, -16);
  EXPECT_TRUE(draw.Control().LabelFont().Bold());
}

TEST_F(ScriptHostTest, APieChartDrawsAndExports) {
  const TRun r = Run(std::string(kPie) +
                     "? DataCount\n? ReadName(2)\n? ReadValue(1)\n? ReadColor(0)\n"
                     "DrawGraph\n? Picture\n? PictureData\n");
  EXPECT_TRUE(r.ok) << r.err;
  // PictureData is the 400 x 300 BMP without its 14-byte file header: a 40-byte header, a
  // palette, and rows padded to 4 bytes.
  EXPECT_EQ(r.out.substr(0, r.out.find("<picture")), "3\nEast\n80.5\n255\n");
  EXPECT_NE(r.out.find("<picture 400x300>\n<"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
}

TEST_F(ScriptHostTest, SaveToFileResolvesAgainstTheCurrentDirectory) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("plotvane_script_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  const TRun r = Run(std::string(kPie) + "DrawGraph\nSaveToFile \"chart.png\"\n? BinData(vgitPNG)\n");
  std::filesystem::current_path(previous);
  EXPECT_TRUE(r.ok) << r.err;

  std::ifstream file(dir / "chart.png", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), {});
  std::filesystem::remove_all(dir);
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // The file holds the same encoding that BinData returns.
  EXPECT_EQ(r.out, "<" + std::to_string(bytes.size()) + " bytes>\n");
}

TEST_F(ScriptHostTest, MethodsWithoutAResultPrintAnEmptyLine) {
  const TRun r = Run("? ClearData\n? DataCount()\n");
  EXPECT_TRUE(r.ok) << r.err;
  EXPECT_EQ(r.out, "\n0\n");
}

TEST_F(ScriptHostTest, FailedCallsAreReportedWithScriptLineCodeAndMessage) {
  struct Case {
    std::string_view line;
    std::string_view error;
  };
  const Case cases[] = {
      {"DrawGraph", "s.pv:1: error 0x8000FFFF: No data items or points defined.\n"},
      {"SaveToFile \"x.png\"", "s.pv:1: error 0x8000FFFF: No graph to save. Call DrawGraph first.\n"},
      {"? BinData(3)", "s.pv:1: error 0x8000FFFF: No graph to output. Call DrawGraph first.\n"},
      {"Colour = 1", "s.pv:1: error 0x80020006: Unknown name 'Colour'.\n"},
      {"LabelFont.Colour = 1", "s.pv:1: error 0x80020006: Unknown name 'Colour'.\n"},
      {"AddData \"a\"", "s.pv:1: error 0x8002000E: Invalid number of parameters.\n"},
      {"? ReadName", "s.pv:1: error 0x8002000E: Invalid number of parameters.\n"},
      {"AddData \"a\", \"many\", 1", "s.pv:1: error 0x80020005: Argument 2: Type mismatch.\n"},
      {"ShowGrid = LabelFont", "s.pv:1: error 0x80020006: Unknown name 'LabelFont'.\n"},
      {"Title.Size = 1", "s.pv:1: error 0x80020005: Object required: 'Title'.\n"},
      {"DrawGraph = 1", "s.pv:1: error 0x80020003: Member not found.\n"},
      {"Version = \"x\"", "s.pv:1: error 0x80020003: Member not found.\n"},
      {"OriginX = 3e10", "s.pv:1: error 0x8002000A: Argument 1: Overflow.\n"},
      {"LabelFont.Size = 0", "s.pv:1: error 0x8000FFFF: Invalid property value.\n"},
      {"Title = \"open", "s.pv:1: error 0x800A03EA: Unterminated string constant at column 9.\n"},
  };
  for (const Case& c : cases) {
    const TRun r = Run(c.line);
    EXPECT_FALSE(r.ok) << c.line;
    EXPECT_EQ(r.err, c.error) << c.line;
    EXPECT_EQ(r.out, "") << c.line;
  }
}

TEST_F(ScriptHostTest, AFailedDrawingKeepsTheImage) {
  const TRun r = Run(std::string(kPie) +
                     "DrawGraph\nClearData\nGraphType = dgtVBar\nDrawGraph\n");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.err, "s.pv:8: error 0x8000FFFF: No data items or points defined.\n");
  EXPECT_EQ(Run("? Picture").out, "<picture 400x300>\n");
}

TEST_F(ScriptHostTest, TheRunStopsAtTheFirstFailure) {
  const TRun r = Run("Title = \"a\"\n\n' comment\nNoSuchMember\n? Title\nBad =\n");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "s.pv:4: error 0x80020006: Unknown name 'NoSuchMember'.\n");
}

TEST_F(ScriptHostTest, KeepGoingRunsOnAndStillFails) {
  const TRun r = Run("Title = \"a\"\n\n' comment\nNoSuchMember\n? Title\nBad =\n? 1\n? Title\n",
                     true);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.out, "a\na\n");
  EXPECT_EQ(r.err,
            "s.pv:4: error 0x80020006: Unknown name 'NoSuchMember'.\n"
            "s.pv:6: error 0x800A03EA: Expected a value at column 6.\n"
            "s.pv:7: error 0x800A03EA: Expected a member name at column 3.\n");
}

TEST_F(ScriptHostTest, WindowsLineEndsAndAByteOrderMarkAreRead) {
  const TRun r = Run("\xEF\xBB\xBFTitle = \"crlf\"\r\n? Title\r\n? Title ' again\r\n");
  EXPECT_TRUE(r.ok) << r.err;
  EXPECT_EQ(r.out, "crlf\ncrlf\n");
}

TEST_F(ScriptHostTest, StreamsAreReadLineByLine) {
  std::istringstream in("Title = \"from a stream\"\n? Title\nOops(\n");
  std::ostringstream out, err;
  TScriptHost host(draw, out, err);
  EXPECT_FALSE(host.RunStream(in, "-"));
  EXPECT_EQ(out.str(), "from a stream\n");
  EXPECT_EQ(err.str(), "-:3: error 0x800A03EA: Expected a value at column 6.\n");
}

TEST_F(ScriptHostTest, AFilterRefusesCalls) {
  std::ostringstream out, err;
  int asked = 0;
  TScriptHost host(draw, out, err,
                   {.KeepGoing = true,
                    .Filter = [&](const IAutoObject&, DispId id, InvokeKind, auto) {
                      ++asked;
                      return id != 13;  // SaveToFile
                    },
                    .Sandbox = {}});
  EXPECT_FALSE(host.RunText("SaveToFile \"/tmp/x.png\"\nLabelFont.Size = 9\n", "f.pv"));
  EXPECT_EQ(err.str(), "f.pv:1: error 0x80070005: Refused by this host.\n");
  EXPECT_EQ(asked, 3);  // SaveToFile, the LabelFont get, the Size put
}

}  // namespace
}  // namespace pv::script
