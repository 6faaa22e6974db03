// Image writer benchmarks.
//
// - PNG of a 400 x 300 4-bit chart against zlib's compress2 of the same filtered rows: the
//   writer should cost at most 1.3 times the bare compression.
// - PNG of an 8192 x 8192 24-bit image: the extra memory the export needs beyond the bitmap
//   (counted by replacing operator new; zlib allocates through it too), reported as a ratio
//   to the raw bitmap bytes (counter extra_per_raw, target <= 1.5), and a check that the
//   compressed data equal one-shot compression of the whole filtered image (identical = 1).
// - GIF of a 400 x 300 palette chart: at most 1 ms.
// - Every export of the control on the same 8192 x 8192 24-bit chart (BMP, the packed DIB, PCX,
//   PNG, GIF, JPEG), to a file through SaveToFile and to a byte array through BinOut and
//   PictureData: the memory used beyond the kept bitmap, counted through operator new
//   (extra_per_out) and as the growth of the resident set (rss_extra_per_out; this also sees
//   what libjpeg takes with malloc), each as a ratio to the output size. Target: <= 1.1 for the
//   byte arrays of BMP, the DIB and PCX, whose writers stream rows and whose arrays are sized
//   once; files need only a buffer and a row.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "control/pvGraphControl.h"
#include "imaging/ByteSink.h"
#include "imaging/GifWriter.h"
#include "imaging/pvPNGImage.h"
#include "platform/HeadlessWindowHost.h"
#include "surface/Bitmap.h"

// ---- allocation counting -------------------------------------------------------------------

namespace {

std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};
constexpr std::size_t kHeader = 16;  // keeps the alignment of the block

void* CountedAlloc(std::size_t size) {
  void* block = std::malloc(size + kHeader);
  if (block == nullptr) return nullptr;
  *static_cast<std::size_t*>(block) = size;
  const std::size_t live = g_live.fetch_add(size) + size;
  std::size_t peak = g_peak.load();
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
  return static_cast<char*>(block) + kHeader;
}

// Kept out of line: inlined into a container's destructor, the step back to the header looks to
// gcc like an access before the container's own block.
[[gnu::noinline]] void CountedFree(void* p) {
  if (p == nullptr) return;
  void* block = static_cast<char*>(p) - kHeader;
  g_live.fetch_sub(*static_cast<std::size_t*>(block));
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = CountedAlloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedFree(p); }

namespace {

using pv::TBitmap;
using pv::TPixelFormat;

// ---- pictures ------------------------------------------------------------------------------

// Something like a bar chart: white background, a plot frame, grid lines, twelve coloured bars
// and rows of little glyph-like marks for labels.
TBitmap ChartPicture(TPixelFormat format) {
  TBitmap b;
  b.SetPixelFormat(format);
  std::vector<pv::TColor> palette{pv::clWhite, pv::clBlack, pv::ColorFromRGB(192, 192, 192)};
  for (int i = 0; i < 12; ++i) palette.push_back(pv::ColorFromRGB(40 + i * 17, 200 - i * 13, (i * 71) % 256));
  b.SetPalette(palette);
  b.SetSize(400, 300);
  for (int y = 0; y < 300; ++y) b.FillSpan(y, 0, 400, b.MapColor(pv::clWhite));
  for (int y = 30; y < 260; y += 23) b.FillSpan(y, 50, 380, b.MapColor(pv::ColorFromRGB(192, 192, 192)));
  for (int y = 30; y < 261; ++y) {
    b.PutPixel(50, y, b.MapColor(pv::clBlack));
    b.PutPixel(379, y, b.MapColor(pv::clBlack));
  }
  b.FillSpan(260, 50, 380, b.MapColor(pv::clBlack));
  for (int i = 0; i < 12; ++i) {
    const int top = 60 + (i * 37) % 180;
    for (int y = top; y < 260; ++y) b.FillSpan(y, 58 + i * 27, 78 + i * 27, b.MapColor(palette[3 + i]));
    for (int y = 266; y < 276; ++y) {  // a label: a few strokes under each bar
      for (int x = 58 + i * 27; x < 78 + i * 27; x += 3 + (x + y) % 2) b.PutPixel(x, y, b.MapColor(pv::clBlack));
    }
  }
  return b;
}

// Smooth red and green, noisy blue: the compressed data run to many IDAT chunks.
TBitmap LargeRgb() {
  TBitmap b;
  b.SetSize(8192, 8192);
  std::uint32_t noise = 1;
  for (int y = 0; y < 8192; ++y) {
    std::uint8_t* p = b.ScanLine(y);
    for (int x = 0; x < 8192; ++x, p += 3) {
      noise = noise * 1664525u + 1013904223u;
      p[0] = static_cast<std::uint8_t>(((x ^ y) & 0xF0) | (noise >> 28));
      p[1] = static_cast<std::uint8_t>(y >> 5);
      p[2] = static_cast<std::uint8_t>(x >> 5);
    }
  }
  return b;
}

// ---- sinks ---------------------------------------------------------------------------------

// Keeps nothing but the count and a hash of the IDAT payload, so that the output costs no
// memory in the measurement.
class IdatHashSink final : public pv::ByteSink {
 public:
  void Write(const std::uint8_t* data, std::size_t size) override {
    total_ += size;
    for (std::size_t i = 0; i < size; ++i) Take(data[i]);
  }
  std::uint32_t Hash() const { return hash_; }
  std::size_t IdatBytes() const { return idatBytes_; }
  std::size_t Total() const { return total_; }

