// Sections: CRC and chunks · IDAT cutting · zlib stream · row builders · WritePng · TpvPNGImage
#include "imaging/pvPNGImage.h"

#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(PV_ADLER32_AVX2)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

#include "imaging/ImageErrors.h"

namespace pv {

// ---- CRC and chunks ------------------------------------------------------------------------

namespace detail {

std::uint32_t Crc32(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
  // zlib's, which is the same function and reads several bytes a step. zlib answers 0 for no
  // buffer, where continuing from `crc` over nothing leaves it as it is.
  if (size == 0) return crc;
  return static_cast<std::uint32_t>(crc32_z(crc, data, size));
}

namespace {

constexpr std::uint32_t kAdlerBase = 65521;
// The most bytes whose sums cannot pass 32 bits before they are reduced (zlib's NMAX); a
// multiple of 16.
constexpr std::size_t kAdlerBlock = 5552;

// The block loop every way shares: `steps` adds what it can of a block's bytes (whole steps of
// its width) to the sums and says how many it took; the rest go a byte at a time, then both sums
// are reduced.
template <class Steps>
std::uint32_t AdlerBlocks(std::uint32_t adler, const std::uint8_t* data, std::size_t size,
                          Steps steps) {
  std::uint64_t s1 = adler & 0xFFFF;
  std::uint64_t s2 = adler >> 16;
  while (size != 0) {
    std::size_t n = std::min(size, kAdlerBlock);
    size -= n;
    const std::size_t took = steps(data, n, s1, s2);
    data += took;
    n -= took;
    for (; n != 0; --n) {
      s1 += *data++;
      s2 += s1;
    }
    s1 %= kAdlerBase;
    s2 %= kAdlerBase;
  }
  return static_cast<std::uint32_t>(s2 << 16 | s1);
}

// Over whole steps of w bytes, s2 grows by w times the sum of the s1 values at the start of
// each step plus each step's bytes weighted w down to 1, and by the steps' length times the s1
// it started with.
std::size_t Sse2Steps(const std::uint8_t* data, std::size_t n, std::uint64_t& s1,
                      std::uint64_t& s2) {
#if defined(__SSE2__)
  const std::size_t steps = n / 16;
  if (steps == 0) return 0;
  const __m128i zero = _mm_setzero_si128();
  const __m128i weights_low = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
  const __m128i weights_high = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  __m128i sum = zero;         // the bytes so far
  __m128i sum_before = zero;  // the sum at the start of each step, added up
  __m128i weighted = zero;
  for (std::size_t k = 0; k < steps; ++k, data += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
    sum_before = _mm_add_epi32(sum_before, sum);
    sum = _mm_add_epi32(sum, _mm_sad_epu8(bytes, zero));
    weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), weights_low));
    weighted =
        _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), weights_high));
  }
  const auto total = [](__m128i v) {
    alignas(16) std::uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
    return std::uint64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3];
  };
  s2 += s1 * (steps * 16) + 16 * total(sum_before) + total(weighted);
  s1 += total(sum);
  return steps * 16;
#else
  (void)data, (void)n, (void)s1, (void)s2;
  return 0;
#endif
}

}  // namespace

std::uint32_t Adler32Sse2(std::uint32_t adler, const std::uint8_t* data, std::size_t size) {
  return AdlerBlocks(adler, data, size, Sse2Steps);
}

