// What the Windows test programs share: a COM object that lives on the test's stack, and the
// pixels of a bitmap as Win32 itself reads them.
//
//   class TViewSink final
//       : public pv::testing::TStackObject<IAdviseSinkEx, IID_IAdviseSink, IID_IAdviseSinkEx> {
//     ...   // the interface's own methods; QueryInterface, AddRef and Release come from here
//   };
//
//   BITMAPINFO info = pv::testing::TopDownDib32(width, height);
//   GetDIBits(dc, bitmap, 0, height, quads.data(), &info, DIB_RGB_COLORS);
//   const std::uint32_t colour = pv::testing::ColorRefOf(quads[0]);   // 0x00BBGGRR
#pragma once

#include <windows.h>

#include <cstdint>

namespace pv::testing {

// IUnknown for an object on the test's stack: it answers for IUnknown and the interfaces named,
// and only counts references (nothing is freed at zero), so a test can check that whoever took
// the object gave every reference back.
template <class Interface, const IID&... kAnswersFor>
class TStackObject : public Interface {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || (IsEqualIID(iid, kAnswersFor) || ...)) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override { return --refs; }

  ULONG refs = 1;
};

// The header of a 32-bit DIB with its top row first: what GetDIBits fills and CreateDIBSection
// makes, one 0x00RRGGBB quad a pixel.
inline BITMAPINFO TopDownDib32(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// Such a quad as a COLORREF (0x00BBGGRR, which is also how TColor holds a colour).
constexpr std::uint32_t ColorRefOf(std::uint32_t quad) {
  return ((quad & 0xFF) << 16) | (quad & 0xFF00) | ((quad >> 16) & 0xFF);
}

}  // namespace pv::testing
