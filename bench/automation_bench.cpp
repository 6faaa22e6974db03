// The cost of late binding: a dispatch by dispid over the member's own work (the same call made
// on the control directly), and a name lookup.
//
// Targets: a dispatch costs at most 100 ns more than the direct call; a name lookup at most
// 50 ns.
#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "automation/PlotvaneImpl1.h"

namespace {

using pv::InvokeKind;
using pv::TVariant;

// Fixed dispids passed to Invoke; the direct benchmarks call the control's ShowGrid and SetOriginX
// to give the cost without dispatch.
constexpr pv::DispId kShowGrid = 51;
constexpr pv::DispId kOriginX = 41;
constexpr pv::DispId kBGColor = 20;

void BM_DirectGetBool(benchmark::State& state) {
  pv::TPlotvane draw;
  pv::TpvGraphControl& control = draw.Control();
  for (auto _ : state) {
    benchmark::DoNotOptimize(control.ShowGrid());
    // Keeps the compiler from treating the read as loop-invariant and hoisting it out of the loop.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DirectGetBool);

void BM_InvokeGetBool(benchmark::State& state) {
  pv::TPlotvane draw;
  // The result is reused across iterations, so its storage is not rebuilt each time; Invoke's
  // return code is ignored.
  TVariant result;
  for (auto _ : state) {
    draw.Invoke(kShowGrid, InvokeKind::PropertyGet, {}, result);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_InvokeGetBool);

void BM_DirectPutWord(benchmark::State& state) {
  pv::TPlotvane draw;
  pv::TpvGraphControl& control = draw.Control();
  std::int32_t v = 0;
  for (auto _ : state) {
    // The value changes every iteration, so the store is never a repeat, and the mask keeps it
    // within 16 bits.
    control.SetOriginX(static_cast<std::uint16_t>(++v & 0xFFFF));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DirectPutWord);

void BM_InvokePutWord(benchmark::State& state) {
  pv::TPlotvane draw;
  TVariant result;
  std::array<TVariant, 1> args;
  std::int32_t v = 0;
  for (auto _ : state) {
    // An integer argument is set each iteration, matching the direct benchmark's changing value.
    args[0] = ++v;
    draw.Invoke(kOriginX, InvokeKind::PropertyPut, args, result);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_InvokePutWord);

// A put whose argument needs converting (a double for a 16-bit setting).
void BM_InvokePutConverted(benchmark::State& state) {
  pv::TPlotvane draw;
  TVariant result;
  // The double is set once outside the loop, so each iteration measures Invoke converting the same
  // value.
  std::array<TVariant, 1> args{TVariant(123.0)};
  for (auto _ : state) {
    draw.Invoke(kOriginX, InvokeKind::PropertyPut, args, result);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_InvokePutConverted);

void BM_InvokeGetColour(benchmark::State& state) {
  pv::TPlotvane draw;
  TVariant result;
  for (auto _ : state) {
    draw.Invoke(kBGColor, InvokeKind::PropertyGet, {}, result);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_InvokeGetColour);

// Eight names of various case and length, indexed with i & 7 because eight is a power of two, so
// successive lookups do not repeat one name.
constexpr std::array<std::string_view, 8> kNames = {
    "ShowGrid",  "showgrid", "AddData", "LineGraphTextTransparent",
    "DrawGraph", "TITLE",    "BGColor", "DrawTextBiDiModeFlagsReadingOnly"};

void BM_NameLookup(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pv::FindMemberDispId(kNames[i++ & 7]));
  }
}
BENCHMARK(BM_NameLookup);

// The same names through the object's GetIDOfName, which shows its cost beside the bare
// FindMemberDispId.
void BM_GetIDOfName(benchmark::State& state) {
  pv::TPlotvane draw;
  std::size_t i = 0;
  pv::DispId id = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(draw.GetIDOfName(kNames[i++ & 7], id));
    benchmark::DoNotOptimize(id);
  }
}
BENCHMARK(BM_GetIDOfName);

// Measures a lookup that finds nothing.
void BM_UnknownNameLookup(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(pv::FindMemberDispId("NoSuchMemberAnywhere"));
  }
}
BENCHMARK(BM_UnknownNameLookup);

void BM_EnumValueLookup(benchmark::State& state) {
  // Four names, cycled with i & 3.
  constexpr std::array<std::string_view, 4> names = {"dgtPie", "vgitPNG", "gsDot",
                                                     "vgtaBottomRight"};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pv::FindEnumValue(names[i++ & 3]));
  }
}
BENCHMARK(BM_EnumValueLookup);

}  // namespace

BENCHMARK_MAIN();
