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
#include "surface/BitmapHandles.h"

namespace pv::script {
namespace {

// What one run of a script gives back: whether the whole script succeeded, and the text it wrote
// to each of the two streams, so a test can check each part on its own.
struct TRun {
  bool ok;
  std::string out;
  std::string err;
};

class ScriptHostTest : public ::testing::Test {
 protected:
  // Builds a new host for every call but always over the fixture's one draw object, so data and a
  // drawn picture from an earlier Run are still there in the next one, while out and err hold only
  // this run's text. With keepGoing false, the run stops at the first failed line. Every error
  // line starts with the name "s.pv" given here.
  TRun Run(std::string_view script, bool keepGoing = false) {
    std::ostringstream out, err;
    TScriptHost host(draw, out, err, {.KeepGoing = keepGoing, .Filter = {}, .Sandbox = {}});
    const bool ok = host.RunText(script, "s.pv");
    return {ok, out.str(), err.str()};
  }

  // The object every script in a test drives; gtest builds a new fixture for each test, so each
  // test starts from the object's defaults.
  TPlotvane draw;
};

// Three items written in three argument forms: a bare call with &H hex, the same with a trailing
// &, and a parenthesised call with a 0x hex, a double and an exponent. The colour &H0000FF is 255,
// the value ReadColor(0) prints below.
constexpr std::string_view kPie =
    "GraphType = dgtPie\n"
    "AddData \"North\", 120, &H0000FF\n"
    "AddData \"South\", 80.5, &H00FF00&\n"
    "AddData(\"East\", 1e2, 0xFF0000)\n";

// Each put is read back, so the output shows what the object kept. OriginX -1 reads 65535 and MaxX
// 70000 reads 4464 (70000 - 65536). GridStyle 7 and DateTimeFormat 5 read 0. The second
// TitleTextAlign put, 9, leaves the 8 from vgtaBottomRight. ShowGrid 2 reads True. &H80000005
// reads as the signed -2147483643. The number 12 put into Title reads as the text 12.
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
  // Streaming r.err shows the host's own error line when the run fails.
  EXPECT_TRUE(r.ok) << r.err;
  EXPECT_EQ(r.out, "65535\n4464\n0\n8\n0\nTrue\n-2147483643\n0.1\n0.1\n12\n");
}

// Both a member of the object and a member of the font object it returns are found whatever their
// letter case.
TEST_F(ScriptHostTest, NamesAreCaseInsensitive) {
  const TRun r = Run("title = \"x\"\n? TITLE\nlabelfont.SIZE = 10\n? LabelFont.size\n");
  EXPECT_TRUE(r.ok) << r.err;
  EXPECT_EQ(r.out, "x\n10\n");
}

// A font prints as its name and point size. The default Height -11 reads as 8 points, and Size 12
// sets Height to -round(12 * 96 / 72) = -16, which the control's own font must show afterwards.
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

// Indexes start at 0: ReadName(2) is the third item, East, and ReadValue(1) is the second, 80.5.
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

// The process's current directory is changed for the run alone and put back straight after it, so
// the checks below and any later test see the previous directory again.
TEST_F(ScriptHostTest, SaveToFileResolvesAgainstTheCurrentDirectory) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("plotvane_script_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  // The relative name chart.png must land in dir, the current directory while the script runs.
  const TRun r = Run(std::string(kPie) + "DrawGraph\nSaveToFile \"chart.png\"\n? BinData(vgitPNG)\n");
  std::filesystem::current_path(previous);
  EXPECT_TRUE(r.ok) << r.err;

  std::ifstream file(dir / "chart.png", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), {});
  file.close();  // Windows removes no file that is still open
  std::filesystem::remove_all(dir);
  // Stops the test when nothing was read, for instance when the file was never written.
  ASSERT_GT(bytes.size(), 8u);
  // The eight-byte signature every PNG file starts with.
  EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // The file holds the same encoding that BinData returns.
  EXPECT_EQ(r.out, std::string("<").append(std::to_string(bytes.size())) + " bytes>\n");
}

