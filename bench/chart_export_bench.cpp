// Whole charts, warm: 400 x 300 bar, pie, stacked and line charts (3 x 1000 points) filled,
// drawn and written as PNG byte arrays through the control, many in one process, as a server
// makes them. Counters: the PNG size and the page faults each chart costs (fresh heap pages
// after the allocator gave memory back). Also 1,000,000 AddPoint calls through the control,
// and zlib alone on each chart's rows: the part of a chart's time that no change of ours can
// reduce while the bytes stay the same.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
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

// The zlib input of a PNG (its filtered rows): the IDAT chunks joined and inflated.
std::vector<std::uint8_t> FilteredRows(const std::vector<std::uint8_t>& png) {
  const auto be32 = [&png](std::size_t at) {
    return std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 |
           std::uint32_t{png[at + 2]} << 8 | std::uint32_t{png[at + 3]};
  };
  std::vector<std::uint8_t> idat;
  for (std::size_t at = 8; at + 12 <= png.size(); at += 12 + be32(at)) {
    if (png[at + 4] == 'I' && png[at + 5] == 'D' && png[at + 6] == 'A' && png[at + 7] == 'T') {
      idat.insert(idat.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                  png.begin() + static_cast<std::ptrdiff_t>(at + 8 + be32(at)));
    }
  }
  // Width and height from IHDR; each row is a filter byte and at most 4 bytes a pixel.
  std::vector<std::uint8_t> out(std::size_t{be32(20)} * (1 + std::size_t{be32(16)} * 4));
  uLongf size = static_cast<uLongf>(out.size());
  if (uncompress(out.data(), &size, idat.data(), static_cast<uLong>(idat.size())) != Z_OK) {
    throw std::runtime_error("cannot inflate the chart");
  }
  out.resize(size);
  return out;
}

// zlib alone on a chart's filtered rows, at the PNG writer's settings, on a stream reset between
// images as the writer's is: the floor under BM_ChartToPng. "zlib" is zlib's own stream
// (window bits 15, with zlib's Adler-32); "bare" is the bare deflate stream (window bits -15)
// that the writer has zlib make, without the checksum, which the writer computes itself.
void BM_ChartDeflateOnly(benchmark::State& state) {
  const auto sample = static_cast<pv::bench::Sample>(state.range(0));
  const bool bare = state.range(1) != 0;
  state.SetLabel(std::string(pv::bench::SampleName(sample)) + (bare ? " bare" : " zlib"));
  pv::TpvGraphControl c;
  pv::bench::FillSample(c, sample);
  c.DrawGraph();
  const std::vector<std::uint8_t> rows = FilteredRows(c.BinOut(pv::itPNG));
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, bare ? -15 : 15, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(rows.size())));
  for (auto _ : state) {
    deflateReset(&stream);
    stream.next_in = const_cast<Bytef*>(rows.data());
    stream.avail_in = static_cast<uInt>(rows.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
    benchmark::DoNotOptimize(out.data());
  }
  deflateEnd(&stream);
  state.counters["rows_bytes"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_ChartDeflateOnly)
    ->ArgNames({"chart", "bare"})
    ->ArgsProduct(
        {{static_cast<int>(pv::bench::Sample::Bar), static_cast<int>(pv::bench::Sample::Pie),
          static_cast<int>(pv::bench::Sample::Stacked), static_cast<int>(pv::bench::Sample::Line)},
         {0, 1}})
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
