// Shared fixtures for the image writer tests: asymmetric test pictures (a flip or a red/blue
// swap changes them), and decoding through Pillow, which we did not write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/ByteSink.h"
#include "surface/Bitmap.h"

namespace pv::test {

struct DecodedImage {
  int width = 0;
  int height = 0;
  std::string mode;             // Pillow's mode of the file as read ("P", "RGB", ...)
  std::vector<TColor> pixels;   // top row first
};

// Pictures whose pixel colours differ under flips and under a red/blue swap. Palette pictures
// use 12 (4-bit) or 200 (8-bit) colours; the 24-bit one has well over 256.
TBitmap TestPicture(TPixelFormat format, int width, int height);

// A palette bitmap of the given colours, pixel (x, y) taking colour (x + 2y + xy/5) mod n.
TBitmap PalettePicture(TPixelFormat format, int width, int height,
                       const std::vector<TColor>& palette);

std::vector<TColor> PixelsOf(const TBitmap& bitmap);

template <typename Writer>
std::vector<std::uint8_t> Encode(Writer&& write) {
  MemorySink sink;
  write(sink);
  return sink.TakeBytes();
}

// A directory of its own for one test, removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadFile(const std::string& path);

// Decodes with Pillow (the system python, which has it); `suffix` such as ".pcx" names the
// format for Pillow's sniffing. Fails the test when Pillow cannot read the bytes.
DecodedImage DecodeWithPillow(const std::vector<std::uint8_t>& bytes, const std::string& suffix);

// Decodes with ImageMagick's convert to 8-bit RGB; the caller knows the size to expect.
// Fails the test and returns no pixels when convert cannot read the bytes.
std::vector<TColor> DecodeWithImageMagick(const std::vector<std::uint8_t>& bytes,
                                          const std::string& suffix);

std::uint16_t LE16(const std::vector<std::uint8_t>& b, std::size_t at);
std::uint32_t LE32(const std::vector<std::uint8_t>& b, std::size_t at);
std::uint32_t BE32(const std::vector<std::uint8_t>& b, std::size_t at);

}  // namespace pv::test
