// Value formatting: number patterns, prefixes and suffixes, percentages, text measuring.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/drawgraph.h"
#include "platform/NumberText.h"

namespace pv {

namespace {

// Decimals is not validated, so a host can ask for two billion places: the pattern, and every
// text made with it, would take gigabytes. No bitmap is wider than 65535 pixels and every digit
// is at least a pixel wide, so places beyond that count change nothing that can be seen.
constexpr std::int64_t kMaxPlaces = 65535;

std::string Pattern(std::int32_t decimals, bool grouped) {
  std::string p = grouped ? "#,##0." : "0.";
  const std::int64_t places = std::min<std::int64_t>(std::abs(std::int64_t{decimals}), kMaxPlaces);
  p.append(static_cast<std::size_t>(places), decimals > 0 ? '#' : '0');
  return p;
}

// The minus sign stays in front of the prefix: -$5, not $-5.
std::string Affix(std::string_view text, std::string_view prefix, std::string_view suffix) {
  std::string out;
  out.reserve(text.size() + prefix.size() + suffix.size());
  if (!text.empty() && text.front() == '-') {
    out += '-';
    text.remove_prefix(1);
  }
  out += prefix;
  out += text;
  out += suffix;
  return out;
}

}  // namespace

std::string TDrawGraph::ValueFormatPattern() const { return Pattern(FDecimals, FShowSeparator); }
std::string TDrawGraph::XValueFormatPattern() const {
  return Pattern(FDecimals, FShowSeparator || FShowSeparatorX);
}
std::string TDrawGraph::YValueFormatPattern() const {
  return Pattern(FDecimals, FShowSeparator || FShowSeparatorY);
}

std::string TDrawGraph::ApplyAffixes(std::string_view text) const {
  return Affix(text, FPrefix, FSuffix);
}
std::string TDrawGraph::ApplyXAffixes(std::string_view text) const {
  return Affix(text, FPrefix.empty() ? FPrefixX : FPrefix, FSuffix.empty() ? FSuffixX : FSuffix);
}
std::string TDrawGraph::ApplyYAffixes(std::string_view text) const {
  return Affix(text, FPrefix.empty() ? FPrefixY : FPrefix, FSuffix.empty() ? FSuffixY : FSuffix);
}

std::string TDrawGraph::ValueText(double value) const {
  return ApplyAffixes(FormatFloat(ValueFormatPattern(), value));
}
std::string TDrawGraph::XValueText(double value) const {
  return ApplyXAffixes(FormatFloat(XValueFormatPattern(), value));
}
std::string TDrawGraph::YValueText(double value) const {
  return ApplyYAffixes(FormatFloat(YValueFormatPattern(), value));
}

std::string TDrawGraph::PercentText(double value, double hundred_over_total) const {
  return FormatFloat(ValueFormatPattern(), std::fabs(value) * hundred_over_total) + "%";
}

std::int32_t TDrawGraph::MeasureTextWidth(std::string_view text) {
  return FCanvas->TextExtent(text).cx;
}
std::int32_t TDrawGraph::MeasureTextHeight(std::string_view text) {
  return FCanvas->TextExtent(text).cy;
}

}  // namespace pv
