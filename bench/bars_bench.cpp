// Drawing bar charts: 400 x 300, 12 items with names, the data legend and a title. Only GetGraph
// is timed; no image is encoded.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/drawgraph.h"

namespace {

void FillBars(pv::TDrawGraph& g) {
  for (int i = 0; i < 12; ++i) {
    g.AddData(std::string("M").append(std::to_string(i + 1)), 100.0 + i * 37.5, "R");
  }
  g.SetTitle("Sales by month");
  g.SetTitleX(10);
  g.SetTitleY(10);
}

void Draw(benchmark::State& state, pv::TDrawGraph& g, pv::TGraphType type) {
  pv::TBitmap out;
  for (auto _ : state) {
    g.GetGraph(out, type);
    benchmark::DoNotOptimize(out.Bits().data());
  }
}

void BM_VBar_12Items_Legend_Title(benchmark::State& state) {
  pv::TDrawGraph g;
  FillBars(g);
  Draw(state, g, pv::dgtVBar);
}
BENCHMARK(BM_VBar_12Items_Legend_Title)->Unit(benchmark::kMicrosecond);

void BM_HBar_12Items_Legend_Title(benchmark::State& state) {
  pv::TDrawGraph g;
  FillBars(g);
  Draw(state, g, pv::dgtHBar);
}
BENCHMARK(BM_HBar_12Items_Legend_Title)->Unit(benchmark::kMicrosecond);

// Everything a bar chart can carry: totals, a grid, a trend line and a line series over the bars.
void BM_VBar_12Items_Totals_Grid_Trend_Lines(benchmark::State& state) {
  pv::TDrawGraph g;
  FillBars(g);
  g.SetShowBarTotal(true);
  g.SetShowGrid(true);
  g.SetShowTrendLine(true);
  g.SetTrendLineName("Trend");
  g.SetShowLinesWithBars(true);
  g.SetPointStyle(pv::dgpsCircle);
  for (int i = 0; i < 12; ++i) g.AddPoint(i, 150.0 + (i % 3) * 60, "008000", "Target");
  Draw(state, g, pv::dgtVBar);
}
BENCHMARK(BM_VBar_12Items_Totals_Grid_Trend_Lines)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