#if defined(PV_ADLER32_AVX2)
namespace {

// Thirty-two bytes a step: each step's bytes weighted 32 down to 1 in one multiply-add of bytes
// and one of the pairs it gives.
__attribute__((target("avx2"))) std::size_t Avx2Steps(const std::uint8_t* data, std::size_t n,
                                                      std::uint64_t& s1, std::uint64_t& s2) {
  const std::size_t steps = n / 32;
  if (steps == 0) return 0;
  const __m256i zero = _mm256_setzero_si256();
  const __m256i weights =
      _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14,
                       13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
  const __m256i ones = _mm256_set1_epi16(1);
  __m256i sum = zero;
  __m256i sum_before = zero;
  __m256i weighted = zero;
  for (std::size_t k = 0; k < steps; ++k, data += 32) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
    sum_before = _mm256_add_epi32(sum_before, sum);
    sum = _mm256_add_epi32(sum, _mm256_sad_epu8(bytes, zero));
    weighted =
        _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(bytes, weights), ones));
  }
  std::uint32_t lanes[3][8];
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes[0]), sum);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes[1]), sum_before);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes[2]), weighted);
  std::uint64_t totals[3] = {0, 0, 0};
  for (int t = 0; t < 3; ++t) {
    for (const std::uint32_t lane : lanes[t]) totals[t] += lane;
  }
  s2 += s1 * (steps * 32) + 32 * totals[1] + totals[2];
  s1 += totals[0];
  return steps * 32;
}

}  // namespace

std::uint32_t Adler32Avx2(std::uint32_t adler, const std::uint8_t* data, std::size_t size) {
  return AdlerBlocks(adler, data, size, Avx2Steps);
}

bool HaveAvx2() {
  static const bool have = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return have;
}
#endif

std::uint32_t Adler32(std::uint32_t adler, const std::uint8_t* data, std::size_t size) {
#if defined(PV_ADLER32_AVX2)
  if (HaveAvx2()) return Adler32Avx2(adler, data, size);
#endif
  return Adler32Sse2(adler, data, size);
}

std::uint8_t PaethPredictor(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  if (pb <= pc) return static_cast<std::uint8_t>(b);
  return static_cast<std::uint8_t>(c);
}

void WritePngChunk(ByteSink& sink, std::string_view type, const std::uint8_t* data,
                   std::size_t size) {
  const auto be32 = [](std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v >> 24);
    at[1] = static_cast<std::uint8_t>(v >> 16);
    at[2] = static_cast<std::uint8_t>(v >> 8);
    at[3] = static_cast<std::uint8_t>(v);
  };
  std::array<std::uint8_t, 8> head{};
  be32(head.data(), static_cast<std::uint32_t>(size));
  for (std::size_t i = 0; i < 4; ++i) {
    head[4 + i] = i < type.size() ? static_cast<std::uint8_t>(type[i]) : std::uint8_t{0};
  }
  std::uint32_t crc = Crc32(0, head.data() + 4, 4);
  crc = Crc32(crc, data, size);
  std::array<std::uint8_t, 4> tail{};
  be32(tail.data(), crc);
  sink.Write(head.data(), head.size());
  if (size != 0) sink.Write(data, size);
  sink.Write(tail.data(), tail.size());
}

// ---- IDAT cutting --------------------------------------------------------------------------

void IdatWriter::Append(const std::uint8_t* data, std::size_t size) {
  while (size != 0) {
    if (pending_.size() == kChunkBytes) {
      WritePngChunk(sink_, "IDAT", pending_.data(), pending_.size());
      pending_.clear();
    }
    const std::size_t take = std::min(size, kChunkBytes - pending_.size());
    pending_.insert(pending_.end(), data, data + take);
    data += take;
    size -= take;
  }
}

void IdatWriter::Finish() {
  WritePngChunk(sink_, "IDAT", pending_.data(), pending_.size());
  pending_.clear();
}

}  // namespace detail

namespace {

// ---- zlib stream ---------------------------------------------------------------------------

// zlib allocates through operator new so that its state counts with the rest of our memory.
voidpf ZAlloc(voidpf, uInt items, uInt size) {
  return ::operator new(static_cast<std::size_t>(items) * size, std::nothrow);
}
void ZFree(voidpf, voidpf address) { ::operator delete(address); }

// The deflate state of one thread, kept from image to image: deflateReset gives a stream that
// compresses exactly as a new one would, without giving back and faulting in again the quarter
// megabyte of window, hash chains and pending output that a new stream allocates. Freed when
// the thread ends.
class ThreadDeflateState {
 public:
  ThreadDeflateState() = default;
  ~ThreadDeflateState() {
    if (ready_) deflateEnd(&stream_);
  }
  ThreadDeflateState(const ThreadDeflateState&) = delete;
  ThreadDeflateState& operator=(const ThreadDeflateState&) = delete;

