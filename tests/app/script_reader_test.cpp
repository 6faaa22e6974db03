// The script reader: lines come out the same however the bytes arrive, and a line without end
// cannot take all memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plotvane/ScriptReader.h"

namespace pv::script {
namespace {

// Hands out at most `step` bytes a read, as a pipe or a slow device may.
class TTrickleSource : public TByteSource {
 public:
  TTrickleSource(std::string_view text, std::size_t step) : text_(text), step_(step) {}
  std::ptrdiff_t Read(char* buffer, std::size_t size, std::string&) override {
    const std::size_t n = std::min({size, step_, text_.size()});
    text_.copy(buffer, n);
    text_.remove_prefix(n);
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  std::string_view text_;
  std::size_t step_;
};

std::vector<std::string> ReadAll(TByteSource& source, std::string* error = nullptr) {
  TScriptReader reader(source);
  std::vector<std::string> lines;
  for (std::string line; reader.Next(line);) lines.push_back(line);
  if (error != nullptr) *error = reader.Error();
  return lines;
}

std::string Utf16(std::u16string_view text, bool little) {
  std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
  for (const char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    bytes += little ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

TEST(ScriptReader, LinesDoNotDependOnHowTheBytesArrive) {
  // Lines longer than the reader's chunk of 64 KiB, a surrogate pair, CRLF and a last line
  // without an end.
  const std::u16string longLine(70000, u'\u00e9');
  const std::u16string text = u"? \U0001D11E\r\n" + longLine + u"\n\n" + longLine + u"x\r\nend";
  const std::string utf8Long = [&] {
    std::string s;
    for (std::size_t i = 0; i < longLine.size(); ++i) s += "\xC3\xA9";
    return s;
  }();
  const std::vector<std::string> expected = {"? \xF0\x9D\x84\x9E", utf8Long, "", utf8Long + "x",
                                             "end"};
  const std::string utf8 =
      "\xEF\xBB\xBF" + expected[0] + "\r\n" + utf8Long + "\n\n" + utf8Long + "x\r\nend";
  for (const std::string& bytes : {utf8, Utf16(text, true), Utf16(text, false)}) {
    for (const std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
      TTrickleSource source(bytes, step);
      std::string error;
      const std::vector<std::string> lines = ReadAll(source, &error);
      EXPECT_TRUE(lines == expected) << "step " << step << ", " << lines.size() << " lines";
      EXPECT_EQ(error, "");
    }
  }
}

TEST(ScriptReader, EmptyScriptsAndMarksAlone) {
  for (const std::string_view bytes : {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"}) {
    TTextSource source(bytes);
    std::string error;
    EXPECT_TRUE(ReadAll(source, &error).empty());
    EXPECT_EQ(error, "");
  }
  TTextSource one("\n");
  EXPECT_EQ(ReadAll(one), std::vector<std::string>{""});
}

// A text in memory is lent to the reader rather than copied; its lines and its encoding errors
// must be those of the same bytes read a few at a time. Bad bytes (NUL, bytes that are not
// UTF-8) sit at every place of the eight-byte words the check takes at once, and both orders of
// a NUL and a bad byte on one line are tried: the first one is reported.
TEST(ScriptReader, TextsInMemoryReadAsTheSameBytesArrivingInPieces) {
  std::vector<std::string> scripts = {"a\r\nb\n\nc", "\xEF\xBB\xBF? 1\n? 2\n", "x\ny\n\xC3\xA9\r\n"};
  // Each with what the reader says about it at column 1 ("" where the bytes are good UTF-8).
  const std::pair<std::string_view, std::string_view> kInserts[] = {
      {std::string_view("\0", 1), "line 2 holds a NUL byte at column 1"},
      {"\xE9", "line 2 is not UTF-8 (byte 0xE9 at column 1)"},
      {"\xED\xA0\x80", "line 2 is not UTF-8 (byte 0xED at column 1)"},
      {"\xC3\xA9", ""},
      {"\xF0\x9D\x84\x9E", ""}};
  for (std::size_t at = 0; at < 18; ++at) {
    for (const auto& [bad, said] : kInserts) {
      std::string line(20, 'q');
      line.insert(at, bad);
      const std::string script = "? 1\n" + line + "\n? 2\n";
      TTextSource source(script);
      std::string error;
      const std::vector<std::string> lines = ReadAll(source, &error);
      if (said.empty()) {
        EXPECT_EQ(lines, (std::vector<std::string>{"? 1", line, "? 2"}));
        EXPECT_EQ(error, "");
      } else {
        std::string expected(said);
        expected.replace(expected.size() - (expected.back() == ')' ? 2 : 1), 1,
                         std::to_string(at + 1));
        EXPECT_EQ(lines, std::vector<std::string>{"? 1"});
        EXPECT_NE(error.find(expected), std::string::npos) << error << " / " << expected;
      }
      scripts.push_back(script);
    }
    std::string both(20, 'q');
    both.insert(at, std::string("\0", 1));
    both.insert(at + 3, "\xFF");
    scripts.push_back(both);
    std::string reversed(20, 'q');
    reversed.insert(at, "\xFF");
    reversed.insert(at + 3, std::string("\0", 1));
    scripts.push_back(reversed);
  }
  // Long scripts, checked a block at a time: a character of two to four bytes across the end
  // of a block, and a bad byte far down, are found on the line they are on.
  for (std::size_t shift = 0; shift < 4; ++shift) {
    std::string script;
    while (script.size() < 65530 + shift) script += "? 1\n";
    script += "AddPoint 1, 2, 3, \"\xF0\x9D\x84\x9E \xC3\xA9\"\n";
    while (script.size() < 150000) script += "? 22\n";
    scripts.push_back(script);
    script += "? \"caf\xE9\"\n? 3\n";
    scripts.push_back(script);
  }
  for (const std::string& bytes : scripts) {
    TTextSource inMemory(bytes);
    std::string lentError;
    const std::vector<std::string> lent = ReadAll(inMemory, &lentError);
    if (const std::size_t cafe = bytes.find("? \"caf\xE9"); cafe != std::string::npos) {
      const auto before = static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() +
                                                     static_cast<std::ptrdiff_t>(cafe), '\n'));
      EXPECT_EQ(lent.size(), before);
      EXPECT_NE(lentError.find("line " + std::to_string(before + 1) +
                               " is not UTF-8 (byte 0xE9 at column 7)"),
                std::string::npos)
          << lentError;
    }
    for (const std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
      if (bytes.size() > 1000 && step == 1) continue;  // a read a byte takes too long there
      TTrickleSource pieces(bytes, step);
      std::string error;
      ASSERT_EQ(ReadAll(pieces, &error), lent) << bytes.substr(0, 100);
      ASSERT_EQ(error, lentError) << bytes.substr(0, 100);
    }
  }
  // The lines of a text in memory are views of it: nothing was copied.
  const std::string text = "? 1\nAddPoint 1, 2, 3, \"s\"\r\n";
  TTextSource source(text);
  TScriptReader reader(source);
  std::string_view line;
  ASSERT_TRUE(reader.Next(line));
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(line, "AddPoint 1, 2, 3, \"s\"");
  EXPECT_EQ(line.data(), text.data() + 4);
  EXPECT_FALSE(reader.Next(line));
  EXPECT_EQ(reader.Error(), "");
}

// An endless line, as `yes | tr -d '\n'` gives: the reader stops at its limit.
TEST(ScriptReader, ALineWithoutEndStopsAtTheLimit) {
  class TEndless : public TByteSource {
   public:
    std::ptrdiff_t Read(char* buffer, std::size_t size, std::string&) override {
      std::fill_n(buffer, size, 'y');
      given += size;
      return static_cast<std::ptrdiff_t>(size);
    }
    std::size_t given = 0;
  } endless;
  std::string error;
  EXPECT_TRUE(ReadAll(endless, &error).empty());
  EXPECT_EQ(error, "line 1 is longer than " + std::to_string(kMaxLineBytes) + " bytes");
  EXPECT_LE(endless.given, kMaxLineBytes + (std::size_t{1} << 17));
}

}  // namespace
}  // namespace pv::script
