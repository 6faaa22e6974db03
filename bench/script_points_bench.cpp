// Big-data input through the script host: 1,000,000 AddPoint lines in 10 series, read and run
// as a script file is (target: at most 130 ms), from a string and from a stream.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "automation/PlotvaneImpl1.h"
#include "plotvane/ScriptHost.h"

namespace {

constexpr int kLines = 1'000'000;

const std::string& PointScript() {
  static const std::string text = [] {
    static const char* kColours[] = {"&HFF", "&HFF00", "&HFF0000", "&HFFFF", "&HFF00FF",
                                     "&HFFFF00", "&H80", "&H8000", "&H800000", "&H808080"};
    std::string s;
    s.reserve(static_cast<std::size_t>(kLines) * 40);
    for (int i = 0; i < kLines; ++i) {
      // Lines interleave the ten series in turn and x is i / 10, so each series gets 100,000
      // points with x from 0 to 99,999.
      const int series = i % 10;
      s += "AddPoint ";
      s += std::to_string(i / 10);
      s += ", ";
      // The widening to long long keeps i * 7919 from overflowing int. For i = 1: series 1, 7919 %
      // 1000 = 919, so y = 40 + 5 + 9.19 = 54.19, printed as 54.190000 and cut to 54.190; y stays
      // between 40 and 94.99, so six characters keep three decimals.
      s += std::to_string(40 + series * 5 + static_cast<double>(static_cast<long long>(i) * 7919 % 1000) / 100.0).substr(0, 6);
      s += ", ";
      s += kColours[series];
      s += ", \"Signal ";
      s += std::to_string(series + 1);
      // Line i = 1 thus reads: AddPoint 0, 54.190, &HFF00, "Signal 2".
      s += "\"\n";
    }
    return s;
  }();
  return text;
}

void BM_Script_1M_AddPoint(benchmark::State& state) {
  const std::string& script = PointScript();
  for (auto _ : state) {
    // A fresh draw and host per iteration keep points from piling up across runs; their
    // construction is timed too.
    pv::TPlotvane draw;
    std::ostringstream out, err;
    pv::script::TScriptHost host(draw, out, err);
    if (!host.RunText(script, "points.pv")) state.SkipWithError(err.str().c_str());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_Script_1M_AddPoint)->Unit(benchmark::kMillisecond);

void BM_Script_1M_AddPoint_Stream(benchmark::State& state) {
  const std::string& script = PointScript();
  for (auto _ : state) {
    // Copying the script into the stream is left out of the time, so only reading and running it
    // is measured.
    state.PauseTiming();
    std::istringstream in(script);
    state.ResumeTiming();
    pv::TPlotvane draw;
    std::ostringstream out, err;
    pv::script::TScriptHost host(draw, out, err);
    if (!host.RunStream(in, "points.pv")) state.SkipWithError(err.str().c_str());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_Script_1M_AddPoint_Stream)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
