// The window a control lives in, behind a narrow interface so the control never talks to a
// windowing system directly.
//
//   class TMyControl : public pv::TCustomControl {
//     void Paint(pv::TCanvas& canvas) override { ... }
//     void WMButtonDown(const pv::TMouseNotification& n) override {
//       TCustomControl::WMButtonDown(n);   // the platform's standard processing first
//       ...                                // then the control's own event
//     }
//   };
//
//   auto host = std::make_unique<pv::HeadlessWindowHost>();  // tests drive this one
//   pv::HeadlessWindowHost& mouse = *host;
//   TMyControl control(std::move(host));
//   mouse.Press(pv::mbLeft, 10, 20, pv::ssLeft);
//
// A host delivers mouse notifications to its client the way a window procedure receives them:
// a message kind, the button, the key and button flags, and client coordinates squeezed into
// signed 16 bits. TCustomControl turns them into the standard processing every control gets
// (mouse capture, click and double-click detection, OnClick and OnDblClick) and calls the
// handlers a control overrides. The window's plain members (Enabled, Visible, Cursor, ...) are
// the host's, so a real window can map them onto its own state.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace pv {

class TCanvas;

enum TMouseButton : int { mbLeft = 0, mbRight = 1, mbMiddle = 2 };

// The modifier-key and button flags of a mouse event, one bit each.
enum TShiftFlag : std::uint8_t {
  ssShift = 1,
  ssAlt = 2,
  ssCtrl = 4,
  ssLeft = 8,
  ssRight = 16,
  ssMiddle = 32,
  ssDouble = 64,
};
using TShiftState = std::uint8_t;

enum class TMouseMessage { ButtonDown, ButtonUp, Move, ButtonDblClk };

// One mouse notification as a window receives it.
struct TMouseNotification {
  TMouseMessage Message = TMouseMessage::Move;
  TMouseButton Button = mbLeft;  // the button pressed or released; mbLeft for moves
  TShiftState Keys = 0;          // keys and buttons held; never ssDouble (the message says that)
  std::int16_t X = 0;            // client coordinates, as the notification packs them
  std::int16_t Y = 0;
};

// An index into the application-wide cursor table; 0 is the default arrow.
using TCursor = std::int16_t;
constexpr TCursor crDefault = 0;

enum THelpType : int { htKeyword = 0, htContext = 1 };

// What a host drives: the window procedure of one control.
class WindowClient {
 public:
  virtual ~WindowClient() = default;
  virtual void WndMouse(const TMouseNotification& notification) = 0;
  virtual void WndPaint(TCanvas& canvas) = 0;
};

class WindowHost {
 public:
  virtual ~WindowHost() = default;

  // The control whose window this is; nullptr detaches it.
  virtual void Attach(WindowClient* client) = 0;
  // Asks for a repaint at the host's convenience.
  virtual void Invalidate() = 0;
  // The control's size was set from outside the window (Width, Height); a host with a real
  // window asks for that size too. The window reports its size back through the control's
  // SetWidth and SetHeight.
  virtual void Resized(int /*width*/, int /*height*/) {}

  virtual void SetCapture(bool capture) = 0;
  virtual bool Captured() const = 0;
  // The pointer position in client coordinates, full width (for windows above 32767 pixels).
  virtual void CursorPos(int& x, int& y) const = 0;
  // The windowing system's own handling of a notification the control passes on (for a
  // right-button release that is the context-menu request).
  virtual void DefaultHandler(const TMouseNotification& notification) = 0;

  // Plain members of the window.
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool value) = 0;
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool value) = 0;
  virtual bool DoubleBuffered() const = 0;
  virtual void SetDoubleBuffered(bool value) = 0;
  virtual TCursor Cursor() const = 0;
  virtual void SetCursor(TCursor value) = 0;
  virtual THelpType HelpType() const = 0;
  virtual void SetHelpType(THelpType value) = 0;
  virtual std::string HelpKeyword() const = 0;
  virtual void SetHelpKeyword(const std::string& value) = 0;
  // Shows a modal About dialog and returns when it is closed.
  virtual void AboutBox(std::string_view caption, std::string_view text) = 0;
};

// The base of every windowed control: a size, the host's members, and the standard processing
// of mouse notifications. A control overrides the WM... handlers and calls the base version
// where the standard processing should run.
class TCustomControl : public WindowClient {
 public:
  using TNotifyEvent = std::function<void(TCustomControl& sender)>;

  // Without a host the control gets a headless one.
  explicit TCustomControl(std::unique_ptr<WindowHost> host = nullptr);
  ~TCustomControl() override;
  TCustomControl(const TCustomControl&) = delete;
  TCustomControl& operator=(const TCustomControl&) = delete;

  WindowHost& Host() { return *host_; }
  const WindowHost& Host() const { return *host_; }

  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetWidth(int value) {
    width_ = value;
    host_->Resized(width_, height_);
  }
  void SetHeight(int value) {
    height_ = value;
    host_->Resized(width_, height_);
  }
  void Invalidate() { host_->Invalidate(); }

  bool Enabled() const { return host_->Enabled(); }
  void SetEnabled(bool value) { host_->SetEnabled(value); }
  bool Visible() const { return host_->Visible(); }
  void SetVisible(bool value) { host_->SetVisible(value); }
  bool DoubleBuffered() const { return host_->DoubleBuffered(); }
  void SetDoubleBuffered(bool value) { host_->SetDoubleBuffered(value); }
  TCursor Cursor() const { return host_->Cursor(); }
  void SetCursor(TCursor value) { host_->SetCursor(value); }
  THelpType HelpType() const { return host_->HelpType(); }
  void SetHelpType(THelpType value) { host_->SetHelpType(value); }
  std::string HelpKeyword() const { return host_->HelpKeyword(); }
  void SetHelpKeyword(const std::string& value) { host_->SetHelpKeyword(value); }

  // Members that only mean something to docking, actions, right-to-left layouts and form
  // designers, none of which a chart window takes part in.
  bool AlignDisabled() const { return false; }
  int VisibleDockClientCount() const { return 0; }
  bool IsRightToLeft() const { return false; }
  bool UseRightToLeftReading() const { return false; }
  bool UseRightToLeftScrollBar() const { return false; }
  bool UseRightToLeftAlignment() const { return false; }
  int DrawTextBiDiModeFlagsReadingOnly() const { return 0; }
  void InitiateAction() {}
  void SetSubComponent(bool /*isSubComponent*/) {}

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;

 protected:
  virtual void Paint(TCanvas& /*canvas*/) {}

  // Standard processing. A left press captures the mouse and remembers the press when it lies
  // in the client area; the left release ends the capture and raises OnClick when that press
  // was remembered and the release lies in the client area too. The second press of a left
  // double click captures the mouse and raises OnDblClick; it does not count as a press for
  // the following release, so a double click gives one OnClick, not two.
  virtual void WMButtonDown(const TMouseNotification& notification);
  virtual void WMButtonUp(const TMouseNotification& notification);
  virtual void WMMouseMove(const TMouseNotification& notification);
  virtual void WMButtonDblClk(const TMouseNotification& notification);

  bool InClientArea(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

 private:
  void WndMouse(const TMouseNotification& notification) final;
  void WndPaint(TCanvas& canvas) final { Paint(canvas); }

  std::unique_ptr<WindowHost> host_;
  int width_ = 0;
  int height_ = 0;
  bool clicked_ = false;
};

}  // namespace pv
