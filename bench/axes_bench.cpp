// The value axes alone on a prepared engine: an ordinary calibrated axis with grid, and the worst
// a host can ask for, a step a millionth of the span on the longest axis there is.
//
// Targets: an ordinary vertical axis with its grid under 100 us; the worst case (one graduation
// and label per pixel over 65535 pixels) under 100 ms.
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

}  // namespace

BENCHMARK_MAIN();
