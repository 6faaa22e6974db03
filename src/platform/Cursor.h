// Cursor files (.cur) and the application-wide cursor table.
//
//   if (pv::LoadScreenCursor(5, "hand.cur")) control.SetCursor(5);
//
// A cursor file is an icon directory of type 2: a 6-byte header, one 16-byte entry per image
// (width, height, hotspot, payload size and offset), then the payloads, each either a device-
// independent bitmap (40-byte header, colour table, colour rows, then the 1-bit AND mask, both
// bottom row first and padded to 4 bytes) or a PNG stream. The files come from wherever a host
// found them, so every count, size and offset is checked before it is used and anything that
// does not add up exactly is refused as a whole. Refusal is quiet: loading reports false and
// the table stays as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pv {

struct TCursorImage {
  int Width = 0;
  int Height = 0;
  int HotSpotX = 0;
  int HotSpotY = 0;
  // Bitmap images: 0xAARRGGBB, top row first. Mask-transparent pixels have alpha 0.
  std::vector<std::uint32_t> Pixels;
  // PNG images: the stream as stored (its structure checked, its pixels not decoded here).
  std::vector<std::uint8_t> Png;
};

struct TCursorData {
  std::vector<TCursorImage> Images;  // in directory order
  // On Windows the cursor the system's loader made of the file (an HCURSOR), destroyed with the
  // last copy of the data; empty elsewhere.
  std::shared_ptr<void> SystemCursor;
};

// Largest cursor file read; real ones are a few kilobytes.
constexpr std::size_t kMaxCursorFileBytes = std::size_t{1} << 20;
// Largest side of a cursor image (a directory byte of 0 means 256).
constexpr int kMaxCursorSide = 256;

// nullopt for anything malformed. Never throws.
std::optional<TCursorData> ParseCursorFile(std::span<const std::uint8_t> bytes) noexcept;
// nullopt when the file cannot be read, is larger than kMaxCursorFileBytes or is malformed.
std::optional<TCursorData> LoadCursorFile(const std::string& path) noexcept;

// The application-wide cursor table. Safe to use from several threads.
void SetScreenCursor(int index, std::shared_ptr<const TCursorData> cursor);
// nullptr when nothing was stored under `index`.
std::shared_ptr<const TCursorData> ScreenCursor(int index);
// Loads `path` and stores it under `index`, replacing what was there. A file that cannot be
// loaded changes nothing and returns false. Never throws. On Windows the system's loader
// (LoadImageW) decides what loads, as a window needs its cursor; elsewhere our parser does.
bool LoadScreenCursor(int index, const std::string& path) noexcept;

}  // namespace pv
