// A line graph of 1,000,000 points in 10 colours at 400 x 300: adding the points, drawing them,
// and both together (a fresh engine each time). Points are added interleaved, one per series in
// turn, as a host sampling ten signals would; y wanders like a noisy signal. No image is encoded.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/drawgraph.h"

namespace {

constexpr int kSeries = 10;
constexpr int kPerSeries = 100'000;

struct Data {
  std::vector<std::string> colours;
  std::vector<std::string> names;
  std::vector<double> y;  // y[i * kSeries + s]
};

const Data& Points() {
  static const Data data = [] {
    Data d;
    const char* colours[kSeries] = {"1F77B4", "FF7F0E", "2CA02C", "D62728", "9467BD",
                                    "8C564B", "E377C2", "7F7F7F", "BCBD22", "17BECF"};
    for (int s = 0; s < kSeries; ++s) {
      d.colours.emplace_back(colours[s]);
      d.names.push_back("Signal " + std::to_string(s + 1));
    }
    std::mt19937 rng(42);
    std::normal_distribution<double> noise(0, 3);
    d.y.reserve(static_cast<std::size_t>(kSeries) * kPerSeries);
    for (int i = 0; i < kPerSeries; ++i) {
      for (int s = 0; s < kSeries; ++s) {
        d.y.push_back(50 + 8 * s + 20 * std::sin(i / 4000.0 + s) + noise(rng));
      }
    }
    return d;
  }();
  return data;
}

void AddAll(pv::TDrawGraph& g) {
  const Data& d = Points();
  std::size_t k = 0;
  for (int i = 0; i < kPerSeries; ++i) {
    for (int s = 0; s < kSeries; ++s) {
      g.AddPoint(i, d.y[k++], d.colours[static_cast<std::size_t>(s)],
                 d.names[static_cast<std::size_t>(s)]);
    }
  }
}

void BM_Lines_1M_AddPoint(benchmark::State& state) {
  Points();
  for (auto _ : state) {
    pv::TDrawGraph g;
    AddAll(g);
    benchmark::DoNotOptimize(g.LinePoints().Count());
  }
  state.SetItemsProcessed(state.iterations() * kSeries * kPerSeries);
}
BENCHMARK(BM_Lines_1M_AddPoint)->Unit(benchmark::kMillisecond);

void BM_Lines_1M_DrawGraph(benchmark::State& state) {
  pv::TDrawGraph g;
  AddAll(g);
  pv::TBitmap out;
  for (auto _ : state) {
    g.GetGraph(out, pv::dgtLine);
    benchmark::DoNotOptimize(out.Bits().data());
  }
  state.SetItemsProcessed(state.iterations() * kSeries * kPerSeries);
}
BENCHMARK(BM_Lines_1M_DrawGraph)->Unit(benchmark::kMillisecond);

// Adding and drawing together, as a host would do it once.
void BM_Lines_1M_AddAndDraw(benchmark::State& state) {
  Points();
  pv::TBitmap out;
  for (auto _ : state) {
    pv::TDrawGraph g;
    AddAll(g);
    g.GetGraph(out, pv::dgtLine);
    benchmark::DoNotOptimize(out.Bits().data());
  }
  state.SetItemsProcessed(state.iterations() * kSeries * kPerSeries);
}
BENCHMARK(BM_Lines_1M_AddAndDraw)->Unit(benchmark::kMillisecond);

// Markers at every point: circles where the points crowd into the same pixels.
void BM_Lines_1M_DrawGraph_Markers(benchmark::State& state) {
  pv::TDrawGraph g;
  AddAll(g);
  g.SetPointStyle(pv::dgpsCircle);
  pv::TBitmap out;
  for (auto _ : state) {
    g.GetGraph(out, pv::dgtLine);
    benchmark::DoNotOptimize(out.Bits().data());
  }
}
BENCHMARK(BM_Lines_1M_DrawGraph_Markers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
