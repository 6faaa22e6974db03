// Letter case of data texts. Item names and axis label keys are compared without regard to
// letter case, for every letter: the simple case folding of Unicode, the same on every machine
// and in every locale. Names of settings and members stay ASCII (SameAsciiText).
//
//   pv::FoldCase("ÉTÉ")            -> "été"
//   pv::SameFoldedText("Ωμέγα", "ΩΜΈΓΑ") -> true
//   pv::FoldCase("Stra\xDF" "e")   -> "stra\xDF" "e"  (bytes that are not UTF-8 stay as they are)
#pragma once

#include <string>
#include <string_view>

namespace pv {

// The simple case folding of one code point: itself when it has none.
char32_t FoldCodePoint(char32_t c);

// The text with every code point folded. Texts are UTF-8; a byte that does not start a valid
// sequence (stray continuation bytes, overlong forms, surrogates, cut-off sequences) is kept
// as it is, so such texts compare byte by byte.
std::string FoldCase(std::string_view text);

// One unit of a text as case-insensitive comparisons see it: a folded code point, or a byte
// that is not valid UTF-8 (kInvalidByte + the byte). Units compare equal exactly where FoldCase
// gives equal texts.
inline constexpr char32_t kInvalidByte = 0x110000;
char32_t NextFoldedUnit(std::string_view text, std::size_t& at);

bool SameFoldedText(std::string_view a, std::string_view b);

// Equal ignoring the case of the ASCII letters only: names of settings and members.
bool SameAsciiText(std::string_view a, std::string_view b);

}  // namespace pv
