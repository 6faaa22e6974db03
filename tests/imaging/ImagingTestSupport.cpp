/*
 * Builds the pictures the image writer tests encode, and decodes the written files with two
 * outside programs so the results can be compared as lists of TColor. Every pixel comes from a
 * fixed formula of x and y, so a flip or a channel swap changes the picture, and PixelsOf reads a
 * bitmap back top row first, left to right, the order both decoders produce. Each decoder writes
 * the bytes into a fresh TempDir, runs one shell command and parses the raw RGB file it leaves. A
 * nonzero exit fails the current test with the tool's error text, and the directory goes when the
 * function returns.
 */
#include "imaging/ImagingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "linux_tools.h"

namespace pv::test {

TBitmap PalettePicture(TPixelFormat format, int width, int height,
                       const std::vector<TColor>& palette) {
  TBitmap b;
  b.SetPixelFormat(format);
  b.SetPalette(palette);
  b.SetSize(width, height);
  const int n = static_cast<int>(palette.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The palette must not be empty, since its size is the modulus. Example with 12 colours at
      // x=6, y=5: (6 + 10 + 30/5) % 12 = 22 % 12 = 10. The integer xy/5 term keeps a row from
      // being a plain shift of the one above.
      b.PutPixel(x, y, static_cast<std::uint32_t>((x + 2 * y + x * y / 5) % n));
    }
  }
  return b;
}

TBitmap TestPicture(TPixelFormat format, int width, int height) {
  switch (format) {
    case TPixelFormat::pf4bit:
      return PalettePicture(format, width, height,
                            {ColorFromRGB(255, 0, 0), ColorFromRGB(0, 0, 255), ColorFromRGB(0, 128, 0), clWhite, clBlack,
                             ColorFromRGB(255, 255, 0), ColorFromRGB(0, 255, 255), ColorFromRGB(128, 0, 64), ColorFromRGB(64, 0, 128),
                             ColorFromRGB(200, 100, 50), ColorFromRGB(50, 100, 200), ColorFromRGB(10, 20, 30)});
    case TPixelFormat::pf8bit: {
      std::vector<TColor> palette;
      // Red runs 0 to 199, so all 200 entries differ, and the count stays below the 256 an 8-bit
      // palette can hold.
      for (int i = 0; i < 200; ++i) palette.push_back(ColorFromRGB(i, 255 - i, (i * 7) % 256));
      return PalettePicture(format, width, height, palette);
    }
    case TPixelFormat::pf24bit:
      // Breaking out sends pf24bit to the direct RGB fill below, as it does any format value not
      // listed.
      break;
  }
  TBitmap b;
  b.SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Example at x=2, y=3: red (10+3)=13, green 27, blue (6+6)=12.
      b.SetPixel(x, y, ColorFromRGB((x * 5 + y) % 256, (y * 9) % 256, (x * y + 3 * x) % 256));
    }
  }
  return b;
}

std::vector<TColor> PixelsOf(const TBitmap& bitmap) {
  std::vector<TColor> out;
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) out.push_back(bitmap.GetPixel(x, y));
  }
  return out;
}

