/*
 * Turns the bytes of a cursor file into images, and keeps the application's table of loaded
 * cursors. Parse checks the 6-byte directory header and every 16-byte entry and refuses payloads
 * that overlap. For each entry it then either validates a PNG chunk stream with CheckPng and keeps
 * its bytes, or decodes a bitmap with DecodeDib into ARGB pixels, top row first. Reader's
 * accessors index the span without checks of their own, so each caller first proves its range with
 * Has. ParseCursorFile, and LoadCursorFile after reading the file, wrap Parse so that running out
 * of memory gives nullopt. SetScreenCursor and ScreenCursor share one mutex-guarded map keyed by
 * index.
 */
#include "platform/Cursor.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <new>
#include <string_view>

namespace pv {
namespace {

// ---------------------------------------------------------------------------------------------
// Bounds-checked reading. Every read goes through `Has`, so no offset from the file is ever used
// before it is known to lie inside the buffer.

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool Has(std::size_t offset, std::size_t size) const {
    // Checks the offset first so the subtraction cannot wrap, and never forms offset + size, which
    // could overflow; with 10 bytes, Has(8, 4) compares 4 <= 2 and fails.
    return offset <= bytes_.size() && size <= bytes_.size() - offset;
  }
  std::uint8_t U8(std::size_t at) const { return bytes_[at]; }
  std::uint16_t LE16(std::size_t at) const {
    // The bytes promote to int before the shift, so the high byte is not lost.
    return static_cast<std::uint16_t>(bytes_[at] | (bytes_[at + 1] << 8));
  }
  std::uint32_t LE32(std::size_t at) const {
    return static_cast<std::uint32_t>(bytes_[at]) | (static_cast<std::uint32_t>(bytes_[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes_[at + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes_[at + 3]) << 24);
  }
  std::uint32_t BE32(std::size_t at) const {
    return (static_cast<std::uint32_t>(bytes_[at]) << 24) |
           (static_cast<std::uint32_t>(bytes_[at + 1]) << 16) |
           (static_cast<std::uint32_t>(bytes_[at + 2]) << 8) | static_cast<std::uint32_t>(bytes_[at + 3]);
  }
  std::span<const std::uint8_t> Slice(std::size_t offset, std::size_t size) const {
    return bytes_.subspan(offset, size);
  }
  std::size_t Size() const { return bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
};

// Reads a 32-bit header field as signed, so a negative width or height (a top-down bitmap) never
// equals the positive directory size and is refused.
std::int32_t AsSigned(std::uint32_t v) { return static_cast<std::int32_t>(v); }

constexpr std::size_t kDirHeaderBytes = 6;
constexpr std::size_t kDirEntryBytes = 16;
constexpr std::uint16_t kCursorType = 2;

// One directory entry: its hotspot comes from bytes 4 to 7 of the entry, and its payload size and
// offset from bytes 8 to 15.
struct DirEntry {
  int width = 0;   // 1..256
  int height = 0;  // 1..256
  int hotspot_x = 0;
  int hotspot_y = 0;
  std::size_t size = 0;
  std::size_t offset = 0;
};

// ---------------------------------------------------------------------------------------------
// Bitmap payloads.

constexpr std::uint32_t kInfoHeaderBytes = 40;

// Bytes in one stored row: width times bits, rounded up to whole 32-bit words; width 10 at 24 bits
// is 240 bits, so 8 words and 32 bytes.
std::size_t RowBytes(int width, int bits) {
  return ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32) * 4;
}

bool DecodeDib(std::span<const std::uint8_t> payload, const DirEntry& entry, TCursorImage& out) {
  const Reader r(payload);
  // Only the 40-byte header is accepted; any other header size is refused.
  if (!r.Has(0, kInfoHeaderBytes) || r.LE32(0) != kInfoHeaderBytes) return false;
  const std::int32_t width = AsSigned(r.LE32(4));
  const std::int32_t height2 = AsSigned(r.LE32(8));  // colour rows and mask rows together
  const std::uint16_t planes = r.LE16(12);
  const std::uint16_t bits = r.LE16(14);
  const std::uint32_t compression = r.LE32(16);
  const std::uint32_t colours_used = r.LE32(32);
  const std::uint32_t colours_important = r.LE32(36);

  // The bitmap must match its directory entry, and its stored height counts the colour rows and
  // the mask rows together, so a 32x32 entry needs 64 here.
  if (width != entry.width || height2 != 2 * entry.height) return false;
  if (planes != 1 || compression != 0) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;

  std::size_t colours = 0;
  // Depths up to 8 use a palette. Its size is the header's count, or all 2^bits entries when that
  // count is 0 (16 for 4 bits). Deeper images must have no palette.
  if (bits <= 8) {
    const std::uint32_t full = 1u << bits;
    if (colours_used > full) return false;
    colours = colours_used == 0 ? full : colours_used;
  } else if (colours_used != 0) {
    return false;
  }
  if (colours_important > colours) return false;

  const int height = entry.height;
  const std::size_t colour_row = RowBytes(width, bits);
  const std::size_t mask_row = RowBytes(width, 1);
  const std::size_t palette_at = kInfoHeaderBytes;
  // Worked layout for a 32x32 4-bit image with 16 colours: palette at 40, colour rows at 104 (16
  // bytes each), mask rows at 616 (4 bytes each), end at 744.
  const std::size_t colour_at = palette_at + colours * 4;
  const std::size_t mask_at = colour_at + colour_row * static_cast<std::size_t>(height);
  const std::size_t end = mask_at + mask_row * static_cast<std::size_t>(height);
  // Sides are at most 256, so none of these sums can overflow; the payload must be exactly
  // header, colour table, colour rows and mask rows.
  if (end != payload.size()) return false;

  std::array<std::uint32_t, 256> palette{};
  for (std::size_t i = 0; i < colours; ++i) {
    palette[i] = 0xFF000000u | (r.LE32(palette_at + 4 * i) & 0x00FFFFFFu);
  }

  out.Width = width;
  out.Height = height;
  // Every pixel starts at 0.
  out.Pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  bool any_alpha = false;
  for (int row = 0; row < height; ++row) {
    // Rows are stored bottom row first.
    const std::size_t src = colour_at + colour_row * static_cast<std::size_t>(height - 1 - row);
    std::uint32_t* dst = &out.Pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width)];
    for (int x = 0; x < width; ++x) {
      const auto ux = static_cast<std::size_t>(x);
      std::uint32_t argb = 0;
      if (bits <= 8) {
        // Sub-byte pixels are packed from the most significant bit: at 4 bits, x = 2 is the high
        // nibble of byte 1 (shift 4) and x = 3 is its low nibble (shift 0).
        const std::size_t bit = ux * bits;
        const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
        const std::size_t index = (r.U8(src + bit / 8) >> shift) & ((1u << bits) - 1);
        // The data can index past a palette shorter than its depth allows, such as index 12 with
        // 10 colours; such a file is refused.
        if (index >= colours) return false;
        argb = palette[index];
      } else if (bits == 24) {
        // 24-bit pixels are stored blue, green, red, and are given full alpha.
        const std::size_t p = src + ux * 3;
        argb = 0xFF000000u | (static_cast<std::uint32_t>(r.U8(p + 2)) << 16) |
               (static_cast<std::uint32_t>(r.U8(p + 1)) << 8) | r.U8(p);
      } else {
        // A 32-bit pixel read little-endian is already 0xAARRGGBB; one nonzero alpha byte anywhere
        // marks the image as carrying its own alpha.
        argb = r.LE32(src + ux * 4);
        any_alpha = any_alpha || (argb >> 24) != 0;
      }
      dst[x] = argb;
    }
  }
  // The AND mask decides transparency, except for 32-bit images that carry an alpha channel.
  if (bits == 32 && any_alpha) return true;
  // Runs for every depth except a 32-bit image with some alpha. A mask bit of 1 clears the pixel's
  // alpha and a bit of 0 makes it opaque; mask bits run from the most significant bit, like the
  // 1-bit colour rows.
  for (int row = 0; row < height; ++row) {
    const std::size_t src = mask_at + mask_row * static_cast<std::size_t>(height - 1 - row);
    std::uint32_t* dst = &out.Pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width)];
    for (int x = 0; x < width; ++x) {
      const auto ux = static_cast<std::size_t>(x);
      const bool transparent = ((r.U8(src + ux / 8) >> (7 - ux % 8)) & 1) != 0;
      dst[x] = transparent ? (dst[x] & 0x00FFFFFFu) : (dst[x] | 0xFF000000u);
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// PNG payloads: the chunk structure is checked throughout (lengths, CRCs, order, the header's
// fields against the directory); the pixels stay compressed.

constexpr std::array<std::uint8_t, 8> kPngSignature = {137, 80, 78, 71, 13, 10, 26, 10};

// CRC-32 with the reflected polynomial 0xEDB88320, the checksum PNG chunks carry; the 256-entry
// table is built once, on the first call.
std::uint32_t Crc32(std::span<const std::uint8_t> data) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::uint8_t b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// A payload counts as PNG only when it starts with the 8-byte PNG signature; anything else goes to
// the bitmap decoder.
bool IsPngPayload(std::span<const std::uint8_t> payload) {
  return payload.size() >= kPngSignature.size() &&
         std::equal(kPngSignature.begin(), kPngSignature.end(), payload.begin());
}

// The bit depths PNG permits for each colour type (0 grey, 2 truecolour, 3 indexed, 4 grey with
// alpha, 6 truecolour with alpha); any other colour type fails.
bool ValidIhdrFormat(std::uint8_t depth, std::uint8_t colour_type) {
  switch (colour_type) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
  }
}

// Walks the chunks that follow the signature. Each chunk is a 4-byte big-endian length, a 4-byte
// type, the data and a 4-byte CRC. The flags record which chunks have appeared so that the
// ordering rules can be checked, and the walk ends only by returning.
bool CheckPng(std::span<const std::uint8_t> payload, const DirEntry& entry) {
  const Reader r(payload);
  std::size_t at = kPngSignature.size();
  bool seen_header = false, seen_palette = false, seen_data = false, data_ended = false;
  std::uint8_t colour_type = 0;
  while (true) {
    if (!r.Has(at, 8)) return false;
    const std::uint32_t length = r.BE32(at);
    // Lengths above 2^31 - 1 are refused, and the data plus its CRC must lie inside the payload
    // before anything in them is read.
    if (length > 0x7FFFFFFFu || !r.Has(at + 8, std::size_t{length} + 4)) return false;
    const std::string_view type(reinterpret_cast<const char*>(payload.data() + at + 4), 4);
    for (char c : type) {
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    }
    const std::size_t data_at = at + 8;
    // The CRC covers the type and the data, so the slice starts at the type and is length + 4
    // bytes long.
    if (Crc32(r.Slice(at + 4, std::size_t{length} + 4)) != r.BE32(data_at + length)) return false;

    if (!seen_header) {
      // The header must be the first chunk and exactly 13 bytes: width, height, depth and colour
      // type, then the compression, filter and interlace bytes.
      if (type != "IHDR" || length != 13) return false;
      const std::uint32_t w = r.BE32(data_at), h = r.BE32(data_at + 4);
      const std::uint8_t depth = r.U8(data_at + 8);
      colour_type = r.U8(data_at + 9);
      if (w != static_cast<std::uint32_t>(entry.width) || h != static_cast<std::uint32_t>(entry.height))
        return false;
      if (!ValidIhdrFormat(depth, colour_type)) return false;
      // Compression and filter method must be 0, and interlace 0 or 1.
      if (r.U8(data_at + 10) != 0 || r.U8(data_at + 11) != 0 || r.U8(data_at + 12) > 1) return false;
      seen_header = true;
    } else if (type == "IHDR") {
      return false;
    } else if (type == "PLTE") {
      // At most one palette, placed before any image data, of 1 to 256 three-byte entries.
      if (seen_palette || seen_data || length == 0 || length % 3 != 0 || length > 768) return false;
      if (colour_type == 0 || colour_type == 4) return false;
      seen_palette = true;
    } else if (type == "IDAT") {
      if (data_ended) return false;  // image data must be one run of chunks
      // Indexed images need their palette before the first data chunk.
      if (colour_type == 3 && !seen_palette) return false;
      seen_data = true;
    } else if (type == "IEND") {
      // The end chunk must be empty and come after image data; data_at + 4 is the end of its CRC.
      if (length != 0 || !seen_data) return false;
      // Nothing may follow the end chunk inside the payload.
      return data_at + 4 == payload.size();
    } else {
      // An unknown chunk is allowed only if it is ancillary (first letter lower case).
      if (type[0] >= 'A' && type[0] <= 'Z') return false;
    }
    // The first non-data chunk after the data closes the run, so IDAT, tEXt, IDAT is refused at
    // the second IDAT.
    if (type != "IDAT" && seen_data) data_ended = true;
    // Each pass moves forward by at least 12 bytes, so the walk always reaches a failing Has or a
    // return.
    at = data_at + length + 4;
  }
}

// ---------------------------------------------------------------------------------------------

std::optional<TCursorData> Parse(std::span<const std::uint8_t> bytes) {
  const Reader r(bytes);
  // A file over the size limit is refused before anything else is read.
  if (bytes.size() > kMaxCursorFileBytes || !r.Has(0, kDirHeaderBytes)) return std::nullopt;
  // The first word is reserved and must be 0; the second must be the cursor type.
  if (r.LE16(0) != 0 || r.LE16(2) != kCursorType) return std::nullopt;
  const std::size_t count = r.LE16(4);
  if (count == 0) return std::nullopt;
  // count is at most 65535, so the directory ends within about 1 MiB and the product cannot
  // overflow.
  const std::size_t directory_end = kDirHeaderBytes + count * kDirEntryBytes;
  if (!r.Has(0, directory_end)) return std::nullopt;

  std::vector<DirEntry> entries(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = kDirHeaderBytes + i * kDirEntryBytes;
    DirEntry& e = entries[i];
    // A stored side of 0 means the largest side, so sides run from 1 to 256.
    e.width = r.U8(at) == 0 ? kMaxCursorSide : r.U8(at);
    e.height = r.U8(at + 1) == 0 ? kMaxCursorSide : r.U8(at + 1);
    // Byte 3 of an entry is reserved and must be 0.
    if (r.U8(at + 3) != 0) return std::nullopt;  // reserved
    e.hotspot_x = r.LE16(at + 4);
    e.hotspot_y = r.LE16(at + 6);
    e.size = r.LE32(at + 8);
    e.offset = r.LE32(at + 12);
    // The hotspot must lie inside its image.
    if (e.hotspot_x >= e.width || e.hotspot_y >= e.height) return std::nullopt;
    // A payload must be non-empty, start after the directory and lie wholly inside the file.
    if (e.size == 0 || e.offset < directory_end || !r.Has(e.offset, e.size)) return std::nullopt;
  }
  // Payloads may not overlap each other.
  std::vector<const DirEntry*> by_offset;
  for (const DirEntry& e : entries) by_offset.push_back(&e);
  // After sorting by offset, each payload must start at or after the end of the one before: A at
  // 100 with size 50 and B at 140 overlap and are refused. Has has already bounded each offset +
  // size by the file size, so the sum cannot overflow.
  std::sort(by_offset.begin(), by_offset.end(),
            [](const DirEntry* a, const DirEntry* b) { return a->offset < b->offset; });
  for (std::size_t i = 1; i < by_offset.size(); ++i) {
    if (by_offset[i]->offset < by_offset[i - 1]->offset + by_offset[i - 1]->size) return std::nullopt;
  }

  TCursorData cursor;
  cursor.Images.reserve(count);
  // Images are decoded in directory order, not offset order, and one bad payload refuses the whole
  // file.
  for (const DirEntry& e : entries) {
    const std::span<const std::uint8_t> payload = r.Slice(e.offset, e.size);
    TCursorImage image;
    if (IsPngPayload(payload)) {
      if (!CheckPng(payload, e)) return std::nullopt;
      image.Width = e.width;
      image.Height = e.height;
      // PNG images keep their bytes and leave Pixels empty.
      image.Png.assign(payload.begin(), payload.end());
    } else if (!DecodeDib(payload, e, image)) {
      return std::nullopt;
    }
    image.HotSpotX = e.hotspot_x;
    image.HotSpotY = e.hotspot_y;
    cursor.Images.push_back(std::move(image));
  }
  return cursor;
}

// The table behind SetScreenCursor and ScreenCursor; every access to cursors holds lock.
struct CursorTable {
  std::mutex lock;
  std::map<int, std::shared_ptr<const TCursorData>> cursors;
};

// Built on first use; initialisation of a function-local static runs once, even when several
// threads call at the same time.
CursorTable& Table() {
  static CursorTable table;
  return table;
}

}  // namespace