// Printing a method with no result writes an empty line; DataCount with empty parentheses reads
// the same member as without them, giving 0 after ClearData.
TEST_F(ScriptHostTest, MethodsWithoutAResultPrintAnEmptyLine) {
  const TRun r = Run("? ClearData\n? DataCount()\n");
  EXPECT_TRUE(r.ok) << r.err;
  EXPECT_EQ(r.out, "\n0\n");
}

// Each line runs alone on the fixture's empty object, so DrawGraph and SaveToFile fail for lack of
// data. An error line is the script name, the line number, the code as eight hex digits and the
// message. A missing member inside LabelFont is reported by its own name, not by the dotted path.
// LabelFont as a value is an unknown name, and Title holds a text, so it cannot take a member.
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
    // Every case fails before printing anything, so out must stay empty.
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
  // The UTF-8 byte order mark is skipped, each CR before an LF is dropped, and a comment may
  // follow a print.
  const TRun r = Run("\xEF\xBB\xBFTitle = \"crlf\"\r\n? Title\r\n? Title ' again\r\n");
  EXPECT_TRUE(r.ok) << r.err;
  EXPECT_EQ(r.out, "crlf\ncrlf\n");
}

TEST_F(ScriptHostTest, StreamsAreReadLineByLine) {
  // "Oops(" fails at column 6, the place after "(" where a value or ")" must stand.
  std::istringstream in("Title = \"from a stream\"\n? Title\nOops(\n");
  std::ostringstream out, err;
  // A host built without options, so it keeps the default behaviour.
  TScriptHost host(draw, out, err);
  EXPECT_FALSE(host.RunStream(in, "-"));
  EXPECT_EQ(out.str(), "from a stream\n");
  EXPECT_EQ(err.str(), "-:3: error 0x800A03EA: Expected a value at column 6.\n");
}

TEST_F(ScriptHostTest, AFilterRefusesCalls) {
  std::ostringstream out, err;
  int asked = 0;
  // The filter is asked before every member access, with the object, the member's id and the kind
  // of access, and its fourth argument is ignored. Returning false refuses the access with
  // 0x80070005.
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

TEST_F(ScriptHostTest, CallStatementsCallAndDropTheResult) {
  // Only "? DataCount" prints, giving 2. Call drops the results of ReadName and DataCount and
  // prints nothing for them.
  const TRun r = Run(
      "call AddData(\"North\", 120, &HFF)\nCALL AddData(\"South\", 80, &HFF00)\n"
      "Call ReadName(1)\nCall DrawGraph\n? DataCount\nCall DataCount\n");
  EXPECT_TRUE(r.ok) << r.err;
  EXPECT_EQ(r.out, "2\n");
  // A new host on the same object: a Call with empty parentheses still names the missing member in
  // its error.
  EXPECT_EQ(Run("Call NoSuchMember()").err,
            "s.pv:1: error 0x80020006: Unknown name 'NoSuchMember'.\n");
}

// BMPHandle hands over a new bitmap that its caller must free; the host is that caller.
TEST_F(ScriptHostTest, BitmapHandlesALineReturnsAreFreedWhenTheLineIsDone) {
  // Draws first so that BMPHandle has a picture, and counts the live handles only after the
  // drawing.
  ASSERT_TRUE(Run(std::string(kPie) + "DrawGraph\n").ok);
  const std::size_t before = BitmapHandleCount();
  std::string script;
  // 200 rounds of four lines: the bare call, the print and the Call each get a new handle, and the
  // two print lines give 400 line ends. After the run the count must be back where it was, so none
  // of the 600 handles outlive their lines.
  for (int i = 0; i < 200; ++i) script += "BMPHandle\n? BMPHandle\nCall BMPHandle()\n? Picture\n";
  const TRun r = Run(script);
  EXPECT_TRUE(r.ok) << r.err;
  EXPECT_EQ(BitmapHandleCount(), before);
  // The printed handle was a live one while the line ran.
  EXPECT_NE(r.out.substr(0, r.out.find('\n')), "0");
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 400);
}

