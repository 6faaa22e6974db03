// A window host with a real Win32 child window, for controls sited in a container. Until the
// window exists (and after it is gone) the members keep their values on the host itself, as
// the headless host does; once it exists they act on the window.
//
//   class TMyHost : public pv::Win32WindowHost {
//     void PaintWindow(void* dc, int width, int height) override { ... }  // the client area
//   };
//   host.OnResize = [&](int w, int h) { control.SetWidth(w); control.SetHeight(h); };
//   host.CreateChild(parentHwnd, 0, 0, 400, 300);
//
// The window class asks for double clicks (CS_DBLCLKS); mouse messages reach the client as
// notifications, with the key flags of the message and Alt from the keyboard state. Painting
// goes through PaintWindow, for WM_PAINT and for WM_PRINTCLIENT alike, so a printed window
// shows what the screen shows. The cursor of the client area is the host's Cursor: an index
// into the screen cursor table, or one of the system's standard cursors for the negative
// indices below.
#pragma once

#ifdef _WIN32

#include <cstdint>
#include <functional>
#include <string>

#include "platform/WindowHost.h"

namespace pv {

// The standard cursors a negative index selects.
enum TStandardCursor : TCursor {
  crNone = -1,
  crArrow = -2,
  crCross = -3,
  crIBeam = -4,
  crSizeNESW = -6,
  crSizeNS = -7,
  crSizeNWSE = -8,
  crSizeWE = -9,
  crUpArrow = -10,
  crHourGlass = -11,
  crNo = -18,
  crAppStart = -19,
  crHelp = -20,
  crHandPoint = -21,
  crSizeAll = -22,
};

class Win32WindowHost : public WindowHost {
 public:
  Win32WindowHost() = default;
  ~Win32WindowHost() override;
  Win32WindowHost(const Win32WindowHost&) = delete;
  Win32WindowHost& operator=(const Win32WindowHost&) = delete;

  // Creates the child window of `parent` (an HWND) at the given client position of the parent,
  // showing it when Visible. False when the system refuses; a second call moves the window.
  bool CreateChild(void* parent, int x, int y, int width, int height);
  // Destroys the window; the members keep their last values.
  void DestroyChild();
  // The HWND, or nullptr.
  void* Window() const { return window_; }
  void SetBounds(int x, int y, int width, int height);

  // Called with the client size whenever the window's size changes.
  std::function<void(int width, int height)> OnResize;
  // Called whenever the control asks for a repaint, window or not (a container may draw the
  // control itself).
  std::function<void()> OnInvalidate;
  // Called when the control asks for another size while the window exists; without a handler,
  // or when the handler leaves the size as it was, the window is resized where it stands.
  std::function<void(int width, int height)> OnSizeRequest;

  // Paints the client area, `width` by `height` pixels, on the device context `dc` (an HDC)
  // with its top-left corner at (x, y).
  virtual void PaintWindow(void* dc, int x, int y, int width, int height) = 0;

  // The window procedure's body, public for the procedure itself.
  std::intptr_t Message(void* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

  void Attach(WindowClient* client) override { client_ = client; }
  void Invalidate() override;
  void Resized(int width, int height) override;
  void SetCapture(bool capture) override;
  bool Captured() const override;
  void CursorPos(int& x, int& y) const override;
  void DefaultHandler(const TMouseNotification& notification) override;

  bool Enabled() const override { return enabled_; }
  void SetEnabled(bool value) override;
  bool Visible() const override { return visible_; }
  void SetVisible(bool value) override;
  bool DoubleBuffered() const override { return double_buffered_; }
  void SetDoubleBuffered(bool value) override { double_buffered_ = value; }
  TCursor Cursor() const override { return cursor_; }
  void SetCursor(TCursor value) override;
  THelpType HelpType() const override { return help_type_; }
  void SetHelpType(THelpType value) override { help_type_ = value; }
  std::string HelpKeyword() const override { return help_keyword_; }
  void SetHelpKeyword(const std::string& value) override { help_keyword_ = value; }

 protected:
  WindowClient* Client() const { return client_; }

 private:
  void Mouse(TMouseMessage kind, TMouseButton button, std::uintptr_t wParam,
             std::intptr_t lParam);
  // The cursor the client area shows now (an HCURSOR).
  void* CurrentCursor() const;

  struct TCurrentMessage {
    void* window;
    unsigned message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
  };

  void* window_ = nullptr;
  bool resizing_ = false;  // a size request is under way
  WindowClient* client_ = nullptr;
  const TCurrentMessage* current_ = nullptr;  // the mouse message being delivered
  bool captured_ = false;
  int cursor_x_ = 0;
  int cursor_y_ = 0;

  bool enabled_ = true;
  bool visible_ = true;
  bool double_buffered_ = false;
  TCursor cursor_ = crDefault;
  THelpType help_type_ = htContext;
  std::string help_keyword_;
};

}  // namespace pv

#endif  // _WIN32
