// Sections: colour table · LZW · WriteGif
#include "imaging/GifWriter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "imaging/ImageErrors.h"
#include "imaging/MedianCut.h"

namespace pv {

namespace {

// ---- colour table --------------------------------------------------------------------------

// Colour -> table index for at most 256 colours: open addressing over 512 slots.
class ExactColours {
 public:
  // The index of `c`, adding it when there is room; -1 once a 257th colour turns up.
  int Find(TColor c) {
    std::size_t slot = Hash(c);
    while (keys_[slot] != kEmpty) {
      if (keys_[slot] == c) return values_[slot];
      slot = (slot + 1) & (kSlots - 1);
    }
    if (colours_.size() == 256) return -1;
    keys_[slot] = c;
    values_[slot] = static_cast<std::uint8_t>(colours_.size());
    colours_.push_back(c);
    return values_[slot];
  }
  const std::vector<TColor>& Colours() const { return colours_; }

 private:
  static constexpr std::size_t kSlots = 512;
  static constexpr TColor kEmpty = -1;
  static std::size_t Hash(TColor c) {
    return (static_cast<std::uint32_t>(c) * 2654435761u) >> 23;  // top 9 bits
  }
  std::array<TColor, kSlots> keys_ = MakeEmpty();
  std::array<std::uint8_t, kSlots> values_{};
  std::vector<TColor> colours_;

  static std::array<TColor, kSlots> MakeEmpty() {
    std::array<TColor, kSlots> a{};
    a.fill(kEmpty);
    return a;
  }
};

TColor BgrAt(const std::uint8_t* p) { return ColorFromRGB(p[2], p[1], p[0]); }

// The final colour table and how each row's pixels map into it.
class GifIndexer {
 public:
  GifIndexer(const TBitmap& bitmap, const GifOptions& options) : bitmap_(bitmap) {
    if (bitmap.PixelFormat() == TPixelFormat::pf24bit) {
      if (!TryExact()) Quantise(options);
    } else {
      OptimisePalette();
    }
  }

  const std::vector<TColor>& Table() const { return table_; }

