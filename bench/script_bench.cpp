// The plotvane script host: parse and run 100,000 property puts (target: at most 100 ms).
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "automation/PlotvaneImpl1.h"
#include "plotvane/ScriptHost.h"

namespace {

constexpr int kLines = 100'000;

// Puts of three kinds in turn: an integer, a string and a boolean.
std::string PutScript() {
  // Cycling with i % 3 over 100,000 lines gives 33,334 Decimals puts and 33,333 each of Title and
  // ShowGrid; every entry ends in a newline.
  static constexpr std::string_view kPuts[] = {"Decimals = 2\n", "Title = \"x\"\n",
                                               "ShowGrid = True\n"};
  std::string text;
  for (int i = 0; i < kLines; ++i) text += kPuts[i % 3];
  return text;
}

void BM_RunPuts(benchmark::State& state) {
  // The script is built once, before timing, and one host and draw serve every iteration, so each
  // run repeats the same puts on the same object.
  const std::string script = PutScript();
  pv::TPlotvane draw;
  std::ostringstream out, err;
  pv::script::TScriptHost host(draw, out, err);
  for (auto _ : state) {
    if (!host.RunText(script, "bench.pv")) state.SkipWithError("the script failed");
  }
  state.counters["lines"] = kLines;
  // Lines times iterations over elapsed seconds, then inverted, so the counter reports the time
  // per line.
  state.counters["ns_per_line"] = benchmark::Counter(
      static_cast<double>(kLines), benchmark::Counter::kIsIterationInvariantRate |
                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_RunPuts)->Unit(benchmark::kMillisecond);

void BM_ParseOnly(benchmark::State& state) {
  const std::string script = PutScript();
  pv::script::TStatement statement;
  pv::script::TScriptError error;
  for (auto _ : state) {
    std::string_view rest = script;
    while (!rest.empty()) {
      // Every line ends in a newline, so find always succeeds and remove_prefix drops the line
      // together with it; ParseLine never sees the newline.
      const std::size_t end = rest.find('\n');
      pv::script::ParseLine(rest.substr(0, end), statement, error);
      benchmark::DoNotOptimize(statement.args.data());
      rest.remove_prefix(end + 1);
    }
  }
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
