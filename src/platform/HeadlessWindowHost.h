// A window host without a window: tests inject mouse notifications and paint on a canvas of
// their own, and watch what the control did with them.
//
//   auto host = std::make_unique<pv::HeadlessWindowHost>();
//   pv::HeadlessWindowHost& window = *host;
//   pv::TpvGraphControl control(std::move(host));
//   window.Press(pv::mbLeft, 10, 20, pv::ssLeft | pv::ssShift);
//   window.Release(pv::mbLeft, 10, 20);
//   window.DoubleClick(pv::mbLeft, 10, 20, pv::ssLeft);   // the second press of a double click
//   pv::TBitmap screen; screen.SetSize(400, 300);
//   pv::TCanvas canvas(screen);
//   window.SetPaintTarget(&canvas);
//   window.Repaint();
//
// Coordinates are packed into signed 16 bits as a real notification packs them; the full
// values stay available as the cursor position.
#pragma once

#include <string>
#include <vector>

#include "platform/WindowHost.h"

namespace pv {

class HeadlessWindowHost : public WindowHost {
 public:
  void Attach(WindowClient* client) override { client_ = client; }
  void Invalidate() override {
    ++invalidations_;
    invalid_ = true;
  }
  void SetCapture(bool capture) override { captured_ = capture; }
  bool Captured() const override { return captured_; }
  void CursorPos(int& x, int& y) const override {
    x = cursor_x_;
    y = cursor_y_;
  }
  void DefaultHandler(const TMouseNotification& notification) override {
    default_handled_.push_back(notification);
  }

  bool Enabled() const override { return enabled_; }
  void SetEnabled(bool value) override { enabled_ = value; }
  bool Visible() const override { return visible_; }
  void SetVisible(bool value) override { visible_ = value; }
  bool DoubleBuffered() const override { return double_buffered_; }
  void SetDoubleBuffered(bool value) override { double_buffered_ = value; }
  TCursor Cursor() const override { return cursor_; }
  void SetCursor(TCursor value) override { cursor_ = value; }
  THelpType HelpType() const override { return help_type_; }
  void SetHelpType(THelpType value) override { help_type_ = value; }
  std::string HelpKeyword() const override { return help_keyword_; }
  void SetHelpKeyword(const std::string& value) override { help_keyword_ = value; }
  // Nobody could close a dialog here, so it returns at once.
  void AboutBox(std::string_view /*caption*/, std::string_view /*text*/) override {}

  // Mouse input. `keys` are the flags held at the time (ssShift, ssCtrl, ssAlt, ssLeft,
  // ssRight, ssMiddle). A press carrying ssDouble is the second press of a double click.
  void Press(TMouseButton button, int x, int y, TShiftState keys = 0);
  void Release(TMouseButton button, int x, int y, TShiftState keys = 0);
  void Move(int x, int y, TShiftState keys = 0);
  void DoubleClick(TMouseButton button, int x, int y, TShiftState keys = 0);

  // Painting: the control paints on the target canvas, if one is set.
  void SetPaintTarget(TCanvas* canvas) { target_ = canvas; }
  void Repaint();

  int Invalidations() const { return invalidations_; }
  bool Invalid() const { return invalid_; }
  // Notifications the control passed on to the windowing system, in order.
  const std::vector<TMouseNotification>& DefaultHandled() const { return default_handled_; }

 private:
  void Send(TMouseMessage message, TMouseButton button, int x, int y, TShiftState keys);

  WindowClient* client_ = nullptr;
  TCanvas* target_ = nullptr;
  int invalidations_ = 0;
  bool invalid_ = false;
  bool captured_ = false;
  int cursor_x_ = 0;
  int cursor_y_ = 0;
  std::vector<TMouseNotification> default_handled_;

  bool enabled_ = true;
  bool visible_ = true;
  bool double_buffered_ = false;
  TCursor cursor_ = crDefault;
  THelpType help_type_ = htContext;
  std::string help_keyword_;
};

}  // namespace pv