  // A stream at its start, or nullptr with `result` set when zlib refused.
  z_stream* Acquire(int& result) {
    result = Z_OK;
    if (ready_ && deflateReset(&stream_) != Z_OK) Release();
    if (!ready_) {
      stream_ = z_stream{};
      stream_.zalloc = ZAlloc;
      stream_.zfree = ZFree;
      stream_.opaque = nullptr;
      result = Init(stream_);
      if (result != Z_OK) return nullptr;
      ready_ = true;
    }
    in_use_ = true;
    return &stream_;
  }
  void Done() { in_use_ = false; }
  bool InUse() const { return in_use_; }
  // Where the writer gathers rows for zlib, kept with the stream.
  std::vector<std::uint8_t>& Rows() { return rows_; }

  // The settings are part of the output's contract: the same bytes for the same image. The
  // window is zlib's largest, 15 bits, asked for as -15: a bare deflate stream, which the
  // writer wraps as zlib would (see DeflateToIdat) but with a faster checksum.
  static int Init(z_stream& stream) {
    return deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  }

 private:
  void Release() {
    deflateEnd(&stream_);
    ready_ = false;
  }

  z_stream stream_{};
  bool ready_ = false;
  bool in_use_ = false;
  std::vector<std::uint8_t> rows_;
};

thread_local ThreadDeflateState t_deflate;

// One zlib stream whose output goes straight to the IDAT cutter. Input may come in pieces of
// any size: deflate's output does not depend on how its input is split. The output buffer lives
// in the object (on the caller's stack); the deflate state and the buffer that gathers rows are
// the thread's (a writer called from inside another one on the same thread gets its own).
//
// zlib compresses a bare deflate stream; the two header bytes and the Adler-32 trailer around
// it are written here, byte for byte what zlib writes around the same compressed data at these
// settings. zlib's own Adler-32 takes a byte at a time and was a twentieth of a chart's time.
class DeflateToIdat {
 public:
  // Rows go to zlib in pieces of this size: a 400 x 300 palette chart in one call.
  static constexpr std::size_t kPieceBytes = 64 * 1024;

  explicit DeflateToIdat(detail::IdatWriter& out) : out_(out) {
    int result = Z_OK;
    if (!t_deflate.InUse()) {
      rows_ = &t_deflate.Rows();
      rows_->resize(kPieceBytes);  // before the stream is taken, which the destructor gives back
      stream_ = t_deflate.Acquire(result);
      shared_ = stream_ != nullptr;
    } else {
      own_rows_.resize(kPieceBytes);
      own_.zalloc = ZAlloc;
      own_.zfree = ZFree;
      own_.opaque = nullptr;
      result = ThreadDeflateState::Init(own_);
      if (result == Z_OK) stream_ = &own_;
    }
    if (result == Z_MEM_ERROR) throw std::bad_alloc();
    if (result != Z_OK) RaiseImageError(TImageError::Compression, "PNG", ErrorText(result));
    // Deflate with a 32 KB window; the default level's flag, no dictionary, and check bits that
    // make the pair a multiple of 31.
    static constexpr std::uint8_t kZlibHeader[2] = {0x78, 0x9C};
    out_.Append(kZlibHeader, 2);
  }
  ~DeflateToIdat() {
    if (shared_) {
      t_deflate.Done();
    } else {
      deflateEnd(&own_);
    }
  }
  DeflateToIdat(const DeflateToIdat&) = delete;
  DeflateToIdat& operator=(const DeflateToIdat&) = delete;

  // One filtered row: its filter byte and its bytes. Rows are gathered into pieces of up to
  // kPieceBytes, fewer zlib calls than one a row; a row longer than that goes to zlib in place.
  void AddRow(std::uint8_t filter, const std::uint8_t* row, std::size_t size) {
    if (used_ + 1 + size > kPieceBytes) FlushRows();
    if (1 + size > kPieceBytes) {
      Run(&filter, 1, Z_NO_FLUSH);
      Run(row, size, Z_NO_FLUSH);
      return;
    }
    std::uint8_t* at = rows_->data() + used_;
    at[0] = filter;
    std::memcpy(at + 1, row, size);
    used_ += 1 + size;
  }

