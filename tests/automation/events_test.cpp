// Events: the five control events go to the one connected sink with the interface's encoding of
// buttons, keys and graph coordinates.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "automation/automation_fixture.h"

namespace pv {
namespace {

using testing::DrawObject;

// One delivered event. The arguments are copied out of the span because the span only lives for
// the duration of the sink call.
struct Fired {
  DispId id;
  std::vector<TVariant> args;
};

struct EventsTest : ::testing::Test {
  DrawObject d;
  std::vector<Fired> fired;

  void SetUp() override {
    // Advise returns true only when no sink is connected yet. Every test therefore starts with
    // this recorder as the one sink.
    ASSERT_TRUE(d.draw.Advise([this](DispId id, std::span<const TVariant> args) {
      fired.push_back({id, {args.begin(), args.end()}});
    }));
  }
  const Fired& Last(DispId id) {
    // The search runs newest first, so when an event kind has fired several times the latest one
    // is returned.
    for (auto it = fired.rbegin(); it != fired.rend(); ++it) {
      if (it->id == id) return *it;
    }
    // A missing event records a failure and returns a static empty record instead of stopping the
    // test.
    ADD_FAILURE() << "event " << id << " not fired";
    static const Fired none{};
    return none;
  }
};

// Ctrl contributes 16 and the left button 1, giving 17. The remaining arguments are the pixel x
// and y, the graph x and y as floats, and the pixel colour.
TEST_F(EventsTest, MoveWithCtrlAndLeftButtonGivesShiftState17) {
  d.window->Move(30, 40, static_cast<TShiftState>(ssCtrl | ssLeft));
  const Fired& move = Last(evOnMouseMove);
  ASSERT_EQ(move.args.size(), 6u);
  EXPECT_EQ(move.args[0].I4(), 17);
  EXPECT_EQ(move.args[1].I4(), 30);
  EXPECT_EQ(move.args[2].I4(), 40);
  EXPECT_EQ(move.args[3].Type(), VarType::R4);
  EXPECT_EQ(move.args[4].Type(), VarType::R4);
  EXPECT_EQ(move.args[5].Type(), VarType::Color);
}

TEST_F(EventsTest, ShiftBitsAndButtons) {
  struct Case {
    TShiftState keys;
    std::int32_t bits;
  };
  // Each key or button maps to its own bit. The combined row adds Shift 8, Alt 32 and Right 2 to
  // get 42.
  const Case shifts[] = {{ssLeft, 1},
                         {ssRight, 2},
                         {ssMiddle, 4},
                         {ssShift, 8},
                         {ssCtrl, 16},
                         {ssAlt, 32},
                         {static_cast<TShiftState>(ssShift | ssAlt | ssRight), 42}};
  for (const Case& c : shifts) {
    d.window->Move(5, 5, c.keys);
    EXPECT_EQ(Last(evOnMouseMove).args[0].I4(), c.bits) << int(c.keys);
  }
  struct Button {
    TMouseButton button;
    std::int32_t code;
  };
  // Button codes reuse the values of the matching shift bits: left 1, right 2, middle 4.
  for (const Button& b : {Button{mbLeft, 1}, Button{mbRight, 2}, Button{mbMiddle, 4}}) {
    d.window->Press(b.button, 7, 8);
    const Fired& down = Last(evOnMouseDown);
    // A mouse-down has seven arguments: the button, a flag at index 1, the pixel x and y at 2 and
    // 3, then the graph coordinates and the colour.
    ASSERT_EQ(down.args.size(), 7u);
    EXPECT_EQ(down.args[0].I4(), b.code);
    EXPECT_EQ(down.args[2].I4(), 7);
    EXPECT_EQ(down.args[3].I4(), 8);
    d.window->Release(b.button, 7, 8);
    EXPECT_EQ(Last(evOnMouseUp).args[0].I4(), b.code);
  }
}

TEST_F(EventsTest, ClicksAndTheDroppedDoubleClickFlag) {
  d.window->Press(mbLeft, 10, 10, ssLeft);
  d.window->Release(mbLeft, 10, 10);
  EXPECT_EQ(Last(evOnClick).args.size(), 0u);
  // Clearing the record here means the Last lookups below find the mouse-down that came with the
  // double-click, not the one from the earlier press.
  fired.clear();
  d.window->DoubleClick(mbLeft, 10, 10, ssLeft);
  EXPECT_EQ(Last(evOnDblClick).args.size(), 0u);
  // The control's mouse-down carries its double-click flag; the interface has no bit for it.
  EXPECT_EQ(Last(evOnMouseDown).args[1].I4(), 1);
}

TEST_F(EventsTest, GraphCoordinatesAreNarrowedToFloat) {
  // What the control reports, straight into the object's hook.
  TpvGraphControl& control = d.draw.Control();
  // The hook is fed doubles directly. 0.1 narrows to 0.1f, and -1e300, being below the float
  // range, becomes negative infinity. The colour passes through unchanged.
  control.OnMouseMove(control, 0, 1, 2, 0.1, -1e300, 0x80000005);
  const Fired& move = Last(evOnMouseMove);
  EXPECT_EQ(move.args[3].R4(), 0.1f);
  EXPECT_EQ(move.args[4].R4(), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(move.args[5].Color().Value, static_cast<TColor>(0x80000005u));
  control.OnMouseUp(control, mbRight, ssDouble, 3, 4, 2.5e-3, 7.0, -1);
  const Fired& up = Last(evOnMouseUp);
  // The right button encodes as 2, and ssDouble on an up event gives 0 in the flag argument.
  EXPECT_EQ(up.args[0].I4(), 2);
  EXPECT_EQ(up.args[1].I4(), 0);
  EXPECT_EQ(up.args[4].R4(), 2.5e-3f);
  EXPECT_EQ(up.args[6].Color().Value, -1);
}

TEST_F(EventsTest, OneSinkAtATime) {
  // A second Advise is refused while the recorder is connected. After Unadvise, a move records
  // nothing.
  EXPECT_FALSE(d.draw.Advise([](DispId, std::span<const TVariant>) {}));
  d.draw.Unadvise();
  d.window->Move(1, 1);
  EXPECT_TRUE(fired.empty());
  int count = 0;
  EXPECT_TRUE(d.draw.Advise([&](DispId, std::span<const TVariant>) { ++count; }));
  d.window->Move(1, 1);
  EXPECT_EQ(count, 1);
  // A sink may disconnect itself while it runs.
  d.draw.Unadvise();
  EXPECT_TRUE(d.draw.Advise([&](DispId, std::span<const TVariant>) {
    ++count;
    d.draw.Unadvise();
  }));
  // The self-disconnecting sink runs only for the first move, so count goes from 1 to 2 and not to
  // 3.
  d.window->Move(2, 2);
  d.window->Move(3, 3);
  EXPECT_EQ(count, 2);
}

}  // namespace
}  // namespace pv