  void MapRow(int y, std::uint8_t* out) {
    const std::uint8_t* row = bitmap_.ScanLine(y);
    const int w = bitmap_.Width();
    switch (bitmap_.PixelFormat()) {
      case TPixelFormat::pf4bit:
        for (int x = 0; x < w; ++x) {
          out[x] = remap_[(x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4];
        }
        break;
      case TPixelFormat::pf8bit:
        for (int x = 0; x < w; ++x) out[x] = remap_[row[x]];
        break;
      case TPixelFormat::pf24bit:
        if (quantised_) {
          MapQuantised(row, w, out);
        } else {
          MapExact(row, w, out);
        }
        break;
    }
  }

 private:
  // Palette bitmaps: the used entries in index order, equal colours merged.
  void OptimisePalette() {
    std::array<bool, 256> used{};
    for (int y = 0; y < bitmap_.Height(); ++y) {
      const std::uint8_t* row = bitmap_.ScanLine(y);
      if (bitmap_.PixelFormat() == TPixelFormat::pf4bit) {
        for (int x = 0; x < bitmap_.Width(); ++x) {
          used[(x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4] = true;
        }
      } else {
        for (int x = 0; x < bitmap_.Width(); ++x) used[row[x]] = true;
      }
    }
    const std::vector<TColor>& palette = bitmap_.Palette();
    for (std::size_t i = 0; i < 256; ++i) {
      if (!used[i]) continue;
      const TColor c = i < palette.size() ? palette[i] : clBlack;  // as GetPixel reads it
      remap_[i] = static_cast<std::uint8_t>(exact_.Find(c));
    }
    table_ = exact_.Colours();
  }

  // 24-bit bitmaps of at most 256 colours keep them all.
  bool TryExact() {
    for (int y = 0; y < bitmap_.Height(); ++y) {
      const std::uint8_t* p = bitmap_.ScanLine(y);
      TColor last = -1;
      for (int x = 0; x < bitmap_.Width(); ++x, p += 3) {
        const TColor c = BgrAt(p);
        if (c != last && exact_.Find(c) < 0) return false;
        last = c;
      }
    }
    table_ = exact_.Colours();
    return true;
  }

  void MapExact(const std::uint8_t* p, int w, std::uint8_t* out) {
    TColor last = -1;
    std::uint8_t index = 0;
    for (int x = 0; x < w; ++x, p += 3) {
      const TColor c = BgrAt(p);
      if (c != last) {
        index = static_cast<std::uint8_t>(exact_.Find(c));
        last = c;
      }
      out[x] = index;
    }
  }

  // The transparent colour, when the picture has it, keeps an entry of its own (index 0, so an
  // exact lookup finds it before any reduced colour that happens to equal it).
  void Quantise(const GifOptions& options) {
    quantised_ = true;
    const TColor trans = options.transColor & 0xFFFFFF;
    if (options.transparent && Contains(trans)) keep_ = trans;
    detail::QuantisedColours q = detail::MedianCut(bitmap_, keep_ < 0 ? 256 : 255, keep_);
    if (keep_ >= 0) table_.push_back(keep_);
    const auto offset = static_cast<std::uint8_t>(table_.size());
    table_.insert(table_.end(), q.colours.begin(), q.colours.end());
    lut_ = std::move(q.lut);
    for (auto& i : lut_) i = static_cast<std::uint8_t>(i + offset);
  }

  bool Contains(TColor c) const {
    for (int y = 0; y < bitmap_.Height(); ++y) {
      const std::uint8_t* p = bitmap_.ScanLine(y);
      for (int x = 0; x < bitmap_.Width(); ++x, p += 3) {
        if (BgrAt(p) == c) return true;
      }
    }
    return false;
  }

  void MapQuantised(const std::uint8_t* p, int w, std::uint8_t* out) const {
    for (int x = 0; x < w; ++x, p += 3) {
      const TColor c = BgrAt(p);
      out[x] = c == keep_ ? 0 : lut_[static_cast<std::size_t>(detail::ColourBin(p[2], p[1], p[0]))];
    }
  }

  const TBitmap& bitmap_;
  std::vector<TColor> table_;
  ExactColours exact_;
  std::array<std::uint8_t, 256> remap_{};
  bool quantised_ = false;
  TColor keep_ = -1;
  std::vector<std::uint8_t> lut_;
};

// ---- LZW -----------------------------------------------------------------------------------

// Variable-length LZW as GIF uses it: codes grow from minCodeSize + 1 bits up to 12, packed
// least significant bit first into sub-blocks of at most 255 bytes. A clear code starts every
// stream and follows whenever the table reaches 4096 codes.
//
// The string table maps (prefix code, next index) to a code. Up to 16 colours that is a direct
// table of 4096 x 16 codes (cheap to clear, one load a pixel); beyond, an open-addressing hash
// whose entries carry the generation they belong to, so clearing it costs nothing.
class LzwEncoder {
 public:
  LzwEncoder(int minCodeSize, ByteSink& sink)
      : sink_(sink), minCodeSize_(minCodeSize), clear_(1 << minCodeSize),
        direct_(minCodeSize <= 4) {
    if (direct_) {
      children_.assign(static_cast<std::size_t>(kMaxCodes) << minCodeSize, 0);
    } else {
      slots_.assign(kSlots, Slot{});
    }
    out_.push_back(static_cast<std::uint8_t>(minCodeSize));
    Reset();
    Put(clear_);
  }

  void Add(const std::uint8_t* pixels, std::size_t n) {
    std::size_t i = 0;
    if (prefix_ < 0 && n > 0) prefix_ = pixels[i++];
    for (; i < n; ++i) {
      const int k = pixels[i];
      if (direct_) {
        std::uint16_t& child = children_[static_cast<std::size_t>(prefix_) << minCodeSize_ | k];
        if (child != 0) {
          prefix_ = child;
          continue;
        }
        Emit(k, [&](int code) { child = static_cast<std::uint16_t>(code); });
      } else {
        const std::uint32_t tag = stamp_ << 20 | static_cast<std::uint32_t>(prefix_ << 8 | k);
        std::size_t slot = (tag * 2654435761u) >> 19;  // 13 bits
        while (slots_[slot].tag >> 20 == stamp_ && slots_[slot].tag != tag) {
          slot = (slot + 1) & (kSlots - 1);
        }
        if (slots_[slot].tag == tag) {
          prefix_ = slots_[slot].code;
          continue;
        }
        Emit(k, [&](int code) { slots_[slot] = Slot{tag, static_cast<std::uint16_t>(code)}; });
      }
    }
  }

  void Finish() {
    if (prefix_ >= 0) {
      Put(prefix_);
      // The decoder adds a table entry after this code and may widen before reading the end.
      if (next_ < kMaxCodes && next_ == 1 << codeSize_) ++codeSize_;
    }
    Put(clear_ + 1);  // end of information
    if (bits_ > 0) PutByte(static_cast<std::uint8_t>(acc_));
    EndBlock();
    out_.push_back(0);  // block terminator
    sink_.Write(out_);
    out_.clear();
  }

 private:
  static constexpr int kMaxCodes = 4096;
  static constexpr std::size_t kSlots = 8192;
  struct Slot {
    std::uint32_t tag = 0;  // generation << 20 | prefix << 8 | index; generation 0 is empty
    std::uint16_t code = 0;
  };

  // The string prefix_ + k is new: write prefix_, give the string the next code (via `store`)
  // or start a new table when it is full, and continue from k.
  template <typename Store>
  void Emit(int k, Store store) {
    Put(prefix_);
    if (next_ < kMaxCodes) {
      if (next_ == 1 << codeSize_) ++codeSize_;
      store(next_++);
    } else {
      Put(clear_);
      Reset();
    }
    prefix_ = k;
  }

  void Reset() {
    next_ = clear_ + 2;
    codeSize_ = minCodeSize_ + 1;
    if (direct_) {
      if (stamp_++ != 0) std::fill(children_.begin(), children_.end(), 0);
      return;
    }
    if (++stamp_ == 1u << 12) {  // generations used up: empty the table the slow way
      std::fill(slots_.begin(), slots_.end(), Slot{});
      stamp_ = 1;
    }
  }

  void Put(int code) {
    acc_ |= static_cast<std::uint32_t>(code) << bits_;
    bits_ += codeSize_;
    while (bits_ >= 8) {
      PutByte(static_cast<std::uint8_t>(acc_));
      acc_ >>= 8;
      bits_ -= 8;
    }
  }

  void PutByte(std::uint8_t b) {
    block_[blockSize_++] = b;
    if (blockSize_ == 255) EndBlock();
  }

  void EndBlock() {
    if (blockSize_ == 0) return;
    out_.push_back(static_cast<std::uint8_t>(blockSize_));
    out_.insert(out_.end(), block_.begin(), block_.begin() + blockSize_);
    blockSize_ = 0;
    if (out_.size() >= 64 * 1024) {
      sink_.Write(out_);
      out_.clear();
    }
  }

  ByteSink& sink_;
  int minCodeSize_;
  int clear_;
  bool direct_;
  int next_ = 0;
  int codeSize_ = 0;
  int prefix_ = -1;
  std::uint32_t acc_ = 0;
  int bits_ = 0;
  std::array<std::uint8_t, 255> block_{};
  int blockSize_ = 0;
  std::vector<std::uint8_t> out_;
  std::vector<std::uint16_t> children_;
  std::vector<Slot> slots_;
  std::uint32_t stamp_ = 0;
};

// ---- WriteGif ------------------------------------------------------------------------------

// log2 of the colour table size: at least 1 (two entries), as the format requires.
int TableBits(std::size_t colours) {
  int bits = 1;
  while ((std::size_t{1} << bits) < colours) ++bits;
  return bits;
}

int TransparentIndex(const std::vector<TColor>& table, TColor colour) {
  const auto it = std::find(table.begin(), table.end(), colour & 0xFFFFFF);
  return it == table.end() ? -1 : static_cast<int>(it - table.begin());
}

}  // namespace

void WriteGif(const TBitmap& bitmap, const GifOptions& options, ByteSink& sink) {
  const int w = bitmap.Width();
  const int h = bitmap.Height();
  if (bitmap.Empty()) RaiseImageError(TImageError::EmptyImage, "GIF", SizeText(w, h));
  if (w > 65535 || h > 65535) RaiseImageError(TImageError::TooLarge, "GIF", SizeText(w, h));
  GifIndexer indexer(bitmap, options);
  const std::vector<TColor>& table = indexer.Table();
  const int bits = TableBits(table.size());

  // The header, screen descriptor, colour table and extensions, sized once.
  const char* signature = options.transparent ? "GIF89a" : "GIF87a";
  std::vector<std::uint8_t> head(signature, signature + 6);
  head.reserve(13 + 3 * 256 + 32);
  PutLE16(head, static_cast<std::uint32_t>(w));
  PutLE16(head, static_cast<std::uint32_t>(h));
  // Global table present; colour resolution and table size both `bits`.
  head.push_back(static_cast<std::uint8_t>(0x80 | (bits - 1) << 4 | (bits - 1)));
  head.insert(head.end(), {0, 0});  // background index, aspect ratio
  for (std::size_t i = 0; i < (std::size_t{1} << bits); ++i) {
    const TColor c = i < table.size() ? table[i] : clBlack;
    head.insert(head.end(), {static_cast<std::uint8_t>(RedOf(c)),
                             static_cast<std::uint8_t>(GreenOf(c)),
                             static_cast<std::uint8_t>(BlueOf(c))});
  }
  if (options.transparent) {
    const int index = TransparentIndex(table, options.transColor);
    head.insert(head.end(), {0x21, 0xF9, 4, static_cast<std::uint8_t>(index >= 0 ? 1 : 0), 0, 0,
                             static_cast<std::uint8_t>(std::max(index, 0)), 0});
  }
  head.insert(head.end(), {0x2C, 0, 0, 0, 0});
  PutLE16(head, static_cast<std::uint32_t>(w));
  PutLE16(head, static_cast<std::uint32_t>(h));
  head.push_back(0);  // no local table, not interlaced
  sink.Write(head);

  LzwEncoder lzw(std::max(2, bits), sink);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w));
  for (int y = 0; y < h; ++y) {
    indexer.MapRow(y, row.data());
    lzw.Add(row.data(), row.size());
  }
  lzw.Finish();
  sink.PutByte(0x3B);
}

}  // namespace pv
