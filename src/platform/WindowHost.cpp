/*
 * Implements the standard mouse processing of TCustomControl and the mouse and paint entry points
 * of the headless host. A host calls WndMouse, which dispatches on the message kind to the
 * overridable WM... handlers; each handler passes the notification on to the host's DefaultHandler
 * after its own step. A left press and release share clicked_ to decide whether a click happened.
 * The headless host builds notifications from plain arguments the way a window procedure would, so
 * tests run the same path.
 */
#include "platform/WindowHost.h"

#include "platform/HeadlessWindowHost.h"

namespace pv {

TCustomControl::TCustomControl(std::unique_ptr<WindowHost> host) : host_(std::move(host)) {
  // A control always has a host; Attach makes the host deliver to this control.
  if (!host_) host_ = std::make_unique<HeadlessWindowHost>();
  host_->Attach(this);
}

// Detaching before host_ is destroyed stops delivery to a control being torn down.
TCustomControl::~TCustomControl() { host_->Attach(nullptr); }

void TCustomControl::WndMouse(const TMouseNotification& notification) {
  switch (notification.Message) {
    case TMouseMessage::ButtonDown:
      WMButtonDown(notification);
      break;
    case TMouseMessage::ButtonUp:
      WMButtonUp(notification);
      break;
    case TMouseMessage::Move:
      WMMouseMove(notification);
      break;
    case TMouseMessage::ButtonDblClk:
      WMButtonDblClk(notification);
      break;
  }
}

void TCustomControl::WMButtonDown(const TMouseNotification& notification) {
  if (notification.Button == mbLeft) {
    // The capture keeps the release reaching this control when it happens outside the window.
    host_->SetCapture(true);
    clicked_ = InClientArea(notification.X, notification.Y);
  }
  host_->DefaultHandler(notification);
}

void TCustomControl::WMButtonUp(const TMouseNotification& notification) {
  if (notification.Button == mbLeft) {
    host_->SetCapture(false);
    // Example: in a 100 by 50 control, a press at (10, 10) and a release at (120, 10) raise no
    // OnClick.
    const bool click = clicked_ && InClientArea(notification.X, notification.Y);
    clicked_ = false;
    if (click && OnClick) OnClick(*this);
  }
  host_->DefaultHandler(notification);
}

void TCustomControl::WMMouseMove(const TMouseNotification& notification) {
  host_->DefaultHandler(notification);
}

void TCustomControl::WMButtonDblClk(const TMouseNotification& notification) {
  if (notification.Button == mbLeft) {
    host_->SetCapture(true);
    // Clearing clicked_ keeps the release after the second press from raising another OnClick.
    clicked_ = false;
    if (OnDblClick) OnDblClick(*this);
  }
  host_->DefaultHandler(notification);
}

void HeadlessWindowHost::Send(TMouseMessage message, TMouseButton button, int x, int y,
                              TShiftState keys) {
  cursor_x_ = x;
  cursor_y_ = y;
  if (!client_) return;
  TMouseNotification n;
  n.Message = message;
  n.Button = button;
  n.Keys = static_cast<TShiftState>(keys & ~ssDouble);
  // A notification carries each coordinate in 16 bits, sign included.
  n.X = static_cast<std::int16_t>(static_cast<std::uint16_t>(x & 0xFFFF));
  n.Y = static_cast<std::int16_t>(static_cast<std::uint16_t>(y & 0xFFFF));
  client_->WndMouse(n);
}

void HeadlessWindowHost::Press(TMouseButton button, int x, int y, TShiftState keys) {
  const auto message = (keys & ssDouble) ? TMouseMessage::ButtonDblClk : TMouseMessage::ButtonDown;
  Send(message, button, x, y, keys);
}

void HeadlessWindowHost::Release(TMouseButton button, int x, int y, TShiftState keys) {
  Send(TMouseMessage::ButtonUp, button, x, y, keys);
}

void HeadlessWindowHost::Move(int x, int y, TShiftState keys) {
  Send(TMouseMessage::Move, mbLeft, x, y, keys);
}

void HeadlessWindowHost::DoubleClick(TMouseButton button, int x, int y, TShiftState keys) {
  Send(TMouseMessage::ButtonDblClk, button, x, y, keys);
}

void HeadlessWindowHost::Repaint() {
  invalid_ = false;
  if (client_ && target_) client_->WndPaint(*target_);
}

}  // namespace pv
