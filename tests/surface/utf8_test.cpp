// The UTF-8 reader that drawing and case folding share: which byte sequences decode, and that a
// byte starting anything else is passed over on its own so that the next byte is read afresh.
#include "surface/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace pv {
namespace {

// The value DecodeUtf8 gives for each byte that starts no valid sequence; the cases below expect
// one of these for every such byte.
constexpr char32_t kBad = kNotUtf8;

// Decodes the whole text by calling DecodeUtf8 again and again, each call returning one value and
// moving `at` past what it read. Each call is expected to move `at` forward and stay within the
// text.
std::u32string DecodeAll(std::string_view text) {
  std::u32string units;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t before = at;
    units += DecodeUtf8(text, at);
    EXPECT_GT(at, before);
    EXPECT_LE(at, text.size());
  }
  return units;
}

// A rejected byte yields one kBad and only that byte is passed over. So "\xE0\x9F\xBF" gives three
// kBad, not one, and in "\xC3(" the '(' is not a continuation byte, so it decodes as '(' after the
// kBad.
TEST(Utf8, DecodesShortestFormsAndPassesOverEveryOtherByteAlone) {
  struct Case {
    const char* what;
    std::string bytes;
    std::u32string units;
  };
  // The first case is built with an explicit length of 3 so the embedded NUL is kept rather than
  // ending the string.
  const Case cases[] = {
      {"ASCII and NUL", std::string("A\0\x7F", 3), {U'A', 0, 0x7F}},
      {"two bytes, smallest and largest", "\xC2\x80\xDF\xBF", U"\u0080\u07FF"},
      {"three bytes, smallest and largest", "\xE0\xA0\x80\xEF\xBF\xBF", U"\u0800\uFFFF"},
      {"either side of the surrogates", "\xED\x9F\xBF\xEE\x80\x80", U"\uD7FF\uE000"},
      {"four bytes, smallest and largest", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
       U"\U00010000\U0010FFFF"},
      {"overlong two bytes", "\xC0\xAF\xC1\xBF", {kBad, kBad, kBad, kBad}},
      {"overlong three bytes", "\xE0\x9F\xBF", {kBad, kBad, kBad}},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", {kBad, kBad, kBad, kBad}},
      {"surrogate", "\xED\xA0\x80", {kBad, kBad, kBad}},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}},
      {"lead bytes that never start a sequence", "\xF5\x80\xFE\xFF", {kBad, kBad, kBad, kBad}},
      {"stray continuation byte", "a\x80" "b", {U'a', kBad, U'b'}},
      {"bad continuation: the next byte is read afresh", "\xC3(", {kBad, U'('}},
      {"cut off by a letter", "\xE2\x82" "A", {kBad, kBad, U'A'}},
      {"cut off by a new sequence", "\xE2\xC3\xA9", {kBad, U'\u00E9'}},
      {"cut off by the end", "x\xF0\x9F\x98", {U'x', kBad, kBad, kBad}},
      {"empty", "", U""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DecodeAll(c.bytes), c.units);
  }
}

TEST(Utf8, WritesTheShortestForm) {
  struct Case {
    char32_t c;
    std::string bytes;
  };
  const Case cases[] = {
      {U'\0', std::string(1, '\0')}, {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},            {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},       {0x20AC, "\xE2\x82\xAC"},
      {0xFFFF, "\xEF\xBF\xBF"},      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    // Starting from "<" checks that AppendUtf8 adds to what the string holds instead of replacing
    // it.
    std::string out = "<";
    AppendUtf8(out, c.c);
    EXPECT_EQ(out, "<" + c.bytes) << std::hex << static_cast<unsigned>(c.c);
  }
}

// Round-trips every scalar value, 0x110000 minus the 2048 surrogates. ASSERT stops at the first
// mismatch, and `at == size` checks that decoding read exactly the bytes written.
TEST(Utf8, EveryScalarValueReadsBackAsWritten) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string bytes;
    AppendUtf8(bytes, c);
    std::size_t at = 0;
    ASSERT_EQ(DecodeUtf8(bytes, at), c);
    ASSERT_EQ(at, bytes.size());
  }
}

}  // namespace
}  // namespace pv
