// Text measuring and drawing with warm font and glyph caches: chart labels are measured many
// times over while a chart is laid out.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "engine/drawgraph.h"
#include "surface/Canvas.h"
#include "surface/Utf8.h"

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

// The peak resident memory of the whole process so far, in MiB. Run one benchmark per process
// (--benchmark_filter) for a figure that belongs to it alone.
double PeakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Huge texts on a 400 x 300 chart: nearly every glyph lands outside the bitmap. Each iteration
// uses a font height of its own, so that every draw starts with cold font and glyph caches;
// all of those heights reach the largest em the glyph source renders (2048 pixels).
void DrawHugeTextChart(benchmark::State& state, const auto& add_texts) {
  pv::TDrawGraph g;
  g.AddData("North", 120, "FF0000");
  g.AddData("South", 80, "00FF00");
  add_texts(g, 0);
  pv::TBitmap out;
  int round = 0;
  for (auto _ : state) {
    add_texts(g, ++round);
    g.GetGraph(out, pv::dgtVBar);
    benchmark::DoNotOptimize(out.GetPixel(200, 150));
  }
  state.counters["peak_rss_MiB"] = PeakRssMiB();
  // Black pixels of the last chart: the texts are drawn, not lost.
  int ink = 0;
  for (int y = 0; y < out.Height(); ++y) {
    for (int x = 0; x < out.Width(); ++x) ink += out.GetPixel(x, y) == pv::clBlack ? 1 : 0;
  }
  state.counters["black_pixels"] = ink;
}

// A 188 KB title holding every code point of the Basic Multilingual Plane (surrogates aside),
// at TitleFont.Size = 1536.
void BM_TitleEveryBmpCodePoint(benchmark::State& state) {
  std::string title;
  for (char32_t cp = 1; cp < 0x10000; ++cp) {
    if (cp < 0xD800 || cp > 0xDFFF) pv::AppendUtf8(title, cp);
  }
  DrawHugeTextChart(state, [&](pv::TDrawGraph& g, int round) {
    if (round == 0) g.SetTitle(title);
    g.TitleFont()->SetSize(1536);
    g.TitleFont()->Height -= round;
  });
  state.counters["title_KB"] = static_cast<double>(title.size()) / 1000.0;
}
BENCHMARK(BM_TitleEveryBmpCodePoint)->Unit(benchmark::kMillisecond)->Iterations(3);

// 10,000 CJK characters in each of four free texts turned 0, 90, 180 and 270 degrees, at
// TextFont.Size = 1536.
void BM_CjkTextFourOrientations(benchmark::State& state) {
  std::string text;
  for (char32_t cp = 0x4E00; cp < 0x4E00 + 10'000; ++cp) pv::AppendUtf8(text, cp);
  DrawHugeTextChart(state, [&](pv::TDrawGraph& g, int round) {
    if (round == 0) {
      for (int angle = 0; angle < 360; angle += 90) {
        g.AddText(text, 200, 150, static_cast<float>(angle));
      }
    }
    g.TextFont()->SetSize(1536);
    g.TextFont()->Height -= round;
  });
}
BENCHMARK(BM_CjkTextFourOrientations)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
