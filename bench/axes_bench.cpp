// The value axes alone on a prepared engine: an ordinary calibrated axis with grid, and dense
// axes on the longest axis there is: a step a millionth of the span (a million graduations, every
// one drawn with its label and grid line) and a step a billionth of it (past the bound of
// 64 graduations per pixel, so one per row).
//
// Targets: an ordinary vertical axis with its grid under 100 us; a million graduations under 1 s;
// the thinned billion under 100 ms.
#include <benchmark/benchmark.h>

#include "engine/drawgraph.h"

namespace {

void BM_VValueAxisWithGrid(benchmark::State& state) {
  pv::TDrawGraph g;
  g.AddData("a", 1234, "FF0000");
  g.SetShowGrid(true);
  g.PrepareBitmap(pv::dgtVBar);
  g.SetUpBitmap();
  for (auto _ : state) {
    g.SetYTop(0);
    g.SetYGrad(0);
    g.DrawVValueAxis(pv::dgtVBar);
  }
}
BENCHMARK(BM_VValueAxisWithGrid)->Unit(benchmark::kMicrosecond);

void BM_LineAxesWithGrid(benchmark::State& state) {
  pv::TDrawGraph g;
  g.AddPoint(87, 140, "FF0000", "s");
  g.SetShowGrid(true);
  g.PrepareBitmap(pv::dgtLine);
  g.SetUpBitmap();
  for (auto _ : state) {
    g.SetYTop(0);
    g.SetYGrad(0);
    g.SetXTop(0);
    g.SetXGrad(0);
    g.DrawVValueAxis(pv::dgtLine);
    g.DrawLineXAxis();
  }
}
BENCHMARK(BM_LineAxesWithGrid)->Unit(benchmark::kMicrosecond);

void BM_SubPixelStepsOnTheLongestAxis(benchmark::State& state) {
  pv::TDrawGraph g;
  g.AddData("a", 5, "FF0000");
  g.SetMaxY(65535);
  g.SetYTop(1e6);
  g.SetYGrad(1);
  g.SetShowGrid(true);
  g.PrepareBitmap(pv::dgtVBar);
  g.SetUpBitmap();
  for (auto _ : state) g.DrawVValueAxis(pv::dgtVBar);
}
BENCHMARK(BM_SubPixelStepsOnTheLongestAxis)->Unit(benchmark::kMillisecond);

void BM_ThinnedStepsOnTheLongestAxis(benchmark::State& state) {
  pv::TDrawGraph g;
  g.AddData("a", 5, "FF0000");
  g.SetMaxY(65535);
  g.SetYTop(1e9);
  g.SetYGrad(1);
  g.SetShowGrid(true);
  g.PrepareBitmap(pv::dgtVBar);
  g.SetUpBitmap();
  for (auto _ : state) g.DrawVValueAxis(pv::dgtVBar);
}
BENCHMARK(BM_ThinnedStepsOnTheLongestAxis)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
