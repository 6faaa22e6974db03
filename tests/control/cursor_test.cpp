// The cursor file loader behind AddCursor, and the application's cursor table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "control/control_fixture.h"
#include "linux_tools.h"
#include "platform/Cursor.h"

namespace pv::testing {
namespace {

// ---------------------------------------------------------------------------------------------
// A small writer for cursor files, so each test can take a valid file and break one thing.

void LE16(std::vector<std::uint8_t>& out, unsigned v) {
  // Low byte first, then the next; anything above 16 bits is dropped by the casts.
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Two 16-bit halves, low half first, give the four little-endian bytes.
void LE32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  LE16(out, v & 0xFFFF);
  LE16(out, v >> 16);
}
void Put32At(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  // Overwrites four bytes in place without growing the vector, so at + 3 must already be inside
  // it; used to patch fields of a file already built.
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A 24-bit bitmap payload: pixel (x, y) is red x*40, green y*60, blue 7; the mask makes the
// top-left pixel transparent.
std::vector<std::uint8_t> Dib24(int w, int h) {
  std::vector<std::uint8_t> d;
  // A 40-byte info header: size, width, then the height doubled because the payload holds the
  // colour rows followed by the mask rows, then one plane and the bit count.
  LE32(d, 40);
  LE32(d, static_cast<std::uint32_t>(w));
  LE32(d, static_cast<std::uint32_t>(2 * h));
  LE16(d, 1);
  LE16(d, 24);
  // Six zero words: no compression, no image size, no resolution and no colour table counts.
  for (int i = 0; i < 6; ++i) LE32(d, 0);
  // Rows are padded to 4 bytes: for w = 3, 72 bits round up to 96, giving 12 bytes.
  const int row = (w * 24 + 31) / 32 * 4;
  for (int y = h - 1; y >= 0; --y) {  // bottom row first
    std::vector<std::uint8_t> r(static_cast<std::size_t>(row));
    for (int x = 0; x < w; ++x) {
      // Bytes go blue, green, red, so pixel (1, 0) is red 40 = 0x28, green 0, blue 7, which is
      // 0xFF280007 in the decoding test.
      r[3 * x] = 7;
      r[3 * x + 1] = static_cast<std::uint8_t>(y * 60);
      r[3 * x + 2] = static_cast<std::uint8_t>(x * 40);
    }
    d.insert(d.end(), r.begin(), r.end());
  }
  // Mask rows take one bit a pixel, padded to 4 bytes: width 3 gives 4 bytes.
  const int mask_row = (w + 31) / 32 * 4;
  for (int y = h - 1; y >= 0; --y) {
    std::vector<std::uint8_t> r(static_cast<std::size_t>(mask_row));
    // Bit 0x80 of the first byte is the leftmost pixel, set only in the top row (written last), so
    // pixel (0, 0) is marked transparent.
    if (y == 0) r[0] = 0x80;
    d.insert(d.end(), r.begin(), r.end());
  }
  return d;
}

// A 1-bit bitmap payload with a two-entry colour table (black, white); pixel = (x + y) % 2.
std::vector<std::uint8_t> Dib1(int w, int h) {
  std::vector<std::uint8_t> d;
  LE32(d, 40);
  LE32(d, static_cast<std::uint32_t>(w));
  LE32(d, static_cast<std::uint32_t>(2 * h));
  LE16(d, 1);
  LE16(d, 1);
  for (int i = 0; i < 6; ++i) LE32(d, 0);
  // Colour table: index 0 is black, index 1 is 0x00FFFFFF white.
  LE32(d, 0);
  LE32(d, 0x00FFFFFF);
  // For w = 9, 9 bits round up to 32, so each row is 4 bytes and pixel 8 lands in the second byte.
  const int row = (w + 31) / 32 * 4;
  for (int y = h - 1; y >= 0; --y) {
    std::vector<std::uint8_t> r(static_cast<std::size_t>(row));
    for (int x = 0; x < w; ++x) {
      if ((x + y) % 2) r[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    d.insert(d.end(), r.begin(), r.end());
  }
  // The mask uses the same one-bit row size as these colour rows, and all zeros leave every pixel
  // opaque.
  d.insert(d.end(), static_cast<std::size_t>(row * h), 0);  // mask: all opaque
  return d;
}

struct Image {
  int w, h, hx, hy;
  std::vector<std::uint8_t> payload;
};

// Writes the 6-byte header (reserved 0, type 2, image count), a 16-byte entry for each image and
// then the payloads in order; the first payload starts at 6 + 16 * count and each later offset
// adds the sizes before it.
std::vector<std::uint8_t> CursorFile(const std::vector<Image>& images) {
  std::vector<std::uint8_t> out;
  LE16(out, 0);
  LE16(out, 2);
  LE16(out, static_cast<unsigned>(images.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (const Image& i : images) {
    // Width and height keep only their low byte; the colour count and reserved bytes after them
    // are zero.
    out.push_back(static_cast<std::uint8_t>(i.w & 0xFF));
    out.push_back(static_cast<std::uint8_t>(i.h & 0xFF));
    out.push_back(0);
    out.push_back(0);
    // In a cursor entry these two words hold the hotspot.
    LE16(out, static_cast<unsigned>(i.hx));
    LE16(out, static_cast<unsigned>(i.hy));
    LE32(out, static_cast<std::uint32_t>(i.payload.size()));
    LE32(out, offset);
    offset += static_cast<std::uint32_t>(i.payload.size());
  }
  for (const Image& i : images) out.insert(out.end(), i.payload.begin(), i.payload.end());
  return out;
}

// One 3 x 2 image with hotspot (1, 1): 6 header bytes and one 16-byte entry put the payload at 22,
// the layout the refusal cases patch.
std::vector<std::uint8_t> ValidCursor() { return CursorFile({{3, 2, 1, 1, Dib24(3, 2)}}); }

std::filesystem::path SourceDir() {
  const char* dir = std::getenv("PV_SOURCE_DIR");
  // Run outside ctest: the source tree is three levels above this file.
  return dir ? std::filesystem::path(dir)
             : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

// ---------------------------------------------------------------------------------------------

TEST(CursorFile, DecodesABitmapWithItsMaskAndHotspot) {
  const auto cursor = ParseCursorFile(ValidCursor());
  ASSERT_TRUE(cursor);
  ASSERT_EQ(cursor->Images.size(), 1u);
  const TCursorImage& image = cursor->Images[0];
  EXPECT_EQ(image.Width, 3);
  EXPECT_EQ(image.Height, 2);
  EXPECT_EQ(image.HotSpotX, 1);
  EXPECT_EQ(image.HotSpotY, 1);
  // Top row first; the masked top-left pixel keeps its colour with alpha 0.
  const std::vector<std::uint32_t> want = {0x00000007, 0xFF280007, 0xFF500007,
                                           0xFF003C07, 0xFF283C07, 0xFF503C07};
  // Pixels read 0xAARRGGBB: 0xFF283C07 is pixel (1, 1) with alpha FF, red 40, green 60 and blue 7.
  EXPECT_EQ(image.Pixels, want);
}

TEST(CursorFile, DecodesPaletteBitmaps) {
  const auto cursor = ParseCursorFile(CursorFile({{9, 2, 0, 0, Dib1(9, 2)}}));
  ASSERT_TRUE(cursor);
  const auto& p = cursor->Images[0].Pixels;
  // Pixel (0, 0) has index 0, black, with full alpha since the mask is all opaque.
  EXPECT_EQ(p[0], 0xFF000000u);
  EXPECT_EQ(p[1], 0xFFFFFFFFu);
  EXPECT_EQ(p[8], 0xFF000000u);   // the ninth pixel sits in the row's second byte
  EXPECT_EQ(p[9], 0xFFFFFFFFu);   // second row starts the other way round
}

// Each case breaks one thing in a valid file; every one must be refused.
TEST(CursorFile, RefusesAnythingOff) {
  using Edit = std::function<void(std::vector<std::uint8_t>&)>;
  // Directory at 0, entry at 6, payload (its 40-byte header) at 22.
  const struct {
    // In the edits, 9 is the entry's reserved byte, 10 and 12 the hotspot, 14 the payload size and
    // 18 its offset; 22, 26, 30, 34, 36, 38 and 54 are the info header's size, width, height,
    // planes, bit count, compression and colour count.
    const char* what;
    // The exact payload is f.size() - 22 bytes, so f.size() - 23 claims one byte too few, and the
    // spare-byte case counts a byte past the bitmap's real end.
    Edit edit;
  } cases[] = {
      {"empty file", [](auto& f) { f.clear(); }},
      {"header cut short", [](auto& f) { f.resize(5); }},
      {"icon, not cursor", [](auto& f) { f[2] = 1; }},
      {"reserved word set", [](auto& f) { f[0] = 1; }},
      {"no images", [](auto& f) { f[4] = 0; }},
      {"more entries than the file holds", [](auto& f) { f[4] = 200; }},
      {"entry reserved byte set", [](auto& f) { f[9] = 1; }},
      {"hotspot right of the image", [](auto& f) { f[10] = 3; }},
      {"hotspot below the image", [](auto& f) { f[12] = 2; }},
      {"payload size zero", [](auto& f) { Put32At(f, 14, 0); }},
      {"payload past the end", [](auto& f) { Put32At(f, 14, static_cast<std::uint32_t>(f.size())); }},
      {"payload offset overflows", [](auto& f) { Put32At(f, 18, 0xFFFFFFF0u); }},
      {"payload inside the directory", [](auto& f) { Put32At(f, 18, 10); }},
      {"payload one byte short", [](auto& f) { Put32At(f, 14, static_cast<std::uint32_t>(f.size() - 23)); }},
      {"payload with a spare byte", [](auto& f) { f.push_back(0); Put32At(f, 14, static_cast<std::uint32_t>(f.size() - 22)); }},
      {"info header size", [](auto& f) { f[22] = 12; }},
      {"width differs from the directory", [](auto& f) { f[26] = 4; }},
      {"height not doubled", [](auto& f) { f[30] = 2; }},
      {"negative height", [](auto& f) { Put32At(f, 30, 0xFFFFFFFCu); }},
      {"two planes", [](auto& f) { f[34] = 2; }},
      {"16 bits a pixel", [](auto& f) { f[36] = 16; }},
      {"compressed", [](auto& f) { f[38] = 1; }},
      {"colour table on a 24-bit image", [](auto& f) { f[54] = 1; }},
      {"truncated mid-pixels", [](auto& f) { f.resize(f.size() - 10); }},
  };
  // The untouched file must parse, so each refusal below comes from its single edit.
  ASSERT_TRUE(ParseCursorFile(ValidCursor()));
  for (const auto& k : cases) {
    std::vector<std::uint8_t> file = ValidCursor();
    k.edit(file);
    EXPECT_FALSE(ParseCursorFile(file)) << k.what;
  }
}

TEST(CursorFile, RefusesBadPaletteIndexesAndOverlaps) {
  // A 1-bit image that claims a one-colour table but uses index 1.
  std::vector<std::uint8_t> dib = Dib1(2, 1);
  // Offset 32 in the payload is the colours-used field; 1 claims a one-entry table, and erasing
  // bytes 44 to 48 keeps the file consistent with that claim.
  Put32At(dib, 32, 1);
  dib.erase(dib.begin() + 44, dib.begin() + 48);  // drop the second table entry
  // Pixel (1, 0) has (1 + 0) % 2 = 1, an index the one-entry table lacks.
  EXPECT_FALSE(ParseCursorFile(CursorFile({{2, 1, 0, 0, dib}})));

  // Two entries pointing at the same payload.
  std::vector<std::uint8_t> two = CursorFile({{3, 2, 0, 0, Dib24(3, 2)}, {3, 2, 0, 0, Dib24(3, 2)}});
  // Offsets 18 and 34 are the two entries' payload offset fields (6 + 12 and 22 + 12); copying
  // makes both point at the first payload, and overlapping payloads must be refused.
  std::copy(two.begin() + 18, two.begin() + 22, two.begin() + 34);  // second offset := first
  EXPECT_FALSE(ParseCursorFile(two));
}

TEST(CursorFile, SeedCorpusLoadsAndIsReadByPillowAlike) {
  const auto corpus = SourceDir() / "tests" / "fuzz" / "cursor_corpus";
  ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    ++files;
    const auto cursor = LoadCursorFile(entry.path().string());
    ASSERT_TRUE(cursor) << entry.path();
    for (const TCursorImage& image : cursor->Images) {
      EXPECT_LT(image.HotSpotX, image.Width);
      // Each image holds either decoded pixels or PNG bytes, never both and never neither.
      EXPECT_EQ(image.Pixels.empty(), !image.Png.empty());
    }
  }
  EXPECT_GE(files, 7);

  // Pillow reads the 24-bit seed's colours the same way (it leaves the mask out).
  if (RunShell("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0) return;
  const auto seed = corpus / "bits24_5x3.cur";
  const auto cursor = LoadCursorFile(seed.string());
  ASSERT_TRUE(cursor);
  const std::filesystem::path listing = std::filesystem::temp_directory_path() / "pv-cursor-pixels.txt";
  // Python prints each pixel as hex of its red, green and blue packed into one number, separated
  // by spaces; the loop below formats ours the same way so the two texts compare directly.
  const std::string command = "/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" +
                              ToolPath(seed) +
                              "').convert('RGB'); print(*[hex((r << 16) | (g << 8) | b) "
                              "for r, g, b in im.getdata()])\" >'" + ToolPath(listing) + "'";
  ASSERT_EQ(RunShell(command), 0);
  std::string text;
  {
    std::ifstream in(listing);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::remove(listing);
  std::string ours;
  for (std::uint32_t p : cursor->Images[0].Pixels) {
    char hex[16];
    // Masking with 0xFFFFFF drops the alpha byte, since the RGB conversion leaves the mask out.
    std::snprintf(hex, sizeof hex, "0x%x", p & 0xFFFFFFu);
    if (!ours.empty()) ours += ' ';
    ours += hex;
  }
  EXPECT_EQ(text, ours + "\n");
}

TEST(CursorFile, MalformedFilesAreRefusedCleanly) {
  const auto dir = SourceDir() / "tests" / "fuzz" / "cursor_regressions";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    // Files without the .cur extension in that directory are skipped.
    if (entry.path().extension() != ".cur") continue;
    ++files;
    EXPECT_FALSE(ParseCursorFile(ReadFile(entry.path()))) << entry.path();
  }
  // Guards against an empty directory passing without checking anything.
  EXPECT_GT(files, 0);
}

TEST(CursorTable, LoadingStoresAndFailuresChangeNothing) {
  TempDir dir;
  const auto good = dir / "good.cur";
  const auto bad = dir / "bad.cur";
  {
    const std::vector<std::uint8_t> bytes = ValidCursor();
    // Written in binary mode so the bytes reach the file unchanged.
    std::ofstream(good, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    std::ofstream(bad, std::ios::binary) << "not a cursor at all";
  }
  // A good file loads and is stored under id 77.
  ASSERT_TRUE(LoadScreenCursor(77, good.string()));
  const auto stored = ScreenCursor(77);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->Images[0].Width, 3);

  // A file that is not a cursor, a missing path and a directory each return false.
  EXPECT_FALSE(LoadScreenCursor(77, bad.string()));
  EXPECT_FALSE(LoadScreenCursor(77, (dir / "missing.cur").string()));
  EXPECT_FALSE(LoadScreenCursor(77, dir.path().string()));  // a folder
  // Compared by pointer: the failures above left the very same stored object in place.
  EXPECT_EQ(ScreenCursor(77), stored);

  // Through the control, the same.
  TestControl c;
  c.AddCursor(78, good.string());
  EXPECT_NE(ScreenCursor(78), nullptr);
  // AddCursor returns nothing, so the table shows that the bad file left id 78 loaded.
  c.AddCursor(78, bad.string());
  EXPECT_NE(ScreenCursor(78), nullptr);
}

TEST(CursorTable, ConcurrentUse) {
  // One shared, const cursor is stored by four threads into ids 1000 to 1007 while each also
  // reads; any cursor read back must be whole.
  auto cursor = std::make_shared<const TCursorData>(*ParseCursorFile(ValidCursor()));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &cursor] {
      for (int i = 0; i < 2000; ++i) {
        // (i + t) % 8 staggers the ids between threads, so writes and reads hit the same slots at
        // different moments.
        SetScreenCursor(1000 + (i + t) % 8, cursor);
        const auto seen = ScreenCursor(1000 + i % 8);
        if (seen) {
          ASSERT_EQ(seen->Images.size(), 1u);
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Every thread stores the same pointer, so after all joins id 1003 holds it.
  EXPECT_EQ(ScreenCursor(1003), cursor);
}

}  // namespace
}  // namespace pv::testing