TempDir::TempDir() {
  // create_directory says whether it made the directory, so no two tests ever share one.
  std::random_device random;
  // Tries up to 100 random names, then gives up by throwing.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto candidate =
        std::filesystem::temp_directory_path() / ("pv-imaging-" + std::to_string(random()));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate.string();
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary directory");
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

DecodedImage DecodeWithPillow(const std::vector<std::uint8_t>& bytes, const std::string& suffix) {
  TempDir dir;
  const std::string in = dir.File("image" + suffix);
  const std::string out = dir.File("pixels.raw");
  WriteFile(in, bytes);
  // The script prints a text header of width, height and mode, then raw RGB bytes. The mode is
  // read before the convert to RGB, so it reports the file's own mode.
  const std::string script =
      "import sys\n"
      "from PIL import Image\n"
      "im = Image.open(sys.argv[1]); im.load()\n"
      "rgb = im.convert('RGB')\n"
      "open(sys.argv[2], 'wb').write(b'%d %d %s\\n' % (rgb.size[0], rgb.size[1], "
      "im.mode.encode()) + rgb.tobytes())\n";
  WriteFile(dir.File("decode.py"), std::vector<std::uint8_t>(script.begin(), script.end()));
  // Every path is single-quoted, and stderr goes to a file so its text can join the failure
  // message.
  const std::string command = "/usr/bin/python3 '" + testing::ToolPath(dir.File("decode.py")) +
                              "' '" + testing::ToolPath(in) + "' '" + testing::ToolPath(out) +
                              "' 2>'" + testing::ToolPath(dir.File("err")) + "'";
  DecodedImage image;
  if (testing::RunShell(command) != 0) {
    const auto err = ReadFile(dir.File("err"));
    ADD_FAILURE() << "Pillow cannot read the " << suffix << " image: "
                  << std::string(err.begin(), err.end());
    return image;
  }
  const std::vector<std::uint8_t> raw = ReadFile(out);
  // The header is written first, so the first newline ends it even when pixel bytes contain 10.
  const auto newline = std::find(raw.begin(), raw.end(), '\n');
  if (newline == raw.end()) {
    ADD_FAILURE() << "no pixels from Pillow";
    return image;
  }
  std::istringstream head(std::string(raw.begin(), newline));
  head >> image.width >> image.height >> image.mode;
  const std::size_t start = static_cast<std::size_t>(newline - raw.begin()) + 1;
  // Pixels start just past the newline. The loop stops at the last whole triple, dropping any
  // trailing partial bytes.
  for (std::size_t i = start; i + 3 <= raw.size(); i += 3) {
    image.pixels.push_back(ColorFromRGB(raw[i], raw[i + 1], raw[i + 2]));
  }
  return image;
}

std::vector<TColor> DecodeWithImageMagick(const std::vector<std::uint8_t>& bytes,
                                          const std::string& suffix) {
  TempDir dir;
  const std::string in = dir.File("image" + suffix);
  const std::string out = dir.File("pixels.rgb");
  WriteFile(in, bytes);
  // With -depth 8 and the rgb: prefix, convert writes headerless R, G, B bytes, so the size is not
  // in the output and only the pixel count can be checked.
  const std::string command = "convert '" + testing::ToolPath(in) + "' -depth 8 'rgb:" +
                              testing::ToolPath(out) + "' 2>'" + testing::ToolPath(dir.File("err")) +
                              "'";
  std::vector<TColor> pixels;
  if (testing::RunShell(command) != 0) {
    const auto err = ReadFile(dir.File("err"));
    ADD_FAILURE() << "ImageMagick cannot read the " << suffix << " image: "
                  << std::string(err.begin(), err.end());
    return pixels;
  }
  const std::vector<std::uint8_t> raw = ReadFile(out);
  for (std::size_t i = 0; i + 3 <= raw.size(); i += 3) {
    pixels.push_back(ColorFromRGB(raw[i], raw[i + 1], raw[i + 2]));
  }
  return pixels;
}

std::uint16_t LE16(const std::vector<std::uint8_t>& b, std::size_t at) {
  // at() throws std::out_of_range past the end of the buffer rather than reading beyond it.
  return static_cast<std::uint16_t>(b.at(at) | b.at(at + 1) << 8);
}
std::uint32_t LE32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // Builds the value from two LE16 halves, the low half first.
  return static_cast<std::uint32_t>(LE16(b, at)) | static_cast<std::uint32_t>(LE16(b, at + 2)) << 16;
}
std::uint32_t BE32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // Most significant byte first.
  return static_cast<std::uint32_t>(b.at(at)) << 24 | static_cast<std::uint32_t>(b.at(at + 1)) << 16 |
         static_cast<std::uint32_t>(b.at(at + 2)) << 8 | b.at(at + 3);
}

}  // namespace pv::test
