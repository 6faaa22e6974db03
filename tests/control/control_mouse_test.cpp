// Mouse events through the headless window: which events a press, release, move or double click
// raises, in what order, and with which position, graph units and colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/control_fixture.h"

namespace pv::testing {
namespace {

struct Event {
  std::string kind;  // "down", "up", "move", "click", "dblclick"
  int button = -1;
  int shift = 0;
  int x = 0;
  int y = 0;
  double gx = 0;
  double gy = 0;
  TColor colour = 0;
  friend bool operator==(const Event&, const Event&) = default;
};

std::ostream& operator<<(std::ostream& os, const Event& e) {
  return os << e.kind << "(b" << e.button << " s" << e.shift << " " << e.x << "," << e.y << " c"
            << e.colour << ")";
}

// A 500 x 300 control whose engine has a 400 x 300 working bitmap: white, one black pixel at
// (10, 20). Points with x from 400 to 499 are in the client area but off the bitmap.
class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TDrawGraph& engine = control().Engine();
    engine.SetWidth(400);
    engine.SetHeight(300);
    engine.PrepareBitmap(dgtVBar);
    engine.SetUpBitmap();
    engine.Bitmap().SetPixel(10, 20, clBlack);
    engine.SetXLinePX(2.0);
    engine.SetYLinePX(4.0);
    control().SetWidth(500);

    control().OnMouseDown = [this](TpvGraphControl& sender, TMouseButton b, TShiftState s, int x,
                                   int y, double gx, double gy, TColor c) {
      EXPECT_EQ(&sender, w_.control.get());
      events_.push_back({"down", b, s, x, y, gx, gy, c});
    };
    control().OnMouseUp = [this](TpvGraphControl&, TMouseButton b, TShiftState s, int x, int y,
                                 double gx, double gy, TColor c) {
      events_.push_back({"up", b, s, x, y, gx, gy, c});
    };
    control().OnMouseMove = [this](TpvGraphControl&, TShiftState s, int x, int y, double gx,
                                   double gy, TColor c) {
      events_.push_back({"move", -1, s, x, y, gx, gy, c});
    };
    control().OnClick = [this](TCustomControl&) { events_.push_back({"click"}); };
    control().OnDblClick = [this](TCustomControl&) { events_.push_back({"dblclick"}); };
  }

  TestControl& control() { return *w_.control; }
  HeadlessWindowHost& window() { return *w_.host; }

  // The event the control should raise at (x, y), graph units from the engine.
  Event At(const char* kind, int button, int shift, int x, int y, TColor colour) {
    return {kind, button, shift, x, y, control().Engine().GraphX(x), control().Engine().GraphY(y),
            colour};
  }
  static Event Click() { return {"click"}; }
  static Event DblClick() { return {"dblclick"}; }

  Window w_;
  std::vector<Event> events_;
};

constexpr TColor kWhite = 0xFFFFFF;

TEST_F(MouseTest, LeftClickInsideRaisesDownClickUp) {
  window().Press(mbLeft, 10, 20, ssLeft | ssShift);
  EXPECT_TRUE(window().Captured());
  window().Release(mbLeft, 12, 20, ssShift);
  EXPECT_FALSE(window().Captured());
  const std::vector<Event> want = {At("down", mbLeft, ssLeft | ssShift, 10, 20, clBlack), Click(),
                                   At("up", mbLeft, ssShift, 12, 20, kWhite)};
  EXPECT_EQ(events_, want);
}

TEST_F(MouseTest, GraphUnitsAreTheEngines) {
  window().Move(60, 250);
  ASSERT_EQ(events_.size(), 1u);
  // 60 is 10 pixels right of OriginX (50) at 2 pixels a unit; 250 is OriginY.
  EXPECT_DOUBLE_EQ(events_[0].gx, control().Engine().XOffset() + 5.0);
  EXPECT_DOUBLE_EQ(events_[0].gy, control().Engine().GraphY(250));
}

TEST_F(MouseTest, NoPixelIsMinusOneOnPressAndMoveButBlackOnRelease) {
  window().Move(450, 5, ssCtrl);
  window().Press(mbLeft, 450, 5, ssLeft);
  window().Release(mbLeft, 450, 5);
  const std::vector<Event> want = {At("move", -1, ssCtrl, 450, 5, -1),
                                   At("down", mbLeft, ssLeft, 450, 5, -1), Click(),
                                   At("up", mbLeft, 0, 450, 5, 0)};
  EXPECT_EQ(events_, want);
}

TEST_F(MouseTest, ClickNeedsPressAndReleaseInTheClientArea) {
  struct Case {
    int press_x, press_y, release_x, release_y;
    bool click;
  };
  const Case cases[] = {
      {10, 10, 499, 299, true},   // both inside, release on the last pixel
      {10, 10, 500, 10, false},   // released right of the client area
      {10, 10, 10, -1, false},    // released above it
      {-3, 10, 10, 10, false},    // pressed left of it (possible under capture)
      {10, 300, 10, 10, false},   // pressed below it
  };
  for (const Case& k : cases) {
    events_.clear();
    window().Press(mbLeft, k.press_x, k.press_y, ssLeft);
    window().Release(mbLeft, k.release_x, k.release_y);
    ASSERT_EQ(events_.size(), k.click ? 3u : 2u) << k.press_x << "," << k.release_x;
    EXPECT_EQ(events_.front().kind, "down");
    EXPECT_EQ(events_.back().kind, "up");
    if (k.click) {
      EXPECT_EQ(events_[1], Click());
    }
  }
}