// Scripts in UTF-16 with a byte order mark read as the same UTF-8 lines.
TEST_F(ScriptHostTest, UnicodeScriptsAreReadInTheirEncoding) {
  // The e with acute accent takes two bytes in UTF-8, and U+1D11E takes a surrogate pair in UTF-16
  // and four bytes in UTF-8. The loop writes each 16-bit unit in both byte orders after the marks
  // FF FE and FE FF.
  const std::u16string text = u"Title = \"caf\u00e9 \U0001D11E\"\r\n? Title\n";
  std::string little = "\xFF\xFE", big = "\xFE\xFF";
  for (const char16_t unit : text) {
    little += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    big += {static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)};
  }
  // The last case drops the final two bytes, the last line end's unit, so the last line runs up to
  // the end of the text.
  const std::pair<std::string_view, std::string> cases[] = {
      {"UTF-8", "Title = \"caf\xC3\xA9 \xF0\x9D\x84\x9E\"\r\n? Title\n"},
      {"UTF-8 with a byte order mark",
       "\xEF\xBB\xBFTitle = \"caf\xC3\xA9 \xF0\x9D\x84\x9E\"\n? Title"},
      {"UTF-16LE", little},
      {"UTF-16BE", big},
      {"UTF-16LE without a last line end", little.substr(0, little.size() - 2)},
  };
  for (const auto& [name, script] : cases) {
    const TRun r = Run(script);
    EXPECT_TRUE(r.ok) << name << ": " << r.err;
    EXPECT_EQ(r.out, "caf\xC3\xA9 \xF0\x9D\x84\x9E\n") << name;
  }
}

// Any other encoding stops the run with a reason that names it, not a syntax error; the lines
// before the one that cannot be read have run.
TEST_F(ScriptHostTest, UnreadableEncodingsAreReportedAsSuch) {
  constexpr std::string_view kSaveAs =
      "; save the script as UTF-8, or as UTF-16 with a byte order mark\n";
  // Writes the units with no byte order mark; each case that needs one puts it in front.
  const auto utf16 = [](std::u16string_view text, bool little) {
    std::string bytes;
    for (const char16_t unit : text) {
      bytes += little ? std::string{static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)}
                      : std::string{static_cast<char>(unit >> 8), static_cast<char>(unit & 0xFF)};
    }
    return bytes;
  };
  struct Case {
    std::string_view name;
    std::string script;
    std::string_view out;
    std::string_view reason;
  };
  // Columns count bytes from 1 in UTF-8 and 16-bit units in UTF-16. In the first case, 'Title =
  // "caf' is 12 bytes, so the E9 byte is at column 13. Where a line before the bad one is
  // complete, it has run and printed DataCount 0. Without a mark, UTF-16LE puts its first NUL at
  // column 2 and UTF-16BE at column 1. FF FE 00 00 is read as UTF-32, not as a UTF-16LE mark.
  const Case cases[] = {
      {"Latin-1", "Title = \"caf\xE9\"\n", "",
       "line 1 is not UTF-8 (byte 0xE9 at column 13)"},
      {"Latin-1 further down", "' skipped\n? DataCount\n\n? \"\xE9\"\n", "0\n",
       "line 4 is not UTF-8 (byte 0xE9 at column 4)"},
      {"an overlong form", "Title = \"\xC0\xAF\"\n", "",
       "line 1 is not UTF-8 (byte 0xC0 at column 10)"},
      {"a surrogate in UTF-8", "? \xED\xA0\x80\n", "",
       "line 1 is not UTF-8 (byte 0xED at column 3)"},
      {"a sequence cut short", "? DataCount\xE2\x82", "",
       "line 1 is not UTF-8 (byte 0xE2 at column 12)"},
      {"UTF-16LE without a mark", utf16(u"? DataCount\n", true), "",
       "line 1 holds a NUL byte at column 2, as UTF-16 or UTF-32 without a byte order mark does"},
      {"UTF-16BE without a mark", utf16(u"? DataCount\n", false), "",
       "line 1 holds a NUL byte at column 1, as UTF-16 or UTF-32 without a byte order mark does"},
      {"UTF-32LE", std::string("\xFF\xFE\0\0?\0\0\0", 8), "", "UTF-32 is not supported"},
      {"UTF-32BE", std::string("\0\0\xFE\xFF\0\0\0?", 8), "", "UTF-32 is not supported"},
      {"an unpaired surrogate", "\xFF\xFE" + utf16(u"? DataCount\n? \xD800x\n", true), "0\n",
       "line 2 is not UTF-16 (an unpaired surrogate at column 3)"},
      {"a lone low surrogate", "\xFE\xFF" + utf16(u"? \xDC00\n", false), "",
       "line 1 is not UTF-16 (an unpaired surrogate at column 3)"},
      {"a NUL in UTF-16", "\xFF\xFE" + utf16(std::u16string_view(u"? Data\0Count\n", 13), true), "",
       "line 1 holds a NUL character at column 7"},
      {"half a UTF-16 unit", "\xFF\xFE" + utf16(u"? DataCount\n", true) + "?", "0\n",
       "the UTF-16 text ends in the middle of a character"},
  };
  for (const Case& c : cases) {
    // A new object for each case, so each DataCount prints 0.
    TPlotvane fresh;
    std::ostringstream out, err;
    TScriptHost host(fresh, out, err, {.KeepGoing = true, .Filter = {}, .Sandbox = {}});
    EXPECT_FALSE(host.RunText(c.script, "s.pv")) << c.name;
    EXPECT_EQ(out.str(), c.out) << c.name;
    EXPECT_EQ(err.str(), "cannot read script 's.pv': unreadable encoding: " +
                             std::string(c.reason) + std::string(kSaveAs))
        << c.name;
  }
}

