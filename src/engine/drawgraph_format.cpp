// Value formatting: number patterns, prefixes and suffixes, percentages, text measuring.
#include <cmath>

#include "engine/drawgraph.h"
#include "platform/NumberText.h"

namespace pv {

namespace {

std::string Pattern(std::int32_t decimals, bool grouped) {
  std::string p = grouped ? "#,##0." : "0.";
  if (decimals > 0) p.append(static_cast<std::size_t>(decimals), '#');
  if (decimals < 0) p.append(static_cast<std::size_t>(-static_cast<std::int64_t>(decimals)), '0');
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
