// Drawing a pie chart: 400 x 300, 12 slices with names and values, the data legend and a title.
// Only GetGraph is timed; no image is encoded.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/drawgraph.h"

namespace {

void FillPie(pv::TDrawGraph& g) {
  for (int i = 0; i < 12; ++i) {
    g.AddData("Region " + std::to_string(i + 1), 100.0 + i * 37.5, "R");
  }
  g.SetTitle("Sales by region");
  g.SetTitleX(10);
  g.SetTitleY(10);
}

void BM_Pie_12Slices_Legend_Title(benchmark::State& state) {
  pv::TDrawGraph g;
  FillPie(g);
  pv::TBitmap out;
  for (auto _ : state) {
    g.GetGraph(out, pv::dgtPie);
    benchmark::DoNotOptimize(out.Bits().data());
  }
}
BENCHMARK(BM_Pie_12Slices_Legend_Title)->Unit(benchmark::kMicrosecond);

// The same with percentages, three decimals and grouping: the formatting path of the labels.
void BM_Pie_12Slices_Percent(benchmark::State& state) {
  pv::TDrawGraph g;
  FillPie(g);
  g.SetShowPercent(true);
  g.SetDecimals(3);
  g.SetShowSeparator(true);
  pv::TBitmap out;
  for (auto _ : state) {
    g.GetGraph(out, pv::dgtPie);
    benchmark::DoNotOptimize(out.Bits().data());
  }
}
BENCHMARK(BM_Pie_12Slices_Percent)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
