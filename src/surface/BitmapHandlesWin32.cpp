// Bitmap handles on Windows: real HBITMAPs, device-independent bitmap sections made with
// CreateDIBSection at the bitmap's own depth (4, 8 or 24 bits) with its palette as the colour
// table, so a caller can hand them to any Win32 call and owns them as any other GDI object.
//
// GDI handles carry 32 significant bits even in 64-bit processes (the upper half is the sign
// extension of the lower), which is how a handle fits the 32-bit integer hosts pass around.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "platform/Exception.h"
#include "surface/BitmapHandles.h"

namespace pv {
namespace {

HBITMAP FromHandle(TBitmapHandle handle) {
  const auto value = static_cast<std::intptr_t>(static_cast<std::int32_t>(handle));
  return reinterpret_cast<HBITMAP>(value);
}

TBitmapHandle ToHandle(HBITMAP bitmap) {
  return static_cast<TBitmapHandle>(reinterpret_cast<std::uintptr_t>(bitmap));
}

WORD BitsOf(TPixelFormat format) {
  switch (format) {
    case TPixelFormat::pf4bit:
      return 4;
    case TPixelFormat::pf8bit:
      return 8;
    default:
      return 24;
  }
}

// DIB rows are padded to 4 bytes and stored bottom row first.
std::size_t DibStride(int width, int bits) {
  return ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32) * 4;
}

// The handles made here and not yet deleted through DeleteBitmapHandle, for BitmapHandleCount.
struct Made {
  std::mutex lock;
  std::set<TBitmapHandle> live;
};

Made& TheMade() {
  static Made* made = new Made;
  return *made;
}

bool IsBitmap(HBITMAP bitmap) { return bitmap != nullptr && GetObjectType(bitmap) == OBJ_BITMAP; }

}  // namespace

TBitmapHandle NewBitmapHandle(const TBitmap& bitmap) {
  const int bits = BitsOf(bitmap.PixelFormat());
  const std::vector<TColor>& palette = bitmap.Palette();
  const std::size_t colours = bits == 24 ? 0 : std::min<std::size_t>(palette.size(), 256);

  // BITMAPINFO ends in a one-entry colour table; room for a full table follows it.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD table[256];
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = bitmap.Width();
  info.header.biHeight = bitmap.Height();  // positive: bottom row first
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(bits);
  info.header.biCompression = BI_RGB;
  info.header.biClrUsed = static_cast<DWORD>(colours);
  for (std::size_t i = 0; i < colours; ++i) {
    info.table[i] = RGBQUAD{static_cast<BYTE>(BlueOf(palette[i])),
                            static_cast<BYTE>(GreenOf(palette[i])),
                            static_cast<BYTE>(RedOf(palette[i])), 0};
  }

  void* pixels = nullptr;
  HBITMAP made = bitmap.Empty() ? nullptr
                                : CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info),
                                                   DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (made == nullptr || pixels == nullptr) {
    if (made != nullptr) DeleteObject(made);
    throw EOutOfResources("Cannot make a bitmap handle of " + std::to_string(bitmap.Width()) +
                          " x " + std::to_string(bitmap.Height()) + " pixels.");
  }
  // Our rows are the DIB's rows without the padding, top row first.
  const std::size_t stride = DibStride(bitmap.Width(), bits);
  const std::size_t used = std::min(stride, bitmap.Stride());
  auto* out = static_cast<std::uint8_t*>(pixels);
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::uint8_t* row = out + static_cast<std::size_t>(bitmap.Height() - 1 - y) * stride;
    std::memcpy(row, bitmap.ScanLine(y), used);
  }
  GdiFlush();

  const TBitmapHandle handle = ToHandle(made);
  Made& m = TheMade();
  std::lock_guard guard(m.lock);
  m.live.insert(handle);
  return handle;
}

bool DeleteBitmapHandle(TBitmapHandle handle) {
  HBITMAP bitmap = FromHandle(handle);
  if (!IsBitmap(bitmap)) return false;
  {
    Made& m = TheMade();
    std::lock_guard guard(m.lock);
    m.live.erase(handle);
  }
  return DeleteObject(bitmap) != 0;
}

std::shared_ptr<const TBitmap> LookupBitmapHandle(TBitmapHandle handle) {
  HBITMAP bitmap = FromHandle(handle);
  if (!IsBitmap(bitmap)) return nullptr;
  DIBSECTION dib{};
  if (GetObjectW(bitmap, sizeof dib, &dib) != sizeof dib || dib.dsBm.bmBits == nullptr) {
    return nullptr;  // a device-dependent bitmap: not one of ours
  }
  const BITMAPINFOHEADER& h = dib.dsBmih;
  TPixelFormat format;
  switch (h.biBitCount) {
    case 4:
      format = TPixelFormat::pf4bit;
      break;
    case 8:
      format = TPixelFormat::pf8bit;
      break;
    case 24:
      format = TPixelFormat::pf24bit;
      break;
    default:
      return nullptr;
  }
  const int width = static_cast<int>(h.biWidth);
  const int height = static_cast<int>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
  auto copy = std::make_shared<TBitmap>();
  copy->SetPixelFormat(format);
  if (format != TPixelFormat::pf24bit) {
    // The colour table is read through a device context the bitmap is selected into.
    RGBQUAD table[256] = {};
    UINT got = 0;
    if (HDC dc = CreateCompatibleDC(nullptr)) {
      HGDIOBJ old = SelectObject(dc, bitmap);
      got = GetDIBColorTable(dc, 0, 256, table);
      SelectObject(dc, old);
      DeleteDC(dc);
    }
    // The table may come back at its full size for the depth; the bitmap's own entries lead.
    if (h.biClrUsed != 0 && h.biClrUsed < got) got = h.biClrUsed;
    std::vector<TColor> palette;
    for (UINT i = 0; i < got; ++i) {
      palette.push_back(ColorFromRGB(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue));
    }
    copy->SetPalette(std::move(palette));
  }
  copy->SetSize(width, height);
  const std::size_t stride = DibStride(width, h.biBitCount);
  const std::size_t used = std::min(stride, copy->Stride());
  const auto* in = static_cast<const std::uint8_t*>(dib.dsBm.bmBits);
  GdiFlush();
  for (int y = 0; y < height; ++y) {
    const int from = h.biHeight < 0 ? y : height - 1 - y;
    std::memcpy(copy->ScanLine(y), in + static_cast<std::size_t>(from) * stride, used);
  }
  return copy;
}

std::size_t BitmapHandleCount() {
  Made& m = TheMade();
  std::lock_guard guard(m.lock);
  // A caller may have deleted a handle with DeleteObject itself.
  std::erase_if(m.live, [](TBitmapHandle h) { return !IsBitmap(FromHandle(h)); });
  return m.live.size();
}

}  // namespace pv
