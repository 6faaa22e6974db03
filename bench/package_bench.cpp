// The direct C++ calls that bench/python_bench.py compares the Python module with: the same
// put, method call and AddData on the control itself, and through Invoke by dispid as the
// module makes them. The Python module adds at most 300 ns to the direct call (measured by
// scripts/bench-python, which runs this program and the Python side together).
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "automation/PlotvaneImpl1.h"

namespace {

using pv::InvokeKind;
using pv::TVariant;

constexpr pv::DispId kOriginX = 41;
constexpr pv::DispId kDataCount = 10;
constexpr pv::DispId kAddData = 1;
// AddData runs in rounds of this many calls, each followed by ClearData, on both sides.
constexpr int kAddDataRound = 1000;

void BM_DirectPutOriginX(benchmark::State& state) {
  pv::TPlotvane draw;
  pv::TpvGraphControl& control = draw.Control();
  for (auto _ : state) {
    control.SetOriginX(5);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DirectPutOriginX);

void BM_InvokePutOriginX(benchmark::State& state) {
  pv::TPlotvane draw;
  TVariant result;
  const std::array<TVariant, 1> args{std::int32_t{5}};
  for (auto _ : state) {
    draw.Invoke(kOriginX, InvokeKind::PropertyPut, args, result);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_InvokePutOriginX);

void BM_DirectDataCount(benchmark::State& state) {
  pv::TPlotvane draw;
  pv::TpvGraphControl& control = draw.Control();
  for (auto _ : state) benchmark::DoNotOptimize(control.DataCount());
}
BENCHMARK(BM_DirectDataCount);

void BM_InvokeDataCount(benchmark::State& state) {
  pv::TPlotvane draw;
  TVariant result;
  for (auto _ : state) {
    draw.Invoke(kDataCount, InvokeKind::Method, {}, result);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_InvokeDataCount);

void BM_DirectAddData(benchmark::State& state) {
  pv::TPlotvane draw;
  pv::TpvGraphControl& control = draw.Control();
  int n = 0;
  for (auto _ : state) {
    // The text arrives as a new string each call, as it does from a caller's variant.
    const std::string name = "North";
    control.AddData(name, 120.0, 0x0000FF);
    if (++n == kAddDataRound) {
      control.ClearData();
      n = 0;
    }
  }
}
BENCHMARK(BM_DirectAddData);

void BM_InvokeAddData(benchmark::State& state) {
  pv::TPlotvane draw;
  TVariant result;
  int n = 0;
  for (auto _ : state) {
    const std::array<TVariant, 3> args{std::string("North"), std::int32_t{120},
                                       std::int32_t{0x0000FF}};
    draw.Invoke(kAddData, InvokeKind::Method, args, result);
    if (++n == kAddDataRound) {
      draw.Control().ClearData();
      n = 0;
    }
  }
}
BENCHMARK(BM_InvokeAddData);

}  // namespace

BENCHMARK_MAIN();
