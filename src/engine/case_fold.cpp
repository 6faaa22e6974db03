// Unicode simple case folding over UTF-8 texts, from a generated table.
#include "engine/case_fold.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "surface/Utf8.h"

namespace pv {

namespace {

struct FoldPair {
  std::uint32_t from;
  std::uint32_t to;
};

// The case folding pairs from the generated table. The binary search in FoldCodePoint depends on
// them being sorted by `from` in strictly ascending order, and the static_assert below enforces
// that at compile time.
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

}  // namespace

char32_t FoldCodePoint(char32_t c) {
  // ASCII takes a fast path that skips the table: only A to Z change, by adding the distance from
  // 'A' to 'a'.
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
  // lower_bound finds the first pair whose `from` is not below c. The fold applies only when that
  // pair's `from` equals c; otherwise c comes back unchanged.
  const auto it = std::lower_bound(std::begin(kFolds), std::end(kFolds), c,
                                   [](const FoldPair& p, char32_t v) { return p.from < v; });
  return it != std::end(kFolds) && it->from == c ? static_cast<char32_t>(it->to) : c;
}

char32_t NextFoldedUnit(std::string_view text, std::size_t& at) {
  const char32_t c = DecodeUtf8(text, at);
  // When decoding fails, the unit becomes kInvalidByte plus the byte at at - 1. Such units lie
  // above every code point, so a bad byte never equals a folded character.
  return c == kNotUtf8 ? kInvalidByte + static_cast<unsigned char>(text[at - 1])
                       : FoldCodePoint(c);
}

std::string FoldCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const char32_t u = NextFoldedUnit(text, at);
    // Units at or above kInvalidByte are written back as their original single byte instead of
    // being encoded as UTF-8.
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
    // Each text advances by its own unit lengths, so the two indexes can move by different byte
    // counts per step.
    if (NextFoldedUnit(a, i) != NextFoldedUnit(b, j)) return false;
  }
  // The texts match only when both are used up together; if either has units left over, they
  // differ.
  return i == a.size() && j == b.size();
}

bool SameAsciiText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only A to Z are lowered, by adding 32; every other byte, including non-ASCII ones, must
    // match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace pv
