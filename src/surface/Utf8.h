// UTF-8 code point by code point, for every layer that walks a text: drawing, measuring and
// case folding all read a text the same way.
//
//   for (std::size_t at = 0; at < text.size();) {
//     const char32_t c = pv::DecodeUtf8(text, at);
//     if (c == pv::kNotUtf8) { /* text[at - 1] starts no valid sequence */ }
//   }
//   pv::AppendUtf8(out, U'\u20AC');   // "\xE2\x82\xAC"
//
// Only complete, shortest-form sequences of a scalar value decode. A byte that starts anything
// else (a stray continuation byte, an overlong form, a surrogate, a value above U+10FFFF, a
// sequence cut off by a bad byte or by the end of the text) decodes as kNotUtf8 on its own,
// and decoding goes on with the next byte. What that byte means is the caller's choice:
// drawing shows U+FFFD, case folding keeps the byte as it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pv {

inline constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

namespace detail {
char32_t DecodeUtf8Sequence(std::string_view text, std::size_t& at);
}  // namespace detail

// The code point that starts at text[at] (at < text.size()), moving at past it; kNotUtf8,
// moving at past one byte, where no valid sequence starts.
inline char32_t DecodeUtf8(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  return detail::DecodeUtf8Sequence(text, at);
}

// Appends the UTF-8 form of a scalar value (not a surrogate, at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t c);

}  // namespace pv