 private:
  void Take(std::uint8_t b) {
    if (skip_ > 0) {  // signature or CRC
      --skip_;
      return;
    }
    if (remaining_ > 0) {
      if (inIdat_) {
        hash_ = static_cast<std::uint32_t>(crc32(hash_, &b, 1));
        ++idatBytes_;
      }
      if (--remaining_ == 0) skip_ = 4;
      return;
    }
    head_[headLength_++] = b;
    if (headLength_ < 8) return;
    headLength_ = 0;
    remaining_ = static_cast<std::size_t>(head_[0]) << 24 | static_cast<std::size_t>(head_[1]) << 16 |
                 static_cast<std::size_t>(head_[2]) << 8 | head_[3];
    inIdat_ = head_[4] == 'I' && head_[5] == 'D' && head_[6] == 'A' && head_[7] == 'T';
    if (remaining_ == 0) skip_ = 4;
  }

  std::size_t total_ = 0;
  std::size_t skip_ = 8;
  std::size_t remaining_ = 0;
  std::uint8_t head_[8] = {};
  int headLength_ = 0;
  bool inIdat_ = false;
  std::uint32_t hash_ = 0;
  std::size_t idatBytes_ = 0;
};

// ---- filtered rows, the way PNG wants them --------------------------------------------------

std::vector<std::uint8_t> StoredRows(const TBitmap& b) {
  std::vector<std::uint8_t> rows;
  for (int y = 0; y < b.Height(); ++y) {
    rows.push_back(0);
    rows.insert(rows.end(), b.ScanLine(y), b.ScanLine(y) + b.Stride());
  }
  return rows;
}

std::vector<std::uint8_t> PaethRows(const TBitmap& b) {
  const std::size_t n = static_cast<std::size_t>(b.Width()) * 3;
  std::vector<std::uint8_t> rows;
  rows.reserve((n + 1) * static_cast<std::size_t>(b.Height()));
  std::vector<std::uint8_t> prev(n, 0), cur(n);
  for (int y = 0; y < b.Height(); ++y) {
    const std::uint8_t* p = b.ScanLine(y);
    for (std::size_t x = 0; x < n; x += 3) {
      cur[x] = p[x + 2];
      cur[x + 1] = p[x + 1];
      cur[x + 2] = p[x];
    }
    rows.push_back(4);
    for (std::size_t x = 0; x < n; ++x) {
      const int a = x >= 3 ? cur[x - 3] : 0;
      const int c = x >= 3 ? prev[x - 3] : 0;
      rows.push_back(static_cast<std::uint8_t>(cur[x] - pv::detail::PaethPredictor(a, prev[x], c)));
    }
    std::swap(prev, cur);
  }
  return rows;
}

// ---- benchmarks ----------------------------------------------------------------------------

void BM_PngChart4bit(benchmark::State& state) {
  const TBitmap chart = ChartPicture(TPixelFormat::pf4bit);
  std::size_t bytes = 0;
  for (auto _ : state) {
    pv::TpvPNGImage png;
    png.Assign(chart);
    pv::MemorySink sink;
    png.SaveToStream(sink);
    bytes = sink.Bytes().size();
    benchmark::DoNotOptimize(sink.Bytes().data());
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PngChart4bit);

// The writer alone, reading the bitmap in place.
void BM_WritePngChart4bit(benchmark::State& state) {
  const TBitmap chart = ChartPicture(TPixelFormat::pf4bit);
  for (auto _ : state) {
    pv::MemorySink sink;
    pv::WritePng(chart, pv::TAlpha{}, sink);
    benchmark::DoNotOptimize(sink.Bytes().data());
  }
}
BENCHMARK(BM_WritePngChart4bit);

void BM_Compress2Chart4bitRows(benchmark::State& state) {
  const std::vector<std::uint8_t> rows = StoredRows(ChartPicture(TPixelFormat::pf4bit));
  std::vector<std::uint8_t> out(compressBound(rows.size()));
  uLongf length = 0;
  for (auto _ : state) {
    length = static_cast<uLongf>(out.size());
    compress2(out.data(), &length, rows.data(), rows.size(), Z_DEFAULT_COMPRESSION);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["zlib_bytes"] = static_cast<double>(length);
}
BENCHMARK(BM_Compress2Chart4bitRows);

void BM_GifChart4bit(benchmark::State& state) {
  const TBitmap chart = ChartPicture(TPixelFormat::pf4bit);
  for (auto _ : state) {
    pv::MemorySink sink;
    pv::WriteGif(chart, {true, pv::clWhite}, sink);
    benchmark::DoNotOptimize(sink.Bytes().data());
  }
}
BENCHMARK(BM_GifChart4bit)->Unit(benchmark::kMicrosecond);

void BM_GifChart8bit(benchmark::State& state) {
  const TBitmap chart = ChartPicture(TPixelFormat::pf8bit);
  for (auto _ : state) {
    pv::MemorySink sink;
    pv::WriteGif(chart, {}, sink);
    benchmark::DoNotOptimize(sink.Bytes().data());
  }
}
BENCHMARK(BM_GifChart8bit)->Unit(benchmark::kMicrosecond);

long MaxRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The export as the control runs it: a TpvPNGImage holding its own copy of the bitmap (arg 1),
// or the writer reading the bitmap in place (arg 0).
void BM_PngLargeRgbMemory(benchmark::State& state) {
  const bool withCopy = state.range(0) != 0;
  const TBitmap image = LargeRgb();
  const double raw = static_cast<double>(image.Bits().size());
  const long rssBefore = MaxRssKiB();
  std::size_t peakExtra = 0;
  IdatHashSink sink;
  for (auto _ : state) {
    sink = IdatHashSink{};
    const std::size_t base = g_live.load();
    g_peak.store(base);
    if (withCopy) {
      pv::TpvPNGImage png;
      png.Assign(image);
      png.SaveToStream(sink);
    } else {
      pv::WritePng(image, pv::TAlpha{}, sink);
    }
    peakExtra = g_peak.load() - base;
  }
  const long rssAfter = MaxRssKiB();
  state.counters["raw_MB"] = raw / 1e6;
  state.counters["png_MB"] = static_cast<double>(sink.Total()) / 1e6;
  state.counters["extra_MB"] = static_cast<double>(peakExtra) / 1e6;
  state.counters["extra_per_raw"] = static_cast<double>(peakExtra) / raw;
  state.counters["rss_growth_per_raw"] = static_cast<double>(rssAfter - rssBefore) * 1024.0 / raw;

  // After the timed loop: the same rows compressed in one piece must give the same payload.
  const std::vector<std::uint8_t> rows = PaethRows(image);
  std::vector<std::uint8_t> oneShot(compressBound(rows.size()));
  uLongf length = static_cast<uLongf>(oneShot.size());
  compress2(oneShot.data(), &length, rows.data(), rows.size(), Z_DEFAULT_COMPRESSION);
  const auto hash = static_cast<std::uint32_t>(crc32(0, oneShot.data(), static_cast<uInt>(length)));
  state.counters["identical"] = hash == sink.Hash() && length == sink.IdatBytes() ? 1 : 0;
}
BENCHMARK(BM_PngLargeRgbMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// ---- every export of the control ----------------------------------------------------------

class BenchControl : public pv::TpvGraphControl {
 public:
  BenchControl() : TpvGraphControl(std::make_unique<pv::HeadlessWindowHost>()) {}
  using TpvGraphControl::KeptBitmap;
};

// The resident set in KiB: now, and its high-water mark since the last reset. Writing 5 to
// clear_refs resets the mark to the present size (Linux); without it the figures read 0.
long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  }
  return 0;
}
bool ResetPeakRss() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

enum ExportKind { kBmp, kDib, kPcx, kPng, kGif, kJpeg };
const char* const kExportNames[] = {"BMP", "DIB", "PCX", "PNG", "GIF", "JPEG"};
const pv::TImageType kExportTypes[] = {pv::itBMP, pv::itBMP, pv::itPCX,
                                       pv::itPNG, pv::itGIF, pv::itJPG};
const char* const kExtensions[] = {".bmp", ".bmp", ".pcx", ".png", ".gif", ".jpg"};

// Arg 0: the format (ExportKind); arg 1: 0 for a file, 1 for a byte array.
void BM_ExportLargeRgbMemory(benchmark::State& state) {
  const auto kind = static_cast<ExportKind>(state.range(0));
  const bool toArray = state.range(1) != 0;
  state.SetLabel(std::string(kExportNames[kind]) + (toArray ? " array" : " file"));
  BenchControl control;
  control.KeptBitmap() = LargeRgb();
  const double raw = static_cast<double>(control.KeptBitmap().Bits().size());
  std::string dir = (std::filesystem::temp_directory_path() / "pv-bench-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::string file = dir + "/chart" + kExtensions[kind];
  std::size_t peakExtra = 0, outBytes = 0;
  long rssExtraKiB = 0;
  for (auto _ : state) {
    const bool rssKnown = ResetPeakRss();
    const long rssBefore = StatusKiB("VmRSS:");
    const std::size_t base = g_live.load();
    g_peak.store(base);
    if (toArray) {
      const std::vector<std::uint8_t> bytes =
          kind == kDib ? control.PictureData() : control.BinOut(kExportTypes[kind]);
      outBytes = bytes.size();
      benchmark::DoNotOptimize(bytes.data());
      peakExtra = g_peak.load() - base;
      rssExtraKiB = rssKnown ? StatusKiB("VmHWM:") - rssBefore : 0;
    } else {
      control.SaveToFile(file);
      peakExtra = g_peak.load() - base;
      rssExtraKiB = rssKnown ? StatusKiB("VmHWM:") - rssBefore : 0;
      struct stat st{};
      stat(file.c_str(), &st);
      outBytes = static_cast<std::size_t>(st.st_size);
    }
  }
  std::filesystem::remove_all(dir);
  const double out = static_cast<double>(outBytes);
  state.counters["raw_MB"] = raw / 1e6;
  state.counters["out_MB"] = out / 1e6;
  state.counters["extra_MB"] = static_cast<double>(peakExtra) / 1e6;
  state.counters["extra_per_out"] = static_cast<double>(peakExtra) / out;
  state.counters["extra_per_raw"] = static_cast<double>(peakExtra) / raw;
  state.counters["rss_extra_MB"] = static_cast<double>(rssExtraKiB) * 1024.0 / 1e6;
  state.counters["rss_extra_per_out"] = static_cast<double>(rssExtraKiB) * 1024.0 / out;
}
BENCHMARK(BM_ExportLargeRgbMemory)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (const int kind : {kBmp, kDib, kPcx, kPng, kGif, kJpeg}) {
        if (kind != kDib) b->Args({kind, 0});  // the packed DIB is a byte array only
        b->Args({kind, 1});
      }
    })
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