std::optional<TCursorData> ParseCursorFile(std::span<const std::uint8_t> bytes) noexcept {
  try {
    // Parse allocates vectors; catching bad_alloc keeps the noexcept promise when memory runs out.
    return Parse(bytes);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::optional<TCursorData> LoadCursorFile(const std::string& path) noexcept {
  try {
    // The name is UTF-8 on every platform (Windows would read a narrow name in its code page).
    if (path.find('\0') != std::string::npos) return std::nullopt;
    // Building the path from char8_t makes std::filesystem read the bytes as UTF-8.
    const std::filesystem::path name(std::u8string(path.begin(), path.end()));
    // Only a regular file: a pipe or a device could block or never end.
    std::error_code error;
    // The error_code overload reports a missing file as false instead of throwing.
    if (!std::filesystem::is_regular_file(name, error)) return std::nullopt;
    std::ifstream file(name, std::ios::binary);
    if (!file) return std::nullopt;
    // Read at most one byte past the limit: enough to tell that a file is too large without
    // trusting a size reported for something that may not be a regular file.
    std::vector<std::uint8_t> bytes(kMaxCursorFileBytes + 1);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const auto got = static_cast<std::size_t>(file.gcount());
    // A file shorter than the buffer sets failbit at end of file, which is expected; only bad()
    // marks a read error, and a count above the limit means the file is too large.
    if (file.bad() || got > kMaxCursorFileBytes) return std::nullopt;
    bytes.resize(got);
    return Parse(bytes);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

// Replaces any earlier entry under index; a caller still holding the old shared_ptr keeps that
// data alive.
void SetScreenCursor(int index, std::shared_ptr<const TCursorData> cursor) {
  CursorTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  table.cursors[index] = std::move(cursor);
}

// Returns a shared copy made under the lock, so the data stays valid after a later
// SetScreenCursor.
std::shared_ptr<const TCursorData> ScreenCursor(int index) {
  CursorTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.cursors.find(index);
  return it == table.cursors.end() ? nullptr : it->second;
}

}  // namespace pv