  // The rows still gathered go with the end of the stream, then the checksum of every byte
  // given, high byte first.
  void Finish() {
    Run(rows_->data(), used_, Z_FINISH);
    used_ = 0;
    const std::uint8_t trailer[4] = {
        static_cast<std::uint8_t>(adler_ >> 24), static_cast<std::uint8_t>(adler_ >> 16),
        static_cast<std::uint8_t>(adler_ >> 8), static_cast<std::uint8_t>(adler_)};
    out_.Append(trailer, 4);
  }

 private:
  const char* ErrorText(int result) const {
    const char* msg = stream_ != nullptr ? stream_->msg : own_.msg;
    return msg != nullptr ? msg : result == Z_MEM_ERROR ? "out of memory" : "internal error";
  }

  void FlushRows() {
    if (used_ != 0) Run(rows_->data(), used_, Z_NO_FLUSH);
    used_ = 0;
  }

  void Run(const std::uint8_t* data, std::size_t size, int flush) {
    adler_ = detail::Adler32(adler_, data, size);
    stream_->next_in = const_cast<Bytef*>(data);
    stream_->avail_in = static_cast<uInt>(size);
    for (;;) {
      stream_->next_out = output_.data();
      stream_->avail_out = static_cast<uInt>(output_.size());
      const int result = deflate(stream_, flush);
      if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
        RaiseImageError(TImageError::Compression, "PNG", ErrorText(result));
      }
      out_.Append(output_.data(), output_.size() - stream_->avail_out);
      if (flush == Z_FINISH ? result == Z_STREAM_END
                            : stream_->avail_out != 0 && stream_->avail_in == 0) {
        return;
      }
    }
  }

  detail::IdatWriter& out_;
  std::vector<std::uint8_t>* rows_ = &own_rows_;
  std::vector<std::uint8_t> own_rows_;
  std::size_t used_ = 0;
  std::uint32_t adler_ = 1;  // of nothing yet
  std::array<std::uint8_t, 16 * 1024> output_;
  z_stream* stream_ = nullptr;
  z_stream own_{};
  bool shared_ = false;
};

// ---- row builders --------------------------------------------------------------------------

// Palette and grey rows: filter type 0 and the row bytes as stored.
void FeedStoredRows(const TBitmap& bitmap, DeflateToIdat& deflater) {
  for (int y = 0; y < bitmap.Height(); ++y) deflater.AddRow(0, bitmap.ScanLine(y), bitmap.Stride());
}

// RGB rows: blue-green-red turned to red-green-blue, then filter type 4 (Paeth) against the
// previous raw row.
void FeedPaethRows(const TBitmap& bitmap, DeflateToIdat& deflater) {
  const std::size_t rowBytes = static_cast<std::size_t>(bitmap.Width()) * 3;
  std::vector<std::uint8_t> previous(rowBytes, 0);
  std::vector<std::uint8_t> current(rowBytes);
  std::vector<std::uint8_t> filtered(rowBytes);
  for (int y = 0; y < bitmap.Height(); ++y) {
    const std::uint8_t* bgr = bitmap.ScanLine(y);
    for (std::size_t x = 0; x < rowBytes; x += 3) {
      current[x] = bgr[x + 2];
      current[x + 1] = bgr[x + 1];
      current[x + 2] = bgr[x];
    }
    const std::size_t first = std::min<std::size_t>(3, rowBytes);
    for (std::size_t x = 0; x < first; ++x) {
      // a and c are 0 left of the first pixel, so Paeth picks b.
      filtered[x] = static_cast<std::uint8_t>(current[x] - previous[x]);
    }
    for (std::size_t x = 3; x < rowBytes; ++x) {
      const std::uint8_t predictor = detail::PaethPredictor(current[x - 3], previous[x],
                                                            previous[x - 3]);
      filtered[x] = static_cast<std::uint8_t>(current[x] - predictor);
    }
    deflater.AddRow(4, filtered.data(), rowBytes);
    std::swap(previous, current);
  }
}

