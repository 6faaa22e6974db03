// BMPHandle on Windows: real HBITMAPs that any Win32 call takes and the caller owns.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "control/control_fixture.h"
#include "surface/BitmapHandles.h"
#include "win32_test_support.h"

namespace pv::testing {
namespace {

HBITMAP AsHbitmap(TBitmapHandle handle) {
  // Hosts pass the handle as a 32-bit integer; GDI handles are its sign extension.
  return reinterpret_cast<HBITMAP>(static_cast<std::intptr_t>(static_cast<std::int32_t>(handle)));
}

// The pixels Win32 itself reads out of a bitmap, as 24-bit rows top row first.
std::vector<TColor> PixelsThroughGdi(HBITMAP bitmap, int width, int height) {
  BITMAPINFO info = TopDownDib32(width, height);
  std::vector<std::uint32_t> bgrx(static_cast<std::size_t>(width) * height);
  HDC dc = GetDC(nullptr);
  const int rows = GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), bgrx.data(), &info,
                             DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  EXPECT_EQ(rows, height);
  std::vector<TColor> out;
  for (std::uint32_t p : bgrx) out.push_back(static_cast<TColor>(ColorRefOf(p)));
  return out;
}

std::vector<TColor> PixelsOf(const TBitmap& b) {
  std::vector<TColor> out;
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) out.push_back(b.GetPixel(x, y));
  }
  return out;
}

TEST(BitmapHandlesOnWindows, AreDibSectionsOfTheBitmapsDepthAndPixels) {
  const struct {
    TPixelFormat format;
    WORD bits;
  } cases[] = {{TPixelFormat::pf4bit, 4}, {TPixelFormat::pf8bit, 8}, {TPixelFormat::pf24bit, 24}};
  for (const auto& c : cases) {
    const TBitmap source = TestPicture(13, 7, c.format);  // odd width: padded DIB rows
    const TBitmapHandle handle = NewBitmapHandle(source);
    HBITMAP bitmap = AsHbitmap(handle);
    ASSERT_EQ(GetObjectType(bitmap), static_cast<DWORD>(OBJ_BITMAP));
    DIBSECTION dib{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof dib, &dib), static_cast<int>(sizeof dib));
    EXPECT_EQ(dib.dsBm.bmWidth, 13);
    EXPECT_EQ(dib.dsBm.bmHeight, 7);
    EXPECT_EQ(dib.dsBmih.biBitCount, c.bits);
    EXPECT_NE(dib.dsBm.bmBits, nullptr);
    EXPECT_EQ(PixelsThroughGdi(bitmap, 13, 7), PixelsOf(source)) << c.bits << " bits";

    const auto back = LookupBitmapHandle(handle);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->PixelFormat(), c.format);
    EXPECT_EQ(PixelsOf(*back), PixelsOf(source));
    if (c.format != TPixelFormat::pf24bit) {
      // GDI may hand the colour table back at its full size for the depth.
      const std::vector<TColor>& table = back->Palette();
      ASSERT_GE(table.size(), source.Palette().size());
      EXPECT_TRUE(std::equal(source.Palette().begin(), source.Palette().end(), table.begin()));
      EXPECT_LE(table.size(), std::size_t{1} << c.bits);
    }
    EXPECT_TRUE(DeleteBitmapHandle(handle));
    EXPECT_EQ(GetObjectType(bitmap), 0u) << "the DIB section is gone";
  }
}

TEST(BitmapHandlesOnWindows, TheCallerOwnsThemAndMayDeleteThemItself) {
  const std::size_t before = BitmapHandleCount();
  const TBitmapHandle handle = NewBitmapHandle(TestPicture(8, 6, TPixelFormat::pf24bit));
  EXPECT_EQ(BitmapHandleCount(), before + 1);
  // A host frees it with the platform's own call, not ours.
  EXPECT_TRUE(DeleteObject(AsHbitmap(handle)));
  EXPECT_EQ(BitmapHandleCount(), before);
  EXPECT_EQ(LookupBitmapHandle(handle), nullptr);
  EXPECT_FALSE(DeleteBitmapHandle(handle));
}

TEST(BitmapHandlesOnWindows, OtherHandlesAreNotBitmaps) {
  HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
  ASSERT_NE(font, nullptr);
  const auto as_handle = static_cast<TBitmapHandle>(reinterpret_cast<std::uintptr_t>(font));
  EXPECT_EQ(LookupBitmapHandle(as_handle), nullptr);
  EXPECT_FALSE(DeleteBitmapHandle(as_handle));
  EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT)) << "left alone";
  DeleteObject(font);

  // A device-dependent bitmap is a bitmap but not a copy we made.
  HBITMAP ddb = CreateBitmap(4, 4, 1, 1, nullptr);
  EXPECT_EQ(LookupBitmapHandle(static_cast<TBitmapHandle>(reinterpret_cast<std::uintptr_t>(ddb))),
            nullptr);
  DeleteObject(ddb);
}

TEST(BitmapHandlesOnWindows, TheControlsBmpHandleIsTheKeptChart) {
  TestControl control;
  GiveChart(control);
  const TBitmapHandle handle = control.BMPHandle();
  DIBSECTION dib{};
  ASSERT_EQ(GetObjectW(AsHbitmap(handle), sizeof dib, &dib), static_cast<int>(sizeof dib));
  EXPECT_EQ(dib.dsBm.bmWidth, 400);
  EXPECT_EQ(dib.dsBm.bmHeight, 300);
  EXPECT_EQ(PixelsThroughGdi(AsHbitmap(handle), 400, 300),
            PixelsOf(control.KeptBitmap()));
  EXPECT_TRUE(DeleteObject(AsHbitmap(handle)));
}

}  // namespace
}  // namespace pv::testing
