// Data API throughput: a million points or items must be cheap to add.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "engine/drawgraph.h"

namespace {

constexpr int kCount = 1'000'000;

// 1,000,000 points in 10 colours added round-robin: every add changes series.
void BM_AddPoint_1M_10Colours(benchmark::State& state) {
  const std::array<std::string, 10> colours = {"FF0000", "00FF00", "0000FF", "FFFF00",
                                               "00FFFF", "FF00FF", "800000", "008000",
                                               "000080", "808080"};
  for (auto _ : state) {
    pv::TDrawGraph g;
    for (int i = 0; i < kCount; ++i) {
      g.AddPoint(i * 0.1, i % 97 * 1.5, colours[static_cast<std::size_t>(i % 10)], "Series");
    }
    benchmark::DoNotOptimize(g.LinePoints().Y(kCount / 2));
  }
}
BENCHMARK(BM_AddPoint_1M_10Colours)->Unit(benchmark::kMillisecond);

// 1,000,000 items, values that need rounding to 15 digits as well as exact ones.
void BM_AddData_1M(benchmark::State& state) {
  for (auto _ : state) {
    pv::TDrawGraph g;
    for (int i = 0; i < kCount; ++i) {
      const double v = (i % 2 == 0) ? i / 3.0 : static_cast<double>(i);
      g.AddData("Item", v, "FF8000");
    }
    benchmark::DoNotOptimize(g.ReadValue(kCount - 1));
  }
}
BENCHMARK(BM_AddData_1M)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