struct PngLayout {
  std::uint8_t bitDepth;
  std::uint8_t colourType;
  TPNGColour colour;
};

PngLayout ChooseLayout(const TBitmap& bitmap) {
  const bool fourBit = bitmap.PixelFormat() == TPixelFormat::pf4bit;
  const std::uint8_t depth = fourBit ? 4 : 8;
  if (HasGreyPalette(bitmap)) {
    return {depth, 0, fourBit ? TPNGColour::pc4BitGreyscale : TPNGColour::pc8BitGreyscale};
  }
  if (bitmap.PixelFormat() == TPixelFormat::pf24bit) return {8, 2, TPNGColour::pc8BitRGB};
  return {depth, 3, fourBit ? TPNGColour::pc4BitPalette : TPNGColour::pc8BitPalette};
}

std::size_t PaletteEntries(const TBitmap& bitmap) {
  return bitmap.PixelFormat() == TPixelFormat::pf4bit ? 16 : 256;
}

TColor PaletteEntry(const TBitmap& bitmap, std::size_t i) {
  return i < bitmap.Palette().size() ? bitmap.Palette()[i] : clBlack;
}

void WriteHeader(const TBitmap& bitmap, const PngLayout& layout, ByteSink& sink) {
  static constexpr std::array<std::uint8_t, 8> kSignature{137, 80, 78, 71, 13, 10, 26, 10};
  sink.Write(kSignature);
  std::vector<std::uint8_t> ihdr;
  PutBE32(ihdr, static_cast<std::uint32_t>(bitmap.Width()));
  PutBE32(ihdr, static_cast<std::uint32_t>(bitmap.Height()));
  ihdr.insert(ihdr.end(), {layout.bitDepth, layout.colourType, 0, 0, 0});
  detail::WritePngChunk(sink, "IHDR", ihdr.data(), ihdr.size());
}

void WritePalette(const TBitmap& bitmap, ByteSink& sink) {
  std::vector<std::uint8_t> plte;
  for (std::size_t i = 0; i < PaletteEntries(bitmap); ++i) {
    const TColor c = PaletteEntry(bitmap, i);
    plte.insert(plte.end(), {static_cast<std::uint8_t>(RedOf(c)),
                             static_cast<std::uint8_t>(GreenOf(c)),
                             static_cast<std::uint8_t>(BlueOf(c))});
  }
  detail::WritePngChunk(sink, "PLTE", plte.data(), plte.size());
}

