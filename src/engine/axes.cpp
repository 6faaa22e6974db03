// Value axes, grid and the line x axis (being built: the passes are empty for now).
#include <climits>
#include <cmath>

#include "engine/drawgraph.h"

namespace pv {

std::int32_t RoundHalfEven(double v) {
  const double r = std::nearbyint(v);
  if (!(r > INT_MIN)) return r != r ? 0 : INT_MIN;
  if (r >= INT_MAX) return INT_MAX;
  return static_cast<std::int32_t>(r);
}

void TDrawGraph::DrawVValueAxis(TGraphType) {}
void TDrawGraph::DrawHValueAxis(TGraphType) {}
void TDrawGraph::DrawLineXAxis() {}
void TDrawGraph::DrawGrid(TGraphType) {}
void TDrawGraph::CalibrateScale(double&, double&, double&, std::int64_t, std::uint16_t) const {}
std::int64_t TDrawGraph::BarValueExtreme() const { return 0; }
std::int64_t TDrawGraph::PointXExtreme() const { return 0; }
std::int64_t TDrawGraph::PointYExtreme() const { return 0; }
std::int32_t TDrawGraph::StackedValueExtreme() const { return 0; }
std::string TDrawGraph::YAxisLabelText(std::string_view) const { return {}; }
std::string TDrawGraph::XAxisLabelText(std::string_view) const { return {}; }
std::string TDrawGraph::DateAxisText(double) { return " "; }

std::int32_t TDrawGraph::LinePixelX(double x) const {
  return FOriginX + RoundHalfEven(XLinePX * (x - FXOffset));
}
std::int32_t TDrawGraph::LinePixelY(double y) const {
  return FOriginY - RoundHalfEven(YLinePX * (y - FYOffset));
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
