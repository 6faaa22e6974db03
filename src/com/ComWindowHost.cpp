/*
 * Paints the control's client area and shows the About box. PaintWindow fills a 24-bit off-screen
 * bitmap with the button face colour, lets the client paint over it, and copies the result to the
 * target DC in one BitBlt. If any step throws, it fills the area with the face colour instead.
 * AboutBox splits its text at the first line break. It runs the module's dialog resource modally,
 * and AboutProc reads both lines through the pointer it stores in DWLP_USER.
 */
#include "com/ComWindowHost.h"

#include <windows.h>

#include <cstdint>
#include <string>

#include "com/ComBoundary.h"
#include "com/ComResources.h"
#include "com/ComServer.h"
#include "platform/Exception.h"
#include "surface/BitmapHandles.h"
#include "surface/Canvas.h"

namespace pv::com {

namespace {

struct TAboutTexts {
  std::wstring caption;
  std::wstring product;
  std::wstring bits;
};

// The bits line is filled in when the dialog becomes active, not when it is created.
INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // The texts live on AboutBox's stack for the whole modal run, so the stored pointer stays
      // valid until EndDialog.
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      const auto* texts = reinterpret_cast<const TAboutTexts*>(lParam);
      SetWindowTextW(dialog, texts->caption.c_str());
      SetDlgItemTextW(dialog, PV_IDC_PRODUCT, texts->product.c_str());
      return TRUE;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        const auto* texts =
            reinterpret_cast<const TAboutTexts*>(GetWindowLongPtrW(dialog, DWLP_USER));
        // The slot reads zero until WM_INITDIALOG stores the pointer, so an earlier activation
        // sets nothing.
        if (texts != nullptr) SetDlgItemTextW(dialog, PV_IDC_BITS, texts->bits.c_str());
      }
      // FALSE lets the default dialog handling of activation, such as restoring focus, still run.
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

}  // namespace

void TComWindowHost::PaintWindow(void* target, int x, int y, int width, int height) {
  // A zero or negative extent returns before any bitmap is sized.
  if (width <= 0 || height <= 0) return;
  HDC dc = static_cast<HDC>(target);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  try {
    // Where the chart does not reach, the window shows the face colour.
    TBitmap screen;
    screen.SetPixelFormat(TPixelFormat::pf24bit);
    screen.SetSize(width, height);
    TCanvas canvas(screen);
    canvas.Brush.SetColor(static_cast<TColor>(face));
    canvas.FillRect(TRect{0, 0, width, height});
    if (Client() != nullptr) Client()->WndPaint(canvas);
    const TBitmapHandle handle = NewBitmapHandle(screen);
    HDC memory = CreateCompatibleDC(dc);
    // The handle's 32-bit value is sign-extended to pointer width before it is used as an HBITMAP.
    HGDIOBJ old = SelectObject(memory, reinterpret_cast<HBITMAP>(static_cast<std::intptr_t>(
                                           static_cast<std::int32_t>(handle))));
    BitBlt(dc, x, y, width, height, memory, 0, 0, SRCCOPY);
    // The old object goes back in before DeleteDC and DeleteBitmapHandle, so the bitmap is not
    // selected into the DC when it is freed.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteBitmapHandle(handle);
  } catch (...) {
    // A window too large for a bitmap of its own shows the face colour alone.
    HBRUSH brush = CreateSolidBrush(face);
    RECT area{x, y, x + width, y + height};
    FillRect(dc, &area, brush);
    DeleteObject(brush);
  }
}

void TComWindowHost::AboutBox(std::string_view caption, std::string_view text) {
  const std::size_t lineBreak = text.find('\n');
  // For "A\nB" the product line is "A" and the bits line is "B". Without a line break the bits
  // line is empty.
  TAboutTexts texts{Utf8ToWide(caption), Utf8ToWide(text.substr(0, lineBreak)),
                    lineBreak == std::string_view::npos ? std::wstring()
                                                        : Utf8ToWide(text.substr(lineBreak + 1))};
  // Over the form the control sits on, else over whatever window is active.
  HWND owner = Window() != nullptr ? GetAncestor(static_cast<HWND>(Window()), GA_ROOT)
                                   : GetActiveWindow();
  const INT_PTR closed =
      DialogBoxParamW(ModuleHandle(), MAKEINTRESOURCEW(PV_IDD_ABOUT), owner, AboutProc,
                      reinterpret_cast<LPARAM>(&texts));
  // EndDialog passes IDOK or IDCANCEL, so neither collides with -1 or 0.
  if (closed == -1 || closed == 0) throw Exception("The About dialog could not be shown.");
}

}  // namespace pv::com