void WriteTransparency(const PngLayout& layout, const TAlpha& alpha, ByteSink& sink) {
  std::vector<std::uint8_t> trns;
  const auto put16 = [&trns](std::uint16_t v) {
    trns.insert(trns.end(), {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
  };
  const TTransparencyType type = alpha.FTransparencyType;
  if (layout.colourType == 2 && type == TTransparencyType::ttSingleRGB) {
    put16(alpha.FRed);
    put16(alpha.FGreen);
    put16(alpha.FBlue);
  } else if (layout.colourType == 0 && type == TTransparencyType::ttSingleGrey) {
    put16(alpha.FGrey);
  } else if (layout.colourType == 3 && type == TTransparencyType::ttGIF) {
    trns.assign(alpha.FTransparentIndex, 255);
    trns.push_back(0);
  } else {
    return;
  }
  detail::WritePngChunk(sink, "tRNS", trns.data(), trns.size());
}

}  // namespace

// ---- WritePng ------------------------------------------------------------------------------

bool HasGreyPalette(const TBitmap& bitmap) {
  if (bitmap.PixelFormat() == TPixelFormat::pf24bit) return false;
  const int step = bitmap.PixelFormat() == TPixelFormat::pf4bit ? 17 : 1;
  for (std::size_t i = 0; i < PaletteEntries(bitmap); ++i) {
    const int level = static_cast<int>(i) * step;
    if (PaletteEntry(bitmap, i) != ColorFromRGB(level, level, level)) return false;
  }
  return true;
}

void WritePng(const TBitmap& bitmap, const TAlpha& alpha, ByteSink& sink) {
  if (bitmap.Empty()) {
    RaiseImageError(TImageError::EmptyImage, "PNG", SizeText(bitmap.Width(), bitmap.Height()));
  }
  const PngLayout layout = ChooseLayout(bitmap);
  WriteHeader(bitmap, layout, sink);
  if (layout.colourType == 3) WritePalette(bitmap, sink);
  WriteTransparency(layout, alpha, sink);

  detail::IdatWriter idat(sink);
  DeflateToIdat deflater(idat);
  if (layout.colourType == 2) {
    FeedPaethRows(bitmap, deflater);
  } else {
    FeedStoredRows(bitmap, deflater);
  }
  deflater.Finish();
  idat.Finish();
  detail::WritePngChunk(sink, "IEND", nullptr, 0);
}

// ---- TpvPNGImage ---------------------------------------------------------------------------

void TpvPNGImage::Assign(const TBitmap& source) {
  if (&source == &FBitmap) return;
  FBitmap.Assign(source);
  if (FBitmap.PixelFormat() == TPixelFormat::pf4bit) {
    // A 4-bit image carries a colour table of exactly 16 entries.
    std::vector<TColor> palette = FBitmap.Palette();
    palette.resize(16, clBlack);
    FBitmap.SetPalette(std::move(palette));
  }
  FBitDepth = 0;
  FColourType = 0;
  FAlpha.Reset();
}

void ApplyPngTransparency(TAlpha& alpha, const TBitmap& bitmap, TColor transparentColour,
                          bool isTransparent) {
  const TTransparencyType type = alpha.FTransparencyType;
  if (type == TTransparencyType::ttPalette || type == TTransparencyType::ttAlpha) return;
  const int r = RedOf(transparentColour);
  const int g = GreenOf(transparentColour);
  const int b = BlueOf(transparentColour);
  const TPixelFormat format = bitmap.PixelFormat();

  if (format == TPixelFormat::pf24bit && isTransparent) {
    alpha.FTransparencyType = TTransparencyType::ttSingleRGB;
    alpha.FHasSingleTransparency = true;
    alpha.FSingleTransColour = transparentColour;
    alpha.FRed = static_cast<std::uint16_t>(r);
    alpha.FGreen = static_cast<std::uint16_t>(g);
    alpha.FBlue = static_cast<std::uint16_t>(b);
    return;
  }
  if (format == TPixelFormat::pf8bit && isTransparent && HasGreyPalette(bitmap)) {
    if (r == g && g == b) {
      alpha.FTransparencyType = TTransparencyType::ttSingleGrey;
      alpha.FHasSingleTransparency = true;
      alpha.FSingleTransColour = transparentColour;
      alpha.FGrey = static_cast<std::uint16_t>(r);
    }
    return;
  }
  if (isTransparent && format != TPixelFormat::pf24bit) {
    // Palette charts: the first entry of the colour becomes the transparent index.
    const std::size_t n = std::min(PaletteEntries(bitmap), bitmap.Palette().size());
    for (std::size_t i = 0; i < n; ++i) {
      if (bitmap.Palette()[i] == transparentColour) {
        alpha.FTransparencyType = TTransparencyType::ttGIF;
        alpha.FHasSingleTransparency = true;
        alpha.FSingleTransColour = transparentColour;
        alpha.FTransparentIndex = static_cast<std::uint8_t>(i);
        return;
      }
    }
  }
  alpha.FTransparencyType = TTransparencyType::ttNone;
}

void TpvPNGImage::SetTransparency(TColor transparentColour, bool isTransparent) {
  ApplyPngTransparency(FAlpha, FBitmap, transparentColour, isTransparent);
}

void TpvPNGImage::SaveToStream(ByteSink& sink) {
  const PngLayout layout = ChooseLayout(FBitmap);
  FBitDepth = layout.bitDepth;
  FColourType = layout.colourType;
  FPNGColour = layout.colour;
  WritePng(FBitmap, FAlpha, sink);
}

}  // namespace pv
