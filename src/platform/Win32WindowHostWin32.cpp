/*
 * Backs a control with a Win32 child window. One window class, registered once in the module that
 * holds this code, routes every message through WindowProc to the host whose pointer was stored at
 * WM_NCCREATE. Message paints through PaintWindow, reports sizes through OnResize, answers cursor
 * requests from the host's Cursor, and turns mouse messages into notifications for the attached
 * client. While a mouse message is being delivered, current_ points at it, so DefaultHandler can
 * pass it to the system. The members live on the host and are mirrored onto the window while it
 * exists; DestroyChild and WM_DESTROY clear the stored pointer so later messages reach only
 * DefWindowProcW.
 */
#include <windows.h>
#include <windowsx.h>

#include <iterator>

#include "platform/Cursor.h"
#include "platform/Win32WindowHost.h"

namespace pv {

namespace {

constexpr wchar_t kClassName[] = L"PlotvaneControlWindow";

HWND Hwnd(void* window) { return static_cast<HWND>(window); }

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // lpCreateParams is the `this` that CreateChild passes to CreateWindowExW; storing it here makes
  // the host reachable for WM_NCCREATE itself and every later message.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  // A message sent before WM_NCCREATE, or after the pointer is cleared, finds zero here and gets
  // the system's default handling.
  auto* host = reinterpret_cast<Win32WindowHost*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Without a host: after the host let the window go.
  if (host == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return host->Message(window, message, wParam, lParam);
}

// The module this code lives in, which owns the window class.
HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  // Looking the module up by the address of WindowProc gives the executable or DLL that holds this
  // code, not necessarily the process's executable; the unchanged reference count leaves nothing
  // to free.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&WindowProc), &module);
  return module;
}

bool RegisterWindowClass() {
  // The function-local static runs the registration once, even across threads; a failure is
  // remembered, so every later CreateChild fails too. A class already registered counts as
  // success.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // Double clicks arrive as WM_xBUTTONDBLCLK only for classes that ask for them.
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = ThisModule();
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

struct TStandardCursorName {
  TCursor index;
  LPCSTR id;  // the system's resource number
};

// Maps the negative standard indices to system cursor resources; crNone has no entry because it
// hides the pointer instead.
const TStandardCursorName kStandardCursors[] = {
    {crArrow, IDC_ARROW},   {crCross, IDC_CROSS},         {crIBeam, IDC_IBEAM},
    {crSizeNESW, IDC_SIZENESW}, {crSizeNS, IDC_SIZENS},   {crSizeNWSE, IDC_SIZENWSE},
    {crSizeWE, IDC_SIZEWE}, {crUpArrow, IDC_UPARROW},     {crHourGlass, IDC_WAIT},
    {crNo, IDC_NO},         {crAppStart, IDC_APPSTARTING}, {crHelp, IDC_HELP},
    {crHandPoint, IDC_HAND}, {crSizeAll, IDC_SIZEALL},
};

// The mouse messages a control receives, as notifications.
struct TMouseMessageKind {
  UINT message;
  TMouseMessage kind;
  TMouseButton button;  // mbLeft for moves
};

// Each entry routes one message to Mouse; WM_MOUSEMOVE carries mbLeft as its button, as
// TMouseNotification expects for moves.
const TMouseMessageKind kMouseMessages[] = {
    {WM_LBUTTONDOWN, TMouseMessage::ButtonDown, mbLeft},
    {WM_RBUTTONDOWN, TMouseMessage::ButtonDown, mbRight},
    {WM_MBUTTONDOWN, TMouseMessage::ButtonDown, mbMiddle},
    {WM_LBUTTONUP, TMouseMessage::ButtonUp, mbLeft},
    {WM_RBUTTONUP, TMouseMessage::ButtonUp, mbRight},
    {WM_MBUTTONUP, TMouseMessage::ButtonUp, mbMiddle},
    {WM_LBUTTONDBLCLK, TMouseMessage::ButtonDblClk, mbLeft},
    {WM_RBUTTONDBLCLK, TMouseMessage::ButtonDblClk, mbRight},
    {WM_MBUTTONDBLCLK, TMouseMessage::ButtonDblClk, mbMiddle},
    {WM_MOUSEMOVE, TMouseMessage::Move, mbLeft},
};

TShiftState KeysOf(WPARAM wParam) {
  TShiftState keys = 0;
  if (wParam & MK_SHIFT) keys |= ssShift;
  if (wParam & MK_CONTROL) keys |= ssCtrl;
  if (wParam & MK_LBUTTON) keys |= ssLeft;
  if (wParam & MK_RBUTTON) keys |= ssRight;
  if (wParam & MK_MBUTTON) keys |= ssMiddle;
  // Mouse messages do not carry Alt; the keyboard state at the message's time does.
  if (GetKeyState(VK_MENU) < 0) keys |= ssAlt;
  return keys;
}

}  // namespace

// Destroying the window here keeps it from calling into a host that no longer exists.
Win32WindowHost::~Win32WindowHost() { DestroyChild(); }

bool Win32WindowHost::CreateChild(void* parent, int x, int y, int width, int height) {
  if (window_ != nullptr) {
    SetBounds(x, y, width, height);
    return true;
  }
  if (!RegisterWindowClass()) return false;
  // WS_DISABLED makes a window created while Enabled is false match that member from the start;
  // the clip styles keep painting out of sibling and child windows.
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  if (!enabled_) style |= WS_DISABLED;
  HWND window = CreateWindowExW(0, kClassName, L"", style, x, y, width, height, Hwnd(parent),
                                nullptr, ThisModule(), this);
  if (window == nullptr) return false;
  // window_ is set only after CreateWindowExW returns, so a size fed back through the control
  // during creation finds no window in Resized; the client size is reported once here instead.
  window_ = window;
  RECT client{};
  GetClientRect(window, &client);
  if (OnResize) OnResize(client.right, client.bottom);
  // SW_SHOWNA shows the window without activating it.
  if (visible_) ShowWindow(window, SW_SHOWNA);
  return true;
}

void Win32WindowHost::DestroyChild() {
  if (window_ == nullptr) return;
  HWND window = Hwnd(window_);
  window_ = nullptr;
  captured_ = false;
  // Clearing the stored pointer first sends the messages of DestroyWindow, WM_DESTROY included, to
  // DefWindowProcW rather than back into this host.
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  DestroyWindow(window);
}

void Win32WindowHost::SetBounds(int x, int y, int width, int height) {
  // Without a window the bounds are dropped; CreateChild takes its own position and size.
  if (window_ != nullptr) {
    MoveWindow(Hwnd(window_), x, y, width, height, TRUE);
  }
}

void Win32WindowHost::Invalidate() {
  // FALSE leaves the background unerased, which matches WM_ERASEBKGND being swallowed below;
  // OnInvalidate runs with or without a window.
  if (window_ != nullptr) InvalidateRect(Hwnd(window_), nullptr, FALSE);
  if (OnInvalidate) OnInvalidate();
}

void Win32WindowHost::Resized(int width, int height) {
  // resizing_ stops the loop in which OnSizeRequest, or the WM_SIZE that SetWindowPos causes,
  // feeds the size back through SetWidth or SetHeight and so calls here again. Example: the
  // control set to 400 by 300 while the client is 300 by 300 runs OnSizeRequest first; if the
  // client is still 300 wide afterwards, SetWindowPos makes it 400 by 300.
  if (window_ == nullptr || resizing_ || width < 0 || height < 0) return;
  HWND window = Hwnd(window_);
  RECT client{};
  GetClientRect(window, &client);
  if (client.right == width && client.bottom == height) return;
  resizing_ = true;
  if (OnSizeRequest) OnSizeRequest(width, height);
  // The handler may have destroyed the window, so the handle is used only while window_ still
  // holds one.
  if (window_ != nullptr) {
    GetClientRect(window, &client);
    if (client.right != width || client.bottom != height) {
      // The window has no border style, so the size given here is also its client size.
      SetWindowPos(window, nullptr, 0, 0, width, height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  resizing_ = false;
}

void Win32WindowHost::SetCapture(bool capture) {
  // captured_ keeps the request so Captured can answer without a window; with one, a capture is
  // released only when this window holds it.
  captured_ = capture;
  if (window_ == nullptr) return;
  if (capture) {
    ::SetCapture(Hwnd(window_));
  } else if (GetCapture() == Hwnd(window_)) {
    ReleaseCapture();
  }
}

bool Win32WindowHost::Captured() const {
  // With a window the system's capture decides, since another window may have taken it.
  return window_ != nullptr ? GetCapture() == Hwnd(window_) : captured_;
}

void Win32WindowHost::CursorPos(int& x, int& y) const {
  POINT p{};
  // Falls back to the position of the last mouse message when there is no window or a system call
  // fails.
  if (window_ != nullptr && GetCursorPos(&p) && ScreenToClient(Hwnd(window_), &p)) {
    x = p.x;
    y = p.y;
  } else {
    x = cursor_x_;
    y = cursor_y_;
  }
}

void Win32WindowHost::DefaultHandler(const TMouseNotification& /*notification*/) {
  // The system's own handling of the message being delivered (for a right-button release,
  // the context-menu request).
  if (current_ != nullptr) {
    DefWindowProcW(static_cast<HWND>(current_->window), current_->message, current_->wParam, current_->lParam);
  }
}

void Win32WindowHost::SetEnabled(bool value) {
  enabled_ = value;
  if (window_ != nullptr) EnableWindow(Hwnd(window_), value ? TRUE : FALSE);
}

void Win32WindowHost::SetVisible(bool value) {
  visible_ = value;
  if (window_ != nullptr) ShowWindow(Hwnd(window_), value ? SW_SHOWNA : SW_HIDE);
}

void Win32WindowHost::SetCursor(TCursor value) {
  cursor_ = value;
  if (window_ == nullptr) return;
  // Show it at once when the pointer is over the window, as the next move would.
  POINT p{};
  if (GetCursorPos(&p) && WindowFromPoint(p) == Hwnd(window_)) ::SetCursor(
      static_cast<HCURSOR>(CurrentCursor()));
}

// crDefault gives the arrow. Any other index looks in the screen cursor table first, so a table
// entry with a system cursor wins over the standard meaning of its index; then crNone gives no
// cursor, hiding the pointer; then the standard table. Example: crSizeWE (-9) without a table
// entry gives IDC_SIZEWE, while an index found in neither table gives the arrow.
void* Win32WindowHost::CurrentCursor() const {
  if (cursor_ != crDefault) {
    if (std::shared_ptr<const TCursorData> loaded = ScreenCursor(cursor_)) {
      if (loaded->SystemCursor) return loaded->SystemCursor.get();
    }
    if (cursor_ == crNone) return nullptr;
    for (const TStandardCursorName& standard : kStandardCursors) {
      if (standard.index == cursor_) return LoadCursorA(nullptr, standard.id);
    }
  }
  return LoadCursorA(nullptr, IDC_ARROW);
}

void Win32WindowHost::Mouse(TMouseMessage kind, TMouseButton button, std::uintptr_t wParam,
                            std::intptr_t lParam) {
  // The position is stored before the client check so CursorPos has the last pointer position even
  // without a client. GET_X_LPARAM sign-extends, so a captured pointer left of or above the window
  // gives negative values, which the 16-bit cast keeps.
  cursor_x_ = GET_X_LPARAM(lParam);
  cursor_y_ = GET_Y_LPARAM(lParam);
  if (client_ == nullptr) return;
  TMouseNotification n;
  n.Message = kind;
  n.Button = button;
  n.Keys = KeysOf(wParam);
  n.X = static_cast<std::int16_t>(GET_X_LPARAM(lParam));
  n.Y = static_cast<std::int16_t>(GET_Y_LPARAM(lParam));
  client_->WndMouse(n);
}

std::intptr_t Win32WindowHost::Message(void* hwnd, unsigned message, std::uintptr_t wParam,
                                       std::intptr_t lParam) {
  HWND window = Hwnd(hwnd);
  // delivered lives only for this call; TDelivering puts the previous pointer back on every
  // return, so a message sent from inside DefaultHandler's DefWindowProcW call nests, and the
  // outer message is current again afterwards.
  const TCurrentMessage delivered{hwnd, message, wParam, lParam};
  struct TDelivering {
    const TCurrentMessage*& slot;
    const TCurrentMessage* previous;
    ~TDelivering() { slot = previous; }
  } delivering{current_, current_};
  current_ = &delivered;

  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint validates the update region; without the BeginPaint and EndPaint pair the
      // system keeps sending WM_PAINT.
      HDC dc = BeginPaint(window, &ps);
      RECT client{};
      GetClientRect(window, &client);
      PaintWindow(dc, 0, 0, client.right, client.bottom);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: {
      RECT client{};
      GetClientRect(window, &client);
      // The device context arrives in wParam; the whole client area is painted, as for WM_PAINT.
      PaintWindow(reinterpret_cast<HDC>(wParam), 0, 0, client.right, client.bottom);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // PaintWindow covers the whole client area
    case WM_SIZE:
      // LOWORD and HIWORD of lParam are the new client width and height.
      if (OnResize) OnResize(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_SETCURSOR:
      // Only the client area shows the host's cursor; over other hit-test areas the system
      // chooses, and TRUE stops further processing.
      if (LOWORD(lParam) == HTCLIENT) {
        ::SetCursor(static_cast<HCURSOR>(CurrentCursor()));
        return TRUE;
      }
      break;
    case WM_CAPTURECHANGED:
      // lParam is the window gaining the capture, so losing it to another window, or to none,
      // clears captured_.
      captured_ = reinterpret_cast<HWND>(lParam) == window;
      return 0;
    case WM_DESTROY:
      // Destroyed with its parent: the host lets the window go and keeps its members.
      window_ = nullptr;
      captured_ = false;
      // Later messages of this window, WM_NCDESTROY among them, then go to DefWindowProcW.
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return 0;
    default:
      // Mouse messages return 0 without the system's handling; the control asks for that through
      // DefaultHandler, which reaches DefWindowProcW through current_.
      for (const TMouseMessageKind& mouse : kMouseMessages) {
        if (mouse.message == message) {
          Mouse(mouse.kind, mouse.button, wParam, lParam);
          return 0;
        }
      }
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace pv
