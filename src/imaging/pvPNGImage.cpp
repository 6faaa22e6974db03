// Sections: CRC and chunks · IDAT cutting · zlib stream · row builders · WritePng · TpvPNGImage
#include "imaging/pvPNGImage.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>

#include "imaging/ImageErrors.h"

namespace pv {

// ---- CRC and chunks ------------------------------------------------------------------------

namespace detail {

namespace {

std::array<std::uint32_t, 256> BuildCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

}  // namespace

std::uint32_t Crc32(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
  static const std::array<std::uint32_t, 256> table = BuildCrcTable();  // built on first use
  std::uint32_t c = crc ^ 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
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

  // The settings are part of the output's contract: the same bytes for the same image.
  static int Init(z_stream& stream) {
    return deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
  }

 private:
  void Release() {
    deflateEnd(&stream_);
    ready_ = false;
  }

  z_stream stream_{};
  bool ready_ = false;
  bool in_use_ = false;
};

thread_local ThreadDeflateState t_deflate;

// One zlib stream whose output goes straight to the IDAT cutter. Input may come in pieces of
// any size: deflate's output does not depend on how its input is split. The small buffers live
// in the object (on the caller's stack) and the deflate state is the thread's (a writer called
// from inside another one on the same thread gets a stream of its own).
class DeflateToIdat {
 public:
  explicit DeflateToIdat(detail::IdatWriter& out) : out_(out) {
    int result = Z_OK;
    if (!t_deflate.InUse()) {
      stream_ = t_deflate.Acquire(result);
      shared_ = stream_ != nullptr;
    } else {
      own_.zalloc = ZAlloc;
      own_.zfree = ZFree;
      own_.opaque = nullptr;
      result = ThreadDeflateState::Init(own_);
      if (result == Z_OK) stream_ = &own_;
    }
    if (result == Z_MEM_ERROR) throw std::bad_alloc();
    if (result != Z_OK) RaiseImageError(TImageError::Compression, "PNG", ErrorText(result));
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
  // 16 KB, fewer zlib calls than one a row; a row longer than that goes to zlib in place.
  void AddRow(std::uint8_t filter, const std::uint8_t* row, std::size_t size) {
    if (used_ + 1 + size > rows_.size()) FlushRows();
    if (1 + size > rows_.size()) {
      Run(&filter, 1, Z_NO_FLUSH);
      Run(row, size, Z_NO_FLUSH);
      return;
    }
    rows_[used_] = filter;
    std::copy_n(row, size, rows_.begin() + static_cast<std::ptrdiff_t>(used_ + 1));
    used_ += 1 + size;
  }

  void Finish() {
    FlushRows();
    Run(nullptr, 0, Z_FINISH);
  }

 private:
  const char* ErrorText(int result) const {
    const char* msg = stream_ != nullptr ? stream_->msg : own_.msg;
    return msg != nullptr ? msg : result == Z_MEM_ERROR ? "out of memory" : "internal error";
  }

  void FlushRows() {
    if (used_ != 0) Run(rows_.data(), used_, Z_NO_FLUSH);
    used_ = 0;
  }

  void Run(const std::uint8_t* data, std::size_t size, int flush) {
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
  std::array<std::uint8_t, 16 * 1024> rows_;
  std::size_t used_ = 0;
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
