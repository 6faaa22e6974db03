// GDI's own answers for the canvas text tests (see gdi_reference.h).
#include <windows.h>

#include <string>

#include "surface/gdi_reference.h"

namespace pv {
namespace {

// An "Arial" font of the height selected into a memory device context for the object's life.
class GdiArial {
 public:
  explicit GdiArial(int height)
      : font_(CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, 0,
                          NONANTIALIASED_QUALITY, 0, L"Arial")),
        dc_(CreateCompatibleDC(nullptr)),
        old_(SelectObject(dc_, font_)) {}
  ~GdiArial() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(font_);
  }
  GdiArial(const GdiArial&) = delete;
  GdiArial& operator=(const GdiArial&) = delete;
  HDC dc() const { return dc_; }

 private:
  HFONT font_;
  HDC dc_;
  HGDIOBJ old_;
};

}  // namespace

TTextMetric GdiMetrics(int height) {
  GdiArial arial(height);
  TEXTMETRICW tm{};
  GetTextMetricsW(arial.dc(), &tm);
  return {static_cast<int>(tm.tmHeight), static_cast<int>(tm.tmAscent),
          static_cast<int>(tm.tmDescent)};
}

int GdiTextWidth(std::u32string_view text, int height) {
  GdiArial arial(height);
  std::wstring wide;
  for (char32_t c : text) wide += static_cast<wchar_t>(c);  // the texts here are in the BMP
  SIZE size{};
  GetTextExtentPoint32W(arial.dc(), wide.c_str(), static_cast<int>(wide.size()), &size);
  return static_cast<int>(size.cx);
}

}  // namespace pv
