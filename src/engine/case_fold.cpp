// Unicode simple case folding over UTF-8 texts, from a generated table.
#include "engine/case_fold.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace pv {

namespace {

struct FoldPair {
  std::uint32_t from;
  std::uint32_t to;
};

constexpr FoldPair kFolds[] = {
#include "engine/case_fold_table.inc"
};

constexpr bool SortedByCodePoint() {
  for (std::size_t i = 1; i < std::size(kFolds); ++i) {
    if (!(kFolds[i - 1].from < kFolds[i].from)) return false;
  }
  return true;
}
static_assert(SortedByCodePoint(), "the case folding table must be sorted without repeats");

// The code point starting at `at`, advancing past it; kInvalidByte + the byte (advancing one
// byte) where no valid sequence starts.
char32_t DecodeStrict(std::string_view s, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(at);
  if (b0 < 0x80) {
    ++at;
    return b0;
  }
  // The sequence length, the lead byte's bits, and the smallest code point of that length (so
  // that overlong forms stay invalid).
  std::size_t len = 0;
  char32_t c = 0;
  char32_t min = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    c = b0 & 0x1Fu;
    min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    c = b0 & 0x0Fu;
    min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    c = b0 & 0x07u;
    min = 0x10000;
  }
  bool ok = len != 0 && s.size() - at >= len;
  for (std::size_t k = 1; ok && k < len; ++k) {
    const unsigned char b = byte(at + k);
    ok = (b & 0xC0u) == 0x80u;
    c = (c << 6) | (b & 0x3Fu);
  }
  if (!ok || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++at;
    return kInvalidByte + b0;
  }
  at += len;
  return c;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

char32_t FoldCodePoint(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
  const auto it = std::lower_bound(std::begin(kFolds), std::end(kFolds), c,
                                   [](const FoldPair& p, char32_t v) { return p.from < v; });
  return it != std::end(kFolds) && it->from == c ? static_cast<char32_t>(it->to) : c;
}

char32_t NextFoldedUnit(std::string_view text, std::size_t& at) {
  const char32_t c = DecodeStrict(text, at);
  return c >= kInvalidByte ? c : FoldCodePoint(c);
}

std::string FoldCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const char32_t u = NextFoldedUnit(text, at);
    if (u >= kInvalidByte) {
      out += static_cast<char>(u - kInvalidByte);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

bool SameFoldedText(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (NextFoldedUnit(a, i) != NextFoldedUnit(b, j)) return false;
  }
  return i == a.size() && j == b.size();
}

bool SameAsciiText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace pv
