// Exports of the kept chart: the file name rule, the errors before a drawing, byte arrays, the
// packed bitmap, bitmap handles, and files that cannot be written. Written files are read back
// with Pillow, which shares no code with our encoders.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "control/control_fixture.h"
#include "linux_tools.h"
#include "imaging/ImageErrors.h"
#include "imaging/PCXImage.h"
#include "surface/BitmapHandles.h"

namespace pv::testing {
namespace {

const std::array<std::uint8_t, 8> kPngSignature = {137, 80, 78, 71, 13, 10, 26, 10};

// The format a file's first bytes announce.
std::string Magic(const std::vector<std::uint8_t>& b) {
  if (b.size() >= 8 && std::equal(kPngSignature.begin(), kPngSignature.end(), b.begin())) return "PNG";
  if (b.size() >= 4 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F' && b[3] == '8') return "GIF";
  if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return "BMP";
  if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return "JPEG";
  if (b.size() >= 128 && b[0] == 10 && b[1] == 5) return "PCX";
  return "?";
}

TEST(ImageTypeForFileName, ExtensionRule) {
  struct Case {
    const char* name;
    TImageType type;
  };
  const Case cases[] = {
      {"chart.gif", itGIF},         {"chart.GIF", itGIF},       {"chart.Jpeg", itJPG},
      {"chart.jpg", itJPG},         {"chart.JPG", itJPG},       {"chart.png", itPNG},
      {"chart.pcx", itPCX},         {"chart.tif", itBMP},       {"chart.bmp", itBMP},
      {"chart", itBMP},             {"C:\\a.b\\file", itBMP},   {"C:\\a.png\\file", itBMP},
      {"C:file.png", itPNG},        {"x.png:stream", itBMP},    {".png", itBMP},
      {"a.png.gif", itGIF},         {"a.gif.", itBMP},          {"dir/chart.png", itPNG},
      {"chart.pNg", itPNG},         {"chart.png ", itBMP},      {"", itBMP},
  };
  for (const Case& k : cases) EXPECT_EQ(ImageTypeForFileName(k.name), k.type) << k.name;
}

// ---------------------------------------------------------------------------------------------
// Before any drawing.

TEST(ExportBeforeDrawing, EveryExportRefusesAndWritesNothing) {
  TempDir dir;
  TestControl c;
  const std::string target = (dir / "chart.gif").string();
  PV_EXPECT_THROW_MSG(c.SaveToFile(target), EOutputError, "No graph to save. Call DrawGraph first.");
  EXPECT_EQ(dir.Entries(), 0u);
  const std::string output = "No graph to output. Call DrawGraph first.";
  PV_EXPECT_THROW_MSG(c.BinOut(itPNG), EOutputError, output);
  PV_EXPECT_THROW_MSG(c.BinOut(static_cast<TImageType>(5)), EOutputError, output);
  PV_EXPECT_THROW_MSG(c.PictureData(), EOutputError, output);
  PV_EXPECT_THROW_MSG(c.CopyToClipboard(), EOutputError, output);
  PV_EXPECT_THROW_MSG(c.BMPHandle(), EOutputError, output);
  // EOutputError is one of ours, so hosts can catch every error at one base.
  EXPECT_THROW(c.BinOut(itBMP), Exception);
}

// ---------------------------------------------------------------------------------------------
// With a chart.

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override { GiveChart(c); }
  TestControl c;
  TempDir dir;
};

TEST_F(ExportTest, SaveToFileWritesTheFormatOfTheName) {
  struct Case {
    const char* name;
    const char* format;
  };
  const Case cases[] = {
      {"a.gif", "GIF"}, {"b.Jpeg", "JPEG"}, {"c.jpg", "JPEG"}, {"d.png", "PNG"},
      {"e.pcx", "PCX"}, {"f.tif", "BMP"},   {"g.bmp", "BMP"},  {"h", "BMP"},
#ifdef _WIN32
      {"a.b\\file", "BMP"},  // a dot in a folder's name is not the file's
#else
      {"C:\\a.b\\file", "BMP"},
#endif
  };
#ifdef _WIN32
  std::filesystem::create_directory(dir / "a.b");
#endif
  for (const Case& k : cases) {
    const auto path = dir / k.name;
    c.SaveToFile(path.string());
    EXPECT_EQ(Magic(ReadFile(path)), k.format) << k.name;
  }
  // A name whose only dot is its first character: relative, so the dot is the name's first.
  const auto old_cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  c.SaveToFile(".png");
  std::filesystem::current_path(old_cwd);
  EXPECT_EQ(Magic(ReadFile(dir / ".png")), "BMP");
  // Nothing but the targets: every temporary file was renamed into place.
  EXPECT_EQ(dir.Entries(), std::size(cases) + 1);
}

TEST_F(ExportTest, SavedFilesDecodeWithPillow) {
  if (RunShell("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0) {
    GTEST_SKIP() << "Pillow is not installed";
  }
  const TBitmap& kept = c.KeptBitmap();
  // Pixels to compare: corners, the asymmetric marks of the test picture, the middle.
  const std::pair<int, int> points[] = {{0, 0},
                                        {kept.Width() - 1, 0},
                                        {0, kept.Height() - 1},
                                        {kept.Width() / 2, kept.Height() - 1},
                                        {kept.Width() / 2, kept.Height() / 2}};
  for (const char* name : {"p.png", "p.gif", "p.bmp", "p.pcx"}) {
    const auto path = dir / name;
    c.SaveToFile(path.string());
    std::string script = "from PIL import Image\nim = Image.open('" + ToolPath(path) +
                         "').convert('RGB')\nprint(im.size[0], im.size[1])\n";
    for (auto [x, y] : points) {
      script += "print(*im.getpixel((" + std::to_string(x) + ", " + std::to_string(y) + ")))\n";
    }
    {
      std::ofstream file(dir / "read.py", std::ios::binary);
      file << script;
    }
    const std::string command = "/usr/bin/python3 '" + ToolPath(dir / "read.py") + "' >'" +
                                ToolPath(dir / "out.txt") + "'";
    ASSERT_EQ(RunShell(command), 0) << name;
    std::ifstream out(dir / "out.txt");
    int w = 0, h = 0;
    out >> w >> h;
    EXPECT_EQ(w, kept.Width()) << name;
    EXPECT_EQ(h, kept.Height()) << name;
    for (auto [x, y] : points) {
      int r = -1, g = -1, b = -1;
      out >> r >> g >> b;
      EXPECT_EQ(ColorFromRGB(r, g, b), kept.GetPixel(x, y)) << name << " at " << x << "," << y;
    }
  }
}

TEST_F(ExportTest, BinOutGivesEachFormat) {
  EXPECT_EQ(Magic(c.BinOut(itBMP)), "BMP");
  EXPECT_EQ(Magic(c.BinOut(itGIF)), "GIF");
  EXPECT_EQ(Magic(c.BinOut(itJPG)), "JPEG");
  EXPECT_EQ(Magic(c.BinOut(itPNG)), "PNG");
  EXPECT_EQ(Magic(c.BinOut(itPCX)), "PCX");
  EXPECT_TRUE(c.BinOut(static_cast<TImageType>(5)).empty());
  EXPECT_TRUE(c.BinOut(static_cast<TImageType>(-1)).empty());
}

TEST_F(ExportTest, OptionsAreReadAtExportTime) {
  const std::size_t fine = c.BinOut(itJPG).size();
  c.SetJpegQuality(5);
  EXPECT_LT(c.BinOut(itJPG).size(), fine);

  auto has = [](const std::vector<std::uint8_t>& bytes, std::string_view what) {
    return std::search(bytes.begin(), bytes.end(), what.begin(), what.end(), [](std::uint8_t a, char b) {
             return a == static_cast<std::uint8_t>(b);
           }) != bytes.end();
  };
  EXPECT_FALSE(has(c.BinOut(itPNG), "tRNS"));
  c.SetTransparent(true);
  c.SetTransColor(clWhite);  // in the chart
  EXPECT_TRUE(has(c.BinOut(itPNG), "tRNS"));
  const std::vector<std::uint8_t> gif = c.BinOut(itGIF);
  EXPECT_TRUE(has(gif, "GIF89a"));
  EXPECT_TRUE(has(gif, "\x21\xF9\x04"));  // the graphic control extension
}

TEST_F(ExportTest, PictureDataIsTheBmpWithoutItsFileHeader) {
  const std::vector<std::uint8_t> bmp = c.BinOut(itBMP);
  const std::vector<std::uint8_t> dib = c.PictureData();
  ASSERT_EQ(dib.size(), bmp.size() - 14);
  EXPECT_EQ((std::vector<std::uint8_t>(dib.begin(), dib.begin() + 4)),
            (std::vector<std::uint8_t>{40, 0, 0, 0}));
  EXPECT_TRUE(std::equal(dib.begin(), dib.end(), bmp.begin() + 14));
}

// Byte arrays of BMP, the packed DIB and PCX are sized once, never grown and copied; the PCX
// bytes are those of a TPCXImage given the kept bitmap, which the export no longer copies.
TEST_F(ExportTest, ByteArraysOfKnownLengthAreSizedOnce) {
  for (const TPixelFormat format : {TPixelFormat::pf4bit, TPixelFormat::pf8bit, TPixelFormat::pf24bit}) {
    SCOPED_TRACE(BitsPerPixel(format));
    c.KeptBitmap() = TestPicture(403, 77, format);
    const std::vector<std::uint8_t> bmp = c.BinOut(itBMP);
    const std::vector<std::uint8_t> pcx = c.BinOut(itPCX);
    const std::vector<std::uint8_t> dib = c.PictureData();
    EXPECT_EQ(bmp.capacity(), bmp.size());
    EXPECT_EQ(pcx.capacity(), pcx.size());
    EXPECT_EQ(dib.capacity(), dib.size());
    EXPECT_TRUE(std::equal(dib.begin(), dib.end(), bmp.begin() + 14));
    TPCXImage image;
    image.Assign(c.KeptBitmap());
    MemorySink object;
    image.SaveToStream(object);
    EXPECT_EQ(pcx, object.Bytes());
  }
}

#ifndef _WIN32
// A FIFO stands in for a device such as /dev/stdout: the chart streams into it, and it stays.
// (Windows has no FIFO in its file system; file_sink_win32_test.cpp writes to its NUL device.)
TEST_F(ExportTest, SaveToFileStreamsIntoADevice) {
  const auto fifo = dir / "out.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::vector<std::uint8_t> received;
  std::thread reader([&] { received = ReadFile(fifo); });
  c.SaveToFile(fifo.string());
  reader.join();
  EXPECT_EQ(received, c.BinOut(itPNG));
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_EQ(dir.Entries(), 1u);
}
#endif

TEST_F(ExportTest, BMPHandleGivesANewCopyEachTime) {
  const TBitmapHandle a = c.BMPHandle();
  const TBitmapHandle b = c.BMPHandle();
  EXPECT_NE(a, b);
  EXPECT_NE(a, 0u);
  ASSERT_TRUE(DeleteBitmapHandle(a));
  const auto copy = LookupBitmapHandle(b);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(std::ranges::equal(copy->Bits(), c.KeptBitmap().Bits()));
  // The control's chart is its own: clearing it leaves the handle's copy alone.
  const int width = c.KeptBitmap().Width();
  c.ClearImage();
  EXPECT_EQ(LookupBitmapHandle(b)->Width(), width);
  EXPECT_TRUE(DeleteBitmapHandle(b));
}

// ---------------------------------------------------------------------------------------------
// Files that cannot be written.

#ifndef _WIN32  // the reason is the system's; file_sink_win32_test.cpp checks Windows'
TEST_F(ExportTest, AMissingFolderNamesThePathAndTheReason) {
  const std::string target = (dir / "no such folder" / "chart.png").string();
  try {
    c.SaveToFile(target);
    FAIL() << "no error";
  } catch (const EImageError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find(target), std::string::npos) << message;
    EXPECT_NE(message.find(std::strerror(ENOENT)), std::string::npos) << message;
  }
  EXPECT_EQ(dir.Entries(), 0u);
}
#endif

TEST_F(ExportTest, AFailedEncodingLeavesTheOldFileIntact) {
  const auto target = dir / "chart.gif";
  std::ofstream(target, std::ios::binary) << "old chart";
  // GIF sides are 16 bits: this chart cannot be written as GIF, so the encoder stops part way.
  c.KeptBitmap() = TestPicture(70000, 2, TPixelFormat::pf4bit);
  EXPECT_THROW(c.SaveToFile(target.string()), EImageError);
  const std::vector<std::uint8_t> kept = ReadFile(target);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "old chart");
  EXPECT_EQ(dir.Entries(), 1u);  // and no temporary file left behind
}

TEST_F(ExportTest, ATargetThatCannotBeReplacedStaysAndIsNamed) {
  // A folder in the way of the file: the image is written beside it but cannot take its place.
  const auto target = dir / "chart.png";
  std::filesystem::create_directories(target / "inside");
  try {
    c.SaveToFile(target.string());
    FAIL() << "no error";
  } catch (const EImageError& e) {
    EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
  }
  EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
  EXPECT_EQ(dir.Entries(), 1u);
}

}  // namespace
}  // namespace pv::testing
