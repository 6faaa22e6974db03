// Drawing stacked bar charts: 480 x 340, four groups of three with values inside, totals and the
// stacked legend; and a wide one of 500 groups of eight entries, where sorting entries into their
// groups and merging the legend's names must not grow with groups times entries. Only GetGraph is
// timed; no image is encoded.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/drawgraph.h"

namespace {

void Fill(pv::TDrawGraph& g, int groups, int items) {
  static const char* kColours[] = {"2C8CF4", "D7A03C", "3C6E8B", "990033",
                                   "66CC33", "FF9900", "6633CC", "00CCCC"};
  for (int i = 0; i < groups; ++i) {
    for (int k = 0; k < items; ++k) {
      g.AddStackedData(std::string("Q").append(std::to_string(i + 1)),
                       std::string("Source ").append(std::to_string(k + 1)),
                       10.0 + (i * 7 + k * 13) % 30, kColours[k % 8]);
    }
  }
  g.SetWidth(480);
  g.SetHeight(340);
  g.SetMaxX(300);
  g.SetMaxY(230);
  g.SetOriginY(290);
  g.SetShowStackedValues(true);
  g.SetShowBarTotal(true);
  g.SetLegendX(380);
}

void Run(benchmark::State& state, pv::TGraphType type, int groups, int items) {
  pv::TDrawGraph g;
  Fill(g, groups, items);
  pv::TBitmap out;
  for (auto _ : state) {
    g.GetGraph(out, type);
    benchmark::DoNotOptimize(out.Bits().data());
  }
}

void BM_VStacked_4x3_Values_Totals_Legend(benchmark::State& state) {
  Run(state, pv::dgtVStackedBar, 4, 3);
}
BENCHMARK(BM_VStacked_4x3_Values_Totals_Legend)->Unit(benchmark::kMicrosecond);

void BM_HStacked_4x3_Values_Totals_Legend(benchmark::State& state) {
  Run(state, pv::dgtHStackedBar, 4, 3);
}
BENCHMARK(BM_HStacked_4x3_Values_Totals_Legend)->Unit(benchmark::kMicrosecond);

void BM_VStacked_500x8(benchmark::State& state) { Run(state, pv::dgtVStackedBar, 500, 8); }
BENCHMARK(BM_VStacked_500x8)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
