// Shape rasteriser speed on a pie chart's worth of shapes: a 400 x 300 4-bit bitmap with the
// background, a 12-slice pie on a 201 x 201 box, and a legend of 12 squares in a box.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <numbers>

#include "surface/Canvas.h"

namespace {

constexpr int kSlices = 12;

pv::TBitmap MakeBitmap() {
  pv::TBitmap bmp;
  bmp.SetPixelFormat(pv::TPixelFormat::pf4bit);
  std::vector<pv::TColor> palette{pv::clWhite, pv::clBlack};
  for (int i = 0; i < kSlices; ++i)
    palette.push_back(pv::ColorFromRGB(20 * i, 255 - 20 * i, (97 * i) & 0xFF));
  bmp.SetPalette(palette);
  bmp.SetSize(400, 300);
  return bmp;
}

// Rim points every 30 degrees, rounded the way a pie chart rounds them.
std::array<pv::TPoint, kSlices + 1> RimPoints(int cx, int cy, double r) {
  std::array<pv::TPoint, kSlices + 1> p{};
  for (int i = 0; i <= kSlices; ++i) {
    const double a = 0.3 + 2 * std::numbers::pi * i / kSlices;
    p[static_cast<std::size_t>(i)] = {static_cast<int>(std::lround(cx + std::sin(a) * r)),
                                      static_cast<int>(std::lround(cy + std::cos(a) * r))};
  }
  return p;
}

void DrawPie(pv::TCanvas& c, const std::array<pv::TPoint, kSlices + 1>& rim) {
  c.Pen.Color = pv::clBlack;
  c.Brush.SetColor(pv::clBlack);
  c.Ellipse(100, 50, 301, 251);
  for (int i = 0; i < kSlices; ++i) {
    const auto& s = rim[static_cast<std::size_t>(i)];
    const auto& e = rim[static_cast<std::size_t>(i + 1)];
    c.Brush.SetColor(pv::ColorFromRGB(20 * i, 255 - 20 * i, (97 * i) & 0xFF));
    c.Pie(100, 50, 301, 251, s.x, s.y, e.x, e.y);
  }
}

void DrawLegend(pv::TCanvas& c) {
  c.Brush.SetColor(pv::clWhite);
  c.Rectangle(320, 40, 395, 40 + 14 * kSlices + 6);
  for (int i = 0; i < kSlices; ++i) {
    c.Brush.SetColor(pv::ColorFromRGB(20 * i, 255 - 20 * i, (97 * i) & 0xFF));
    c.Rectangle(324, 44 + 14 * i, 334, 54 + 14 * i);
  }
}

void BM_PieChartShapes(benchmark::State& state) {
  pv::TBitmap bmp = MakeBitmap();
  pv::TCanvas c(bmp);
  const auto rim = RimPoints(200, 150, 100.5);
  for (auto _ : state) {
    c.Pen.Color = pv::clWhite;
    c.Brush.SetColor(pv::clWhite);
    c.Rectangle(0, 0, 400, 300);
    DrawPie(c, rim);
    DrawLegend(c);
    benchmark::DoNotOptimize(bmp.ScanLine(150));
  }
}
BENCHMARK(BM_PieChartShapes)->Unit(benchmark::kMicrosecond);

void BM_TwelvePieSlices(benchmark::State& state) {
  pv::TBitmap bmp = MakeBitmap();
  pv::TCanvas c(bmp);
  const auto rim = RimPoints(200, 150, 100.5);
  for (auto _ : state) {
    DrawPie(c, rim);
    benchmark::DoNotOptimize(bmp.ScanLine(150));
  }
}
BENCHMARK(BM_TwelvePieSlices)->Unit(benchmark::kMicrosecond);

// A line graph's worth of lines: 100 one-pixel segments, then the same with a 3-pixel pen.
void BM_Polyline(benchmark::State& state) {
  pv::TBitmap bmp = MakeBitmap();
  pv::TCanvas c(bmp);
  c.Pen.Width = static_cast<int>(state.range(0));
  for (auto _ : state) {
    c.MoveTo(0, 150);
    for (int i = 1; i <= 100; ++i) c.LineTo(4 * i, 150 + static_cast<int>(100 * std::sin(i * 0.3)));
    benchmark::DoNotOptimize(bmp.ScanLine(150));
  }
}
BENCHMARK(BM_Polyline)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
