// Drawing passes whose source files are not written yet. GetGraph refuses a graph type while any
// pass it needs is listed in kPendingPasses, so no half-drawn chart ever leaves the engine.
//
// Building a pass: define it in its own file, delete its stub here and its kPendingPasses entry.
#include <algorithm>
#include <iterator>

#include "engine/drawgraph.h"

namespace pv {

namespace {
constexpr TDrawPass kPendingPasses[] = {
    TDrawPass::AxisText,
    TDrawPass::VBars,        TDrawPass::HBars,         TDrawPass::TrendLine,
    TDrawPass::LinesWithBars, TDrawPass::LineGraph,    TDrawPass::LineLegend,
    TDrawPass::LineGraphText,
};
}  // namespace

bool TDrawGraph::PassBuilt(TDrawPass pass) {
  return std::find(std::begin(kPendingPasses), std::end(kPendingPasses), pass) ==
         std::end(kPendingPasses);
}

void TDrawGraph::DrawAxisText(TGraphType) {}
void TDrawGraph::DrawLineGraphText() {}
void TDrawGraph::DrawVBars() {}
void TDrawGraph::DrawHBars() {}
void TDrawGraph::DrawTrendLine(TGraphType) {}
void TDrawGraph::DrawLinesWithBars(TGraphType) {}
void TDrawGraph::DrawLineGraph() {}
void TDrawGraph::DrawLineLegend() {}

}  // namespace pv