TEST_F(MouseTest, DoubleClickRaisesDblClickThenOneDownWithTheDoubleFlag) {
  window().Press(mbLeft, 10, 20, ssLeft);
  window().Release(mbLeft, 10, 20);
  window().DoubleClick(mbLeft, 10, 20, ssLeft);
  window().Release(mbLeft, 10, 20);
  const std::vector<Event> want = {
      At("down", mbLeft, ssLeft, 10, 20, clBlack), Click(), At("up", mbLeft, 0, 10, 20, clBlack),
      DblClick(), At("down", mbLeft, ssLeft | ssDouble, 10, 20, clBlack),
      At("up", mbLeft, 0, 10, 20, clBlack)};
  EXPECT_EQ(events_, want);
}

TEST_F(MouseTest, RightAndMiddleButtons) {
  for (TMouseButton b : {mbRight, mbMiddle}) {
    events_.clear();
    const TShiftState held = b == mbRight ? ssRight : ssMiddle;
    window().Press(b, 1, 2, held | ssAlt);
    window().Release(b, 1, 2, ssAlt);
    window().DoubleClick(b, 1, 2, held);
    window().Release(b, 1, 2);
    // No click or double click for these buttons; every press and release once.
    const std::vector<Event> want = {
        At("down", b, held | ssAlt, 1, 2, kWhite), At("up", b, ssAlt, 1, 2, kWhite),
        At("down", b, held | ssDouble, 1, 2, kWhite), At("up", b, 0, 1, 2, kWhite)};
    EXPECT_EQ(events_, want) << b;
  }
}

TEST_F(MouseTest, RightReleasesAndMovesSkipTheStandardProcessing) {
  window().Press(mbRight, 1, 1, ssRight);
  window().Release(mbRight, 1, 1);
  window().Move(3, 3);
  window().Press(mbLeft, 1, 1, ssLeft);
  window().Release(mbLeft, 1, 1);
  // The window system saw the two presses and the left release; a right release there would
  // have asked for a context menu.
  std::vector<std::pair<TMouseMessage, TMouseButton>> seen;
  for (const TMouseNotification& n : window().DefaultHandled()) seen.emplace_back(n.Message, n.Button);
  const std::vector<std::pair<TMouseMessage, TMouseButton>> want = {
      {TMouseMessage::ButtonDown, mbRight},
      {TMouseMessage::ButtonDown, mbLeft},
      {TMouseMessage::ButtonUp, mbLeft}};
  EXPECT_EQ(seen, want);
}

TEST_F(MouseTest, EventsWithoutHandlersAreQuiet) {
  control().OnMouseDown = nullptr;
  control().OnMouseUp = nullptr;
  control().OnMouseMove = nullptr;
  window().Press(mbLeft, 10, 20, ssLeft);
  window().Move(11, 20, ssLeft);
  window().Release(mbLeft, 11, 20);
  EXPECT_EQ(events_, std::vector<Event>{Click()});
}

TEST_F(MouseTest, HugeWindowsTakeTheCursorPosition) {
  // Notifications carry 16-bit coordinates; 40000 wraps to a negative number there.
  control().SetWidth(40000);
  window().Move(35000, 7);
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].x, 35000);
  EXPECT_EQ(events_[0].y, 7);

  control().SetWidth(500);
  events_.clear();
  window().Move(35000, 7);
  EXPECT_EQ(events_[0].x, 35000 - 65536);
}

TEST_F(MouseTest, ClearImageKeepsTheEnginesColoursAndUnits) {
  control().KeptBitmap() = TestPicture(400, 300, TPixelFormat::pf4bit);
  control().ClearImage();
  window().Press(mbLeft, 10, 20, ssLeft);
  EXPECT_EQ(events_.at(0), At("down", mbLeft, ssLeft, 10, 20, clBlack));
}

TEST(WindowMembers, PlainMembersStoreTheirValues) {
  TestControl c;
  EXPECT_TRUE(c.Enabled());
  EXPECT_TRUE(c.Visible());
  EXPECT_FALSE(c.DoubleBuffered());
  EXPECT_EQ(c.Cursor(), crDefault);
  EXPECT_EQ(c.HelpType(), htContext);
  EXPECT_EQ(c.HelpKeyword(), "");
  c.SetEnabled(false);
  c.SetVisible(false);
  c.SetDoubleBuffered(true);
  c.SetCursor(-21);
  c.SetHelpType(htKeyword);
  c.SetHelpKeyword("charts");
  EXPECT_FALSE(c.Enabled());
  EXPECT_FALSE(c.Visible());
  EXPECT_TRUE(c.DoubleBuffered());
  EXPECT_EQ(c.Cursor(), -21);
  EXPECT_EQ(c.HelpType(), htKeyword);
  EXPECT_EQ(c.HelpKeyword(), "charts");

  EXPECT_FALSE(c.AlignDisabled());
  EXPECT_EQ(c.VisibleDockClientCount(), 0);
  EXPECT_FALSE(c.IsRightToLeft());
  EXPECT_FALSE(c.UseRightToLeftReading());
  EXPECT_FALSE(c.UseRightToLeftScrollBar());
  EXPECT_EQ(c.DrawTextBiDiModeFlagsReadingOnly(), 0);
  c.InitiateAction();
  c.SetSubComponent(true);
  c.Host().AboutBox("About Plotvane", "Plotvane 2.0");  // returns at once
}

}  // namespace
}  // namespace pv::testing