// A source that hands out its text and then fails, as a disk or a network file system can.
class TFailingSource : public TByteSource {
 public:
  explicit TFailingSource(std::string_view text) : text_(text) {}
  // Copies up to size bytes of what is left and returns the count. Once the text is used up it
  // fails with -1 and a reason instead of returning 0, so the reader never sees an end.
  std::ptrdiff_t Read(char* buffer, std::size_t size, std::string& reason) override {
    if (text_.empty()) {
      reason = "Input/output error";
      return -1;
    }
    const std::size_t n = std::min(size, text_.size());
    text_.copy(buffer, n);
    text_.remove_prefix(n);
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  std::string_view text_;
};

TEST_F(ScriptHostTest, AReadErrorIsNotTheEndOfTheScript) {
  // The last line has no line end, so it is still being read when the source fails. The failure
  // comes back through the status and reason, and nothing goes to err.
  TFailingSource source("Title = \"read\"\n? Title\nTitle = \"cut");
  std::ostringstream out, err;
  TScriptHost host(draw, out, err);
  std::string reason;
  EXPECT_EQ(host.Run(source, "s.pv", reason), TRunStatus::Unreadable);
  EXPECT_EQ(reason, "Input/output error");
  EXPECT_EQ(out.str(), "read\n");  // the whole lines before the failure ran, the cut one did not
  EXPECT_EQ(err.str(), "");

  std::istringstream bad("? Title\n");
  // With badbit set before any reading, RunStream reports the read failure itself as err's one
  // line.
  bad.setstate(std::ios::badbit);
  EXPECT_FALSE(host.RunStream(bad, "-"));
  EXPECT_EQ(err.str(), "cannot read script '-': Input/output error\n");
}

// An output that refuses every byte, as a full disk does.
class TFullBuffer : public std::streambuf {
 protected:
  // With no put area, every character written reaches overflow, which refuses it, so the first
  // write fails.
  int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST_F(ScriptHostTest, AFailedWriteStopsTheRun) {
  TFullBuffer full;
  std::ostream out(&full);
  std::ostringstream err;
  TScriptHost host(draw, out, err);
  TTextSource source("? Version\nTitle = \"after\"\n");
  std::string reason;
  EXPECT_EQ(host.Run(source, "s.pv", reason), TRunStatus::OutputFailed);
  EXPECT_EQ(draw.Control().Title(), "");  // the run stopped at the line that could not print
}

}  // namespace
}  // namespace pv::script
