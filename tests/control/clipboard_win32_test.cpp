// CopyToClipboard on Windows: the chart goes on the system clipboard as a packed DIB, read back
// here through the Win32 clipboard API (Wine's clipboard needs no display for this).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "control/control_fixture.h"
#include "imaging/ImageErrors.h"
#include "platform/Clipboard.h"

namespace pv::testing {
namespace {

// The bytes of one clipboard format, or nothing when it is not there.
std::vector<std::uint8_t> ClipboardBytes(UINT format) {
  std::vector<std::uint8_t> out;
  if (!OpenClipboard(nullptr)) return out;
  if (HANDLE data = GetClipboardData(format)) {
    if (const void* p = GlobalLock(data)) {
      const auto* bytes = static_cast<const std::uint8_t*>(p);
      out.assign(bytes, bytes + GlobalSize(data));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return out;
}

TEST(ClipboardOnWindows, TheControlsChartBecomesAPackedDib) {
  TestControl control;
  GiveChart(control);
  control.CopyToClipboard();

  const std::vector<std::uint8_t> file = control.BinOut(itBMP);
  ASSERT_GT(file.size(), 14u + 40u);
  const std::vector<std::uint8_t> dib = ClipboardBytes(CF_DIB);
  // The clipboard may round its block up; the packed bitmap is the file without its header.
  ASSERT_GE(dib.size(), file.size() - 14);
  EXPECT_TRUE(std::equal(file.begin() + 14, file.end(), dib.begin()));

  BITMAPINFOHEADER header{};
  std::memcpy(&header, dib.data(), sizeof header);
  EXPECT_EQ(header.biWidth, 400);
  EXPECT_EQ(header.biHeight, 300);
  // The system offers the bitmap in its other forms too.
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
}

TEST(ClipboardOnWindows, AnEmptyImageIsRefused) {
  try {
    CopyImageToClipboard(TClipboardImage{});
    FAIL() << "no error";
  } catch (const EClipboardError& e) {
    EXPECT_STREQ(e.what(), "Cannot copy an empty image.");
  }
}

}  // namespace
}  // namespace pv::testing
