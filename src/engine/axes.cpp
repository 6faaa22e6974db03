// Value axes, grid and the line x axis: the data extremes, the scale calibration, the three axis
// passes, the grid, the label-replacement lookups, the date texts, and the value-to-pixel
// helpers the chart passes share.
//
// Sections: helpers; data extremes; CalibrateScale and the scale set-up; graduation walking;
// labels and dates; DrawGrid; DrawVValueAxis; DrawHValueAxis; DrawLineXAxis; mapping.
//
// All three passes count graduations outward from the origin, each one rounded from its own
// multiple of the pixel step P, so marks, labels and grid lines of one scale always agree.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/drawgraph.h"
#include "platform/DateTimeFormat.h"
#include "platform/Exception.h"
#include "platform/FormatSettings.h"
#include "platform/NumberText.h"

namespace pv {

// ---------------------------------------------------------------------------------------------
// Helpers

std::int32_t RoundHalfEven(double v) {
  const double r = std::nearbyint(v);
  if (!(r > INT_MIN)) return r != r ? 0 : INT_MIN;
  if (r >= INT_MAX) return INT_MAX;
  return static_cast<std::int32_t>(r);
}

namespace {

// The value rounded up, within the 64-bit range; NaN counts as 0.
std::int64_t CeilInt64(double v) {
  const double c = std::ceil(v);
  if (!(c == c)) return 0;
  if (c >= 9223372036854775807.0) return INT64_MAX;
  if (c <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<std::int64_t>(c);
}

std::int32_t CeilInt32(double v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(CeilInt64(v), INT32_MIN, INT32_MAX));
}

// 10^k as the single-precision number it was always worked out as; past the float range it is
// infinite.
double SinglePow10(std::int64_t k) {
  if (k > 38) return std::numeric_limits<double>::infinity();
  return static_cast<double>(static_cast<float>(std::pow(10.0, static_cast<double>(k))));
}

// Round(a) mod n = 0 and the evenness of Round(a), in floating point: the span can be far beyond
// any integer type, and fmod of whole numbers is exact.
bool RoundedDivisibleBy(double a, double n) {
  return std::fmod(std::nearbyint(a), n) == 0;
}
bool RoundedEven(double a) {
  return std::fmod(std::nearbyint(a), 2.0) == 0;
}

// The pixel distance of graduation i from the origin, as a double so that no cast can overflow.
double GradPixels(double i, double P) {
  return std::nearbyint(i * P);
}

// The whole number after i: past 2^53 whole numbers are no longer all there, so the next double.
double After(double i) {
  const double next = i + 1;
  return next > i ? next : std::nextafter(i, std::numeric_limits<double>::infinity());
}

// The largest whole number x in [lo, hi) with !past(x), given !past(lo) and past(hi), where past
// never turns false again as x grows.
template <typename Past>
double LastBefore(double lo, double hi, Past past) {
  for (;;) {
    double mid = lo + std::floor((hi - lo) / 2);
    if (!(mid > lo)) mid = After(lo);
    if (!(mid < hi)) return lo;
    (past(mid) ? hi : lo) = mid;
  }
}

// The pixel row (distance from the origin, unsigned) of graduation i.
double RowOf(double i, double P) {
  return std::fabs(GradPixels(i, P));
}

// The last graduation, no later than `last`, on the row of graduation i. Rows never fall as i
// grows. A first guess from the row's end, then halving between a graduation known to lie on
// the row and one known to lie past it.
double LastOnRow(double i, double P, double last) {
  const double row = RowOf(i, P);
  if (!(RowOf(last, P) > row)) return last;
  double lo = i;     // on the row
  double hi = last;  // past it
  const double guess = std::floor((row + 0.5) / std::fabs(P));
  for (const double g : {guess - 1, guess, guess + 1}) {
    if (!(g > lo && g < hi)) continue;
    if (RowOf(g, P) > row) {
      hi = g;
      break;
    }
    lo = g;
  }
  return LastBefore(lo, hi, [&](double x) { return RowOf(x, P) > row; });
}

// The canvas's label font with a turning, as the vertical labels are written.
TFont TurnedFont(const TFont& font, int escapement) {
  TFont turned = font;
  turned.Escapement = escapement;
  return turned;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Data extremes. Every value counts rounded up, so an extreme of 12.1 calibrates as 13.

std::int64_t TDrawGraph::BarValueExtreme() const {
  std::int64_t a = 0;
  for (double v : ValueList) a = std::max(a, CeilInt64(v));
  if (FShowPercent && Total != 0) a = CeilInt64(static_cast<double>(a) * (100 / Total));
  if (a == 0) {
    for (double v : ValueList) a = std::min(a, CeilInt64(v));
  }
  return a;
}

std::int64_t TDrawGraph::PointYExtreme() const {
  std::int64_t a = 0;
  for (const TPointList::Series& s : Points.Groups()) {
    for (const TLinePoint& p : s.Points) a = std::max(a, CeilInt64(p.Y));
  }
  return a;
}

std::int64_t TDrawGraph::PointXExtreme() const {
  std::int64_t a = 0;
  for (const TPointList::Series& s : Points.Groups()) {
    for (const TLinePoint& p : s.Points) a = std::max(a, CeilInt64(p.X));
  }
  return a;
}

std::int32_t TDrawGraph::StackedValueExtreme() const {
  // Group totals of whole values; the sums stop at the ends of the 32-bit range.
  std::vector<std::int64_t> sums(StackedGroupList.size(), 0);
  for (std::size_t i = 0; i < StackedValueList.size(); ++i) {
    const std::string group = EntryNamePart(StackedNameList, static_cast<std::int32_t>(i));
    const auto g = StackedGroupIndex.find(group);
    if (g == StackedGroupIndex.end()) continue;
    const std::int32_t v = CeilInt32(StackedValueList[i]);
    sums[g->second] = std::clamp<std::int64_t>(sums[g->second] + v, INT32_MIN, INT32_MAX);
  }
  std::int64_t a = 0;
  for (std::int64_t s : sums) a = std::max(a, s);
  if (a == 0) {
    for (double v : StackedValueList) a = std::min<std::int64_t>(a, CeilInt32(v));
  }
  return static_cast<std::int32_t>(a);
}

// ---------------------------------------------------------------------------------------------
// CalibrateScale and the scale set-up

void TDrawGraph::CalibrateScale(double& Grad, double& Top, double& Offset, std::int64_t e,
                                std::uint16_t L) const {
  // The leading power of ten of the extreme.
  std::int64_t k = 0;
  while (std::trunc(static_cast<double>(e) / SinglePow10(k)) >= 10) ++k;
  if (e >= 2 && e <= 9 && e % 2 != 0) ++e;
  if (e == 0) e = 1;
  const double p = SinglePow10(k);
  if (Top == 0) {
    const double f = std::nearbyint(p);
    if (std::fmod(static_cast<double>(e), f) == 0) {
      Top = static_cast<double>(e);
    } else {
      Top = std::nearbyint((std::trunc(static_cast<double>(e) / p) + 1) * p);
    }
    if (FShowPercent && Top > 100) Top = 100;
  }

  // Graduations about F x i pixels apart: an even division of the span beats an even step,
  // which beats anything else; among equals the spacing nearest six times the font size wins.
  // A font of no size counts as one point rather than dividing by zero.
  std::int32_t F = FLabelFont->Size();
  if (F == 0) F = 1;
  const double span = Top - Offset;
  int best = 3;
  std::int32_t m = 2;
  for (std::int32_t i = 2; i <= 10; ++i) {
    const std::int32_t n = L / (F * i);
    if (n == 0) break;
    const int score = RoundedDivisibleBy(span, n) ? 1 : RoundedEven(span / n) ? 2 : 3;
    if (score < best) {
      best = score;
      m = i;
    } else if (score == best && std::abs(6 - i) < std::abs(6 - m)) {
      m = i;
    }
  }
  const std::int32_t n = L / (F * m);
  if (Grad == 0) {
    if (n != 0) {
      Grad = std::nearbyint(span / n);
      if (Grad == 0) Grad = 1;
    } else {
      Grad = static_cast<double>(e);
    }
  }
  Grad = std::fabs(Grad);
}

namespace {

// What the scale set-up leaves for drawing one axis.
struct AxisScale {
  double P = 0;  // pixels per graduation step
  double pixels_per_unit = 1;
};

// The scale set-up shared by the passes. `signed_span`: the horizontal value axis divides by the
// signed span on its usual side.
AxisScale SetUpScale(const TDrawGraph& g, double& Grad, double& Top, double& Offset, std::int64_t e,
                     std::int32_t L, std::int32_t N, bool signed_span = false) {
  if (Top != 0 && Offset >= Top) Offset = 0;
  if (Top == 0 || Grad == 0) g.CalibrateScale(Grad, Top, Offset, e, static_cast<std::uint16_t>(L));
  AxisScale s;
  const double S = Top - Offset;
  if (e > 0 || N == 0) {
    if (S != 0) {
      s.P = L * (Grad / (signed_span ? S : std::fabs(S)));
      s.pixels_per_unit = L / std::fabs(S);
    }
  } else if (std::fabs(S) != 0) {
    // Data never above 0: the whole span goes into the negative part of the axis.
    s.P = N * (Grad / std::fabs(S));
    s.pixels_per_unit = N / std::fabs(S);
  }
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Graduation walking

namespace {

// Dense axes. Every graduation is drawn as long as there are at most
// max(kFullAxisWalkFloor, kFullWalkPerPixel x axis pixels) of them on a side. Beyond that rows
// hold dozens of graduations each, and a row gets only the last graduation the full walk draws
// on it, the one whose label it leaves on top (with replacement labels, the last that shows a
// label). Marks and grid lines repeat exactly. A later label on a row covers an earlier one
// when it has a background and is at least as wide (numbers of one sign, growing away from the
// origin, or labels of one width): the pixels are then those of the full walk. Where an earlier
// label is wider, or labels have no background, the full walk would leave a smear of dozens of
// overlaid texts; the thinned one leaves the top one.
constexpr double kFullWalkPerPixel = 64;

// Replacement labels show only on graduations whose number, as the label shows it, is a key of
// the label list; a thinned row then ends at its last graduation with a label. Numbers and keys
// carry one sign so that they grow with the walk on either side of the origin.
struct ShownKeys {
  std::vector<double> keys;                             // ascending
  std::function<std::optional<double>(double)> number;  // of graduation i, as shown
};

// The last graduation in [first, last] that shows a replacement label, or `last` when none does.
double LastLabelled(const ShownKeys& s, double first, double last) {
  const std::optional<double> lo = s.number(first);
  const std::optional<double> hi = s.number(last);
  if (!lo || !hi || std::binary_search(s.keys.begin(), s.keys.end(), *hi)) return last;
  double top = last;
  for (auto it = std::upper_bound(s.keys.begin(), s.keys.end(), *hi); it != s.keys.begin();) {
    const double k = *--it;
    if (k < *lo) break;
    const auto past = [&](double x) {
      const std::optional<double> n = s.number(x);
      return !n || *n > k;
    };
    const double j = past(top) ? LastBefore(first, top, past) : top;
    const std::optional<double> n = s.number(j);
    if (n && *n == k) return j;
    top = j;
  }
  return last;
}

// Walks the graduations of one side of an axis: i = 1, 2, ... up to `count`, leaving when
// `beyond_top(i)` says the value passes the top of the scale or the pixel distance passes
// `limit` (when `limit` is given). `draw(i, pixels)` draws one graduation; `beyond_top(i)` is
// always asked about i just before i is drawn. `axis_pixels`: the length of the whole axis.
template <typename BeyondTop, typename Draw>
void WalkGraduations(double floor, double P, double count, std::optional<std::int32_t> limit,
                     std::int32_t axis_pixels, BeyondTop beyond_top, Draw draw,
                     const ShownKeys* shown = nullptr) {
  const double a = std::fabs(P);
  double n = count;
  if (limit && a > 0) n = std::min(n, (*limit + 1.0) / a + 1);
  if (n <= std::max(floor, kFullWalkPerPixel * std::max(axis_pixels, 0))) {
    for (double i = 1; i <= count && std::isfinite(i); i = After(i)) {
      if (beyond_top(i)) break;
      const double d = GradPixels(i, P);
      if (limit && d > *limit) break;
      draw(i, RoundHalfEven(d));
    }
    return;
  }
  // Thinned: one graduation per row, the last of the row (with replacement labels, the last
  // that shows one).
  const double end = std::min(std::floor(count), std::numeric_limits<double>::max());
  for (double i = 1; i <= end;) {
    if (beyond_top(i)) break;
    const double d = GradPixels(i, P);
    if (limit && d > *limit) break;
    double last = LastOnRow(i, P, end);
    bool stop = false;
    if (last > i && beyond_top(last)) {
      last = LastBefore(i, last, beyond_top);
      stop = true;
    }
    if (shown != nullptr && last > i) last = LastLabelled(*shown, i, last);
    beyond_top(last);  // its own text, as the full walk works it out before drawing
    draw(last, RoundHalfEven(d));
    if (stop || !(last < end)) break;
    i = After(last);
  }
}

constexpr double kNoCount = std::numeric_limits<double>::infinity();

// Whether the graduation value v passes the top of the scale, compared at one decimal more than
// the labels show.
bool PassesTop(double v, double top, std::int32_t decimals) {
  const double p = SinglePow10(std::abs(static_cast<std::int64_t>(decimals)) + 1);
  return std::nearbyint(v * p) > std::nearbyint(std::fabs(top) * p);
}

}  // namespace


// ---------------------------------------------------------------------------------------------
// Labels and dates

namespace {

// The number a label text shows: thousands separators left out, read with the locale.
std::string WithoutThousands(std::string_view text) {
  const std::string thousands = GetFormatSettings().ThousandSeparator;
  std::string plain(text);
  if (!thousands.empty()) {
    for (std::size_t at = plain.find(thousands); at != std::string::npos;
         at = plain.find(thousands, at)) {
      plain.erase(at, thousands.size());
    }
  }
  return plain;
}

std::string LabelLookup(const TAxisLabelList& list, std::string_view text) {
  const std::string plain = WithoutThousands(text);
  const std::optional<double> value = TryStrToFloat(plain);
  if (!value) throw EConvertError("'" + plain + "' is not a valid floating point value");
  const std::optional<std::string_view> label = list.Find(FloatToStrGeneral(*value, 15));
  return label ? std::string(*label) : std::string();
}

// The keys of a label list as numbers for a walk whose labels are text(i), growing with i when
// sign is 1 and shrinking when it is -1.
template <typename Text>
ShownKeys KeysOf(const TAxisLabelList& list, int sign, Text text) {
  ShownKeys s;
  for (const std::string& e : list.Entries()) {
    const std::optional<double> k = TryStrToFloat(std::string_view(e).substr(0, e.find('=')));
    if (k) s.keys.push_back(sign * *k);
  }
  std::sort(s.keys.begin(), s.keys.end());
  s.number = [sign, text](double i) -> std::optional<double> {
    const std::optional<double> n = TryStrToFloat(WithoutThousands(text(i)));
    if (!n) return std::nullopt;
    return sign * *n;
  };
  return s;
}

}  // namespace

std::string TDrawGraph::YAxisLabelText(std::string_view text) const {
  return LabelLookup(YAxisValues, text);
}
std::string TDrawGraph::XAxisLabelText(std::string_view text) const {
  return LabelLookup(XAxisValues, text);
}

std::string TDrawGraph::DateAxisText(double value) {
  const std::shared_ptr<const TFormatSettings> locale = FormatSettingsSnapshot();
  DefaultShortDate = locale->ShortDateFormat;
  DefaultLongTime = locale->LongTimeFormat;
  const std::string& date_pattern = FDateFormat.empty() ? DefaultShortDate : FDateFormat;
  const std::string& time_pattern = FTimeFormat.empty() ? DefaultLongTime : FTimeFormat;
  std::string text;
  switch (FDateTimeFormat) {
    case dtDate:
      text = FormatDateTime(date_pattern, value);
      break;
    case dtTime:
      text = FormatDateTime(time_pattern, value);
      break;
    case dtDateTime:
    default:
      text = FormatDateTime(date_pattern, value);
      // Midnight shows the date alone.
      if (value - std::trunc(value) != 0) {
        text += ' ';
        text += FormatDateTime(time_pattern, value);
      }
      break;
  }
  return text.empty() ? " " : text;
}

// ---------------------------------------------------------------------------------------------
// The data extreme of the value axis for each graph type.

namespace {

std::int64_t ValueAxisExtreme(TDrawGraph& g, TGraphType type, bool show_lines_with_bars,
                              bool has_points) {
  switch (type) {
    case dgtVBar:
    case dgtHBar: {
      std::int64_t e = g.BarValueExtreme();
      if (show_lines_with_bars && has_points) e = std::max(e, g.PointYExtreme());
      return e;
    }
    case dgtLine:
      return g.PointYExtreme();
    case dgtVStackedBar:
    case dgtHStackedBar:
      return g.StackedValueExtreme();
    case dgtPie:
      break;
  }
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// DrawGrid

void TDrawGraph::DrawGrid(TGraphType GraphType) {
  if (GraphType == dgtVStackedBar) FShowPercent = false;
  const std::int64_t e = ValueAxisExtreme(*this, GraphType, FShowLinesWithBars, !Points.Empty());
  const std::int32_t L = FMaxY - FYAxisNegative;
  const AxisScale y = SetUpScale(*this, FYGrad, FYTop, FYOffset, e, L, FYAxisNegative);

  TCanvas& canvas = Canvas();
  canvas.Pen.Color = FGridColour;
  canvas.Pen.Style = FGridStyle;
  canvas.Brush.SetStyle(TBrushStyle::bsClear);

  auto hline = [&](int row) {
    if (FXAxisNegative == 0) {
      canvas.MoveTo(FOriginX, row);
      canvas.LineTo(FOriginX + FMaxX, row);
    } else {
      canvas.MoveTo(FOriginX + FMaxX - FXAxisNegative, row);
      canvas.LineTo(FOriginX - FXAxisNegative, row);
    }
  };
  if (!FHideHGrid) {
    const double count = std::trunc(std::fabs(FYTop - FYOffset) / FYGrad);
    WalkGraduations(
        FullAxisWalkFloor,         y.P, count, L, FMaxY,
        [&](double i) { return PassesTop(FYGrad * i + FYOffset, FYTop, FDecimals); },
        [&](double, int d) { hline(FOriginY - d); });
    if (y.P > 0) {
      WalkGraduations(
        FullAxisWalkFloor,           y.P, kNoCount, FYAxisNegative, FMaxY, [](double) { return false; },
          [&](double, int d) {
            canvas.Pen.Color = FGridColour;
            canvas.Pen.Style = FGridStyle;
            hline(FOriginY + d);
          });
    }
  }

  if (GraphType != dgtLine) return;
  const std::int32_t Lx = FMaxX - FXAxisNegative;
  const AxisScale x =
      SetUpScale(*this, FXGrad, FXTop, FXOffset, PointXExtreme(), Lx, FXAxisNegative);
  if (FHideVGrid) return;
  const int bottom = FYAxisNegative == 0 ? FOriginY : FOriginY + FYAxisNegative;
  const double count = std::trunc(std::fabs(FXTop - FXOffset) / FXGrad);
  WalkGraduations(
        FullAxisWalkFloor,       x.P, count, std::nullopt, FMaxX, [](double) { return false; },
      [&](double, int d) {
        canvas.MoveTo(FOriginX + d, bottom);
        canvas.LineTo(FOriginX + d, bottom - FMaxY);
      });
  if (x.P > 0) {
    WalkGraduations(
        FullAxisWalkFloor,         x.P, kNoCount, FXAxisNegative, FMaxX, [](double) { return false; },
        [&](double, int d) {
          canvas.MoveTo(FOriginX - d, FOriginY + FYAxisNegative);
          canvas.LineTo(FOriginX - d, FOriginY + FYAxisNegative - FMaxY);
        });
  }
}

// ---------------------------------------------------------------------------------------------
// DrawVValueAxis

void TDrawGraph::DrawVValueAxis(TGraphType GraphType) {
  if (GraphType == dgtVStackedBar) FShowPercent = false;
  const std::int64_t e = ValueAxisExtreme(*this, GraphType, FShowLinesWithBars, !Points.Empty());
  if (FShowGrid) DrawGrid(GraphType);

  TCanvas& canvas = Canvas();
  canvas.Font = *FLabelFont;
  canvas.Pen.Color = FGraphPen;
  canvas.Pen.Width = 1;
  canvas.Pen.Style = TPenStyle::psSolid;
  canvas.Brush.SetColor(FBGColour);
  const int h = std::abs(canvas.Font.Height);

  const std::int32_t L = FMaxY - FYAxisNegative;
  const AxisScale scale = SetUpScale(*this, FYGrad, FYTop, FYOffset, e, L, FYAxisNegative);
  YLinePX = scale.pixels_per_unit;

  canvas.MoveTo(FOriginX, FOriginY - L);
  canvas.LineTo(FOriginX, FOriginY + FYAxisNegative + 1);

  const std::string pattern = YValueFormatPattern();
  TextLeft = FOriginX - FXAxisNegative;
  if (FXAxisNegative > 0 && FShowNumbers) TextLeft -= h / 2;

  auto raw = [&](double v) { return FUseYAxisDates ? DateAxisText(v) : FormatFloat(pattern, v); };
  // Writes the label s of width w with its right end 2 pixels left of the mark.
  auto write = [&](const std::string& s, int w, int row) {
    const int x = FOriginX - FYMarkSize - w - 2;
    if (!s.empty()) canvas.TextOut(x, row - RoundHalfEven(h / 2.0), s);
    return x;
  };
  // t: the raw text, worked out by the walk before its tests (a date text reads the locale's
  // patterns afresh, shown or not).
  auto graduation = [&](const std::string& t, int row) {
    canvas.MoveTo(FOriginX - FYMarkSize, row);
    canvas.LineTo(FOriginX, row);
    canvas.Brush.SetColor(FLabelBGColour);
    canvas.Brush.SetStyle(FLabelTransparent ? TBrushStyle::bsClear : TBrushStyle::bsSolid);
    if (!FShowNumbers) return;
    int x;
    if (FShowPercent) {
      const std::string s = t + "%";
      x = write(s, canvas.TextWidth(s), row);
    } else if (FUseYAxisLabels) {
      const std::string s = YAxisLabelText(t);
      x = write(s, MeasureTextWidth(s), row);
    } else {
      const std::string s = ApplyYAffixes(t);
      x = write(s, canvas.TextWidth(s), row);
    }
    TextLeft = std::min(TextLeft, x);
  };

  const bool labelled = FShowNumbers && !FShowPercent && FUseYAxisLabels;
  ShownKeys up;
  ShownKeys down;
  if (labelled) {
    up = KeysOf(YAxisValues, 1, [&](double i) { return raw(FYGrad * i + FYOffset); });
    down = KeysOf(YAxisValues, -1, [&](double j) { return raw(FYOffset - FYGrad * j); });
  }
  const double count = std::nearbyint(std::fabs(FYTop - FYOffset) / FYGrad);
  std::string t;
  WalkGraduations(
        FullAxisWalkFloor,       scale.P, count, L, FMaxY,
      [&](double i) {
        const double v = FYGrad * i + FYOffset;
        t = raw(v);
        return PassesTop(v, FYTop, FDecimals);
      },
      [&](double, int d) { graduation(t, FOriginY - d); }, labelled ? &up : nullptr);
  if (scale.P > 0) {
    WalkGraduations(
        FullAxisWalkFloor,         scale.P, kNoCount, FYAxisNegative, FMaxY, [](double) { return false; },
        [&](double j, int d) { graduation(raw(FYOffset - FYGrad * j), FOriginY + d); },
        labelled ? &down : nullptr);
  }

  if (FXAxisNegative == 0 && FShowNumbers) {
    if (FShowPercent) {
      write("0%", canvas.TextWidth("0%"), FOriginY);
    } else if (FUseYAxisLabels) {
      const std::string s = YAxisLabelText(FloatToStrGeneral(FYOffset, 15));
      write(s, MeasureTextWidth(s), FOriginY);
    } else {
      const std::string s = ApplyYAffixes(raw(FYOffset));
      write(s, canvas.TextWidth(s), FOriginY);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// DrawHValueAxis

void TDrawGraph::DrawHValueAxis(TGraphType GraphType) {
  TCanvas& canvas = Canvas();
  canvas.Font = *FLabelFont;
  canvas.Pen.Color = FGraphPen;
  canvas.Pen.Width = 1;
  // Labels of this axis never get a background.
  canvas.Brush.SetColor(FBGColour);
  canvas.Brush.SetStyle(TBrushStyle::bsClear);
  const int h = std::abs(canvas.Font.Height);

  if (GraphType == dgtHBar) {
    Total = 0;
    const std::size_t n = std::min(NameList.size(), ValueList.size());
    for (std::size_t i = 0; i < n; ++i) Total += std::fabs(ValueList[i]);
  }
  const std::int64_t e = ValueAxisExtreme(*this, GraphType, FShowLinesWithBars, !Points.Empty());
  const std::int32_t L = FMaxY - FYAxisNegative;
  const AxisScale scale = SetUpScale(*this, FYGrad, FYTop, FYOffset, e, L, FYAxisNegative, true);

  canvas.MoveTo(FOriginX + L, FOriginY);
  canvas.LineTo(FOriginX - FYAxisNegative - 1, FOriginY);

  const std::string pattern = ValueFormatPattern();
  TextBottom = 0;

  // The label s of width w centred on column x: turned to read upward (the text's upper end 2
  // pixels below the mark) or flat under the mark.
  auto write = [&](const std::string& s, int w, int x) {
    if (s.empty()) return;
    if (FXValuesVertical) {
      canvas.Font = TurnedFont(*FLabelFont, 900);
      canvas.TextOut(x - RoundHalfEven(h / 2.0), FOriginY + FYMarkSize + w + 2, s);
      canvas.Font = *FLabelFont;
    } else {
      canvas.TextOut(x - RoundHalfEven(w / 2.0), FOriginY + FYMarkSize + 2, s);
    }
  };
  // The text and width of a label by the label table; `origin` for the label at the origin.
  auto label = [&](double v, bool origin) -> std::pair<std::string, int> {
    if (FShowPercent) {
      std::string s = origin ? std::string("0%") : FormatFloat(pattern, v) + "%";
      const int w = canvas.TextWidth(s);
      return {std::move(s), w};
    }
    if (FUseYAxisLabels) {
      std::string s = YAxisLabelText(origin ? FloatToStrGeneral(v, 15) : FormatFloat(pattern, v));
      const int w = MeasureTextWidth(s);
      return {std::move(s), w};
    }
    std::string s = ApplyAffixes(FormatFloat(pattern, v));
    const int w = canvas.TextWidth(s);
    return {std::move(s), w};
  };
  auto graduation = [&](double v, int x) {
    canvas.MoveTo(x, FOriginY + FYMarkSize);
    canvas.LineTo(x, FOriginY);
    if (FShowGrid) {
      canvas.Pen.Color = FGridColour;
      canvas.Pen.Style = FGridStyle;
      canvas.LineTo(x, FOriginY - FMaxX);
      canvas.Pen.Color = FGraphPen;
      canvas.Pen.Style = TPenStyle::psSolid;
    }
    if (!FShowNumbers) return;
    const auto [s, w] = label(v, false);
    write(s, w, x);
    TextBottom = FXValuesVertical ? std::max(TextBottom, w) : h;
  };

  const bool labelled = FShowNumbers && !FShowPercent && FUseYAxisLabels;
  ShownKeys up;
  ShownKeys down;
  if (labelled) {
    up = KeysOf(YAxisValues, 1,
                [&](double i) { return FormatFloat(pattern, FYGrad * i + FYOffset); });
    down = KeysOf(YAxisValues, -1,
                  [&](double j) { return FormatFloat(pattern, FYOffset - FYGrad * j); });
  }
  const double count = std::nearbyint(std::fabs(FYTop - FYOffset) / FYGrad);
  WalkGraduations(
        FullAxisWalkFloor,       scale.P, count, L, FMaxY,
      [&](double i) { return PassesTop(FYGrad * i + FYOffset, FYTop, FDecimals); },
      [&](double i, int d) { graduation(FYGrad * i + FYOffset, FOriginX + d); },
      labelled ? &up : nullptr);
  if (scale.P > 0) {
    WalkGraduations(
        FullAxisWalkFloor,         scale.P, kNoCount, FYAxisNegative, FMaxY, [](double) { return false; },
        [&](double j, int d) { graduation(FYOffset - FYGrad * j, FOriginX - d); },
        labelled ? &down : nullptr);
  }

  if (FShowNumbers) {
    const auto [s, w] = label(FYOffset, true);
    write(s, w, FOriginX);
  }
}

// ---------------------------------------------------------------------------------------------
// DrawLineXAxis

void TDrawGraph::DrawLineXAxis() {
  const std::int64_t e = PointXExtreme();
  const std::int32_t L = FMaxX - FXAxisNegative;
  const std::int32_t N = FXAxisNegative;

  TCanvas& canvas = Canvas();
  canvas.Font = *FLabelFont;
  canvas.Pen.Color = FGraphPen;
  canvas.Pen.Width = 1;
  canvas.Pen.Style = TPenStyle::psSolid;
  canvas.Brush.SetColor(FBGColour);
  const int h = std::abs(canvas.Font.Height);
  canvas.Font = TurnedFont(*FLabelFont, FXValuesVertical ? 900 : 0);

  const AxisScale scale = SetUpScale(*this, FXGrad, FXTop, FXOffset, e, L, N);
  XLinePX = scale.pixels_per_unit;

  canvas.MoveTo(FOriginX + L, FOriginY);
  canvas.LineTo(FOriginX - FXAxisNegative - 1, FOriginY);

  const std::string pattern = XValueFormatPattern();
  TextBottom = FOriginY + FYAxisNegative;
  if (FYAxisNegative > 0 && FShowNumbers) TextBottom += h / 2;

  auto raw = [&](double v) { return FUseXAxisDates ? DateAxisText(v) : FormatFloat(pattern, v); };
  // The label text and width: the replacement label or the text with its affixes.
  auto label = [&](const std::string& t) -> std::pair<std::string, int> {
    if (FUseXAxisLabels) {
      std::string s = XAxisLabelText(t);
      const int w = MeasureTextWidth(s);
      return {std::move(s), w};
    }
    std::string s = ApplyXAffixes(t);
    const int w = canvas.TextWidth(s);
    return {std::move(s), w};
  };
  // t: the raw text, worked out by the walk before its tests, as on the value axis.
  auto graduation = [&](const std::string& t, int x) {
    canvas.MoveTo(x, FOriginY + FXMarkSize);
    canvas.LineTo(x, FOriginY);
    canvas.Brush.SetColor(FLabelBGColour);
    canvas.Brush.SetStyle(FLabelTransparent ? TBrushStyle::bsClear : TBrushStyle::bsSolid);
    if (!FShowNumbers) return;
    const auto [s, w] = label(t);
    int b;
    if (FXValuesVertical) {
      b = FOriginY + FXMarkSize + w + 2;
      if (!s.empty()) canvas.TextOut(x - RoundHalfEven(h / 2.0), b, s);
    } else {
      b = FOriginY + FXMarkSize + h + 2;
      if (!s.empty()) canvas.TextOut(x - RoundHalfEven(w / 2.0), FOriginY + FXMarkSize + 2, s);
    }
    TextBottom = std::max(TextBottom, b);
  };

  const bool labelled = FShowNumbers && FUseXAxisLabels;
  ShownKeys up;
  ShownKeys down;
  if (labelled) {
    up = KeysOf(XAxisValues, 1, [&](double i) { return raw(FXGrad * i + FXOffset); });
    down = KeysOf(XAxisValues, -1, [&](double j) { return raw(FXOffset - FXGrad * j); });
  }
  const double count = std::nearbyint(std::fabs(FXTop - FXOffset) / FXGrad);
  std::string t;
  WalkGraduations(
        FullAxisWalkFloor,       scale.P, count, L, FMaxX,
      [&](double i) {
        const double v = FXGrad * i + FXOffset;
        t = raw(v);
        return PassesTop(v, FXTop, FDecimals);
      },
      [&](double, int d) { graduation(t, FOriginX + d); }, labelled ? &up : nullptr);
  if (scale.P > 0) {
    WalkGraduations(
        FullAxisWalkFloor,         scale.P, kNoCount, N, FMaxX, [](double) { return false; },
        [&](double j, int d) { graduation(raw(FXOffset - FXGrad * j), FOriginX - d); },
        labelled ? &down : nullptr);
  }

  if (FYAxisNegative == 0 && FShowNumbers) {
    const auto [s, w] =
        FUseXAxisLabels ? label(FloatToStrGeneral(FXOffset, 15)) : label(raw(FXOffset));
    if (!s.empty()) {
      if (FXValuesVertical) {
        // Centred by the font's size in points rather than its pixel height.
        canvas.TextOut(FOriginX - RoundHalfEven(FLabelFont->Size() / 2.0),
                       FOriginY + FXMarkSize + w + 2, s);
      } else {
        canvas.TextOut(FOriginX - RoundHalfEven(w / 2.0), FOriginY + FXMarkSize + 2, s);
      }
    }
  }
  canvas.Font = *FLabelFont;
}

// ---------------------------------------------------------------------------------------------
// Mapping values to pixels

namespace {

// base + sign x Round(offset), kept within the int range however far off the value lies.
std::int32_t PixelFrom(std::int32_t base, int sign, double offset) {
  const double r = std::nearbyint(offset);
  if (!(r == r)) return base;
  return RoundHalfEven(base + sign * r);
}

}  // namespace

std::int32_t TDrawGraph::LinePixelX(double x) const {
  return PixelFrom(FOriginX, 1, XLinePX * (x - FXOffset));
}
std::int32_t TDrawGraph::LinePixelY(double y) const {
  return PixelFrom(FOriginY, -1, YLinePX * (y - FYOffset));
}

double TDrawGraph::BarPixelsPerUnit() const {
  const double span = std::fabs(FYTop - FYOffset);
  if (span == 0) return 0;
  if (FYTop < 0) return FYAxisNegative / span;
  return (FMaxY - FYAxisNegative) / span;
}

double TDrawGraph::StackedPixelsPerUnit() const {
  if (FYTop == 0) return 0;
  return (FMaxY - FYAxisNegative) / FYTop;
}

}  // namespace pv
