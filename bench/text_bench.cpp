// Text measuring and drawing with warm font and glyph caches: chart labels are measured many
// times over while a chart is laid out.
#include <benchmark/benchmark.h>

#include "surface/Canvas.h"

namespace {

constexpr const char* kLabel = "Revenue 2024 (Q1-Q4)";  // 20 characters

void BM_TextWidthWarm(benchmark::State& state) {
  pv::TBitmap bmp;
  pv::TCanvas canvas(bmp);
  canvas.TextWidth(kLabel);
  for (auto _ : state) benchmark::DoNotOptimize(canvas.TextWidth(kLabel));
}
BENCHMARK(BM_TextWidthWarm);

void BM_TextWidthNonAscii(benchmark::State& state) {
  pv::TBitmap bmp;
  pv::TCanvas canvas(bmp);
  const char* label = "Umsatz \xC3\xBC" "ber \xE2\x82\xAC 1.000 (Q1)";
  canvas.TextWidth(label);
  for (auto _ : state) benchmark::DoNotOptimize(canvas.TextWidth(label));
}
BENCHMARK(BM_TextWidthNonAscii);

void BM_TextOut(benchmark::State& state) {
  pv::TBitmap bmp;
  bmp.SetPixelFormat(pv::TPixelFormat::pf8bit);
  bmp.SetPalette({pv::clWhite, pv::clBlack});
  bmp.SetSize(400, 300);
  pv::TCanvas canvas(bmp);
  canvas.Font.Escapement = static_cast<int>(state.range(0));
  canvas.TextOut(200, 150, kLabel);
  for (auto _ : state) {
    canvas.TextOut(200, 150, kLabel);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TextOut)->Arg(0)->Arg(900)->Arg(450);

}  // namespace

BENCHMARK_MAIN();
