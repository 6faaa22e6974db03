// Whole charts, warm: 400 x 300 bar, pie, stacked and line charts (3 x 1000 points) filled,
// drawn and written as PNG byte arrays through the control, many in one process, as a server
// makes them. Counters: the PNG size and the page faults each chart costs (fresh heap pages
// after the allocator gave memory back). Also 1,000,000 AddPoint calls through the control.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <vector>

#include "chart_samples.h"

namespace {

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

void BM_ChartToPng(benchmark::State& state) {
  const auto sample = static_cast<pv::bench::Sample>(state.range(0));
  state.SetLabel(pv::bench::SampleName(sample));
  pv::TpvGraphControl c;
  std::size_t bytes = 0;
  const long faultsBefore = MinorFaults();
  for (auto _ : state) {
    pv::bench::FillSample(c, sample);
    c.DrawGraph();
    const std::vector<std::uint8_t> png = c.BinOut(pv::itPNG);
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
  state.counters["faults_per_chart"] = benchmark::Counter(
      static_cast<double>(MinorFaults() - faultsBefore) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ChartToPng)
    ->ArgName("chart")
    ->Arg(static_cast<int>(pv::bench::Sample::Bar))
    ->Arg(static_cast<int>(pv::bench::Sample::Pie))
    ->Arg(static_cast<int>(pv::bench::Sample::Stacked))
    ->Arg(static_cast<int>(pv::bench::Sample::Line))
    ->Unit(benchmark::kMillisecond);

// 1,000,000 points in 10 colours, one per series in turn, through the control's AddPoint (the
// colour given as a value, as hosts give it).
void BM_ControlAddPoint_1M(benchmark::State& state) {
  static const pv::TColor kColours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00,
                                        0xFF00FF, 0x000080, 0x008000, 0x800000, 0x808080};
  for (auto _ : state) {
    pv::TpvGraphControl c;
    for (int i = 0; i < 1'000'000; ++i) {
      c.AddPoint(i * 0.1, i % 97 * 1.5, kColours[i % 10], "Series");
    }
    benchmark::DoNotOptimize(c.DataCount());
  }
}
BENCHMARK(BM_ControlAddPoint_1M)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
