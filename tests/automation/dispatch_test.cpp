// Late binding and the error rule: what a host sees when a call fails, the lookup codes, and
// the members served by the object and its window rather than the engine.
#include <gtest/gtest.h>

#include <string>

#include "automation/automation_fixture.h"
#include "surface/BitmapHandles.h"

namespace pv {
namespace {

using testing::DrawObject;

// The product names the word size of the build it belongs to.
const std::string kVersionText = std::string("Plotvane 2.0.1.0 (") +
                                 (sizeof(void*) == 8 ? "64 bit" : "32 bit") + ") September 2020";

// The pie gives the object an image, and BinData with argument 3 captures its bytes. Clearing the
// data and switching to vertical bars leaves the next DrawGraph with nothing to plot.
TEST(AutomationErrors, FailingDrawGraphKeepsTheImageAndReportsTheMessage) {
  DrawObject d;
  d.DrawPie();
  const TVariant before = d.Get("BinData", {3});
  d.Call("ClearData");
  d.Put("GraphType", dgtVBar);

  TErrorInfo error;
  // Try hands back the same code that it stores in error.Code, alongside the source, the message
  // and the interface id the host sees.
  EXPECT_EQ(d.Try("DrawGraph", InvokeKind::Method, {}, nullptr, &error),
            static_cast<HResult>(0x8000FFFFu));
  EXPECT_EQ(error.Code, static_cast<HResult>(0x8000FFFFu));
  EXPECT_EQ(error.Source, "Plotvane.Draw");
  EXPECT_EQ(error.Description, "No data items or points defined.");
  EXPECT_EQ(error.InterfaceId, "a8e1f4d2-7b35-4c09-8e6a-52d0c3b7f911");

  // A second BinData read, compared byte for byte with the capture taken before the failure, shows
  // that the failed DrawGraph left the previous image in place.
  const TVariant after = d.Get("BinData", {3});
  // The sizes are asserted first so that std::equal never walks past the end of a shorter buffer.
  ASSERT_EQ(after.Bytes().Size(), before.Bytes().Size());
  EXPECT_TRUE(std::equal(after.Bytes().Bytes().begin(), after.Bytes().Bytes().end(),
                         before.Bytes().Bytes().begin()));
}

// Each case builds a fresh DrawObject, so no DrawGraph has run. Every export fails with the same
// code, and only SaveToFile words its message differently.
TEST(AutomationErrors, ExportsWithoutADrawingFailWithTheControlsMessage) {
  struct Case {
    std::string_view member;
    InvokeKind kind;
    std::vector<TVariant> args;
    std::string_view message;
  };
  const Case cases[] = {
      {"BinData", InvokeKind::PropertyGet, {3}, "No graph to output. Call DrawGraph first."},
      {"PictureData", InvokeKind::PropertyGet, {}, "No graph to output. Call DrawGraph first."},
      {"Picture", InvokeKind::PropertyGet, {}, "No graph to output. Call DrawGraph first."},
      {"BMPHandle", InvokeKind::Method, {}, "No graph to output. Call DrawGraph first."},
      {"SaveToFile", InvokeKind::Method, {"x.png"}, "No graph to save. Call DrawGraph first."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    DrawObject d;
    // The result starts as 5, so the IsEmpty check proves that a failing call clears the out value
    // rather than leaving it alone.
    TVariant result = 5;
    TErrorInfo error;
    EXPECT_EQ(d.Try(c.member, c.kind, c.args, &result, &error), kE_Unexpected);
    EXPECT_EQ(error.Description, c.message);
    EXPECT_TRUE(result.IsEmpty());
  }
}

TEST(AutomationErrors, LookupCodes) {
  DrawObject d;
  DispId id = 12345;
  EXPECT_EQ(d.draw.GetIDOfName("NoSuchMember", id), static_cast<HResult>(0x80020006u));
  // An empty name gets the same unknown-name code as a name that is not in the table.
  EXPECT_EQ(d.draw.GetIDOfName("", id), kDispE_UnknownName);

  struct Case {
    DispId id;
    InvokeKind kind;
    std::vector<TVariant> args;
    HResult code;
  };
  // These rows bypass name lookup and call Invoke by dispid. The trailing notes name the member
  // each id stands for.
  const Case cases[] = {
      {1, InvokeKind::Method, {"a", 1.0}, static_cast<HResult>(0x8002000Eu)},  // AddData, 2 of 3
      {9, InvokeKind::Method, {1}, kDispE_BadParamCount},                      // ClearData
      {89, InvokeKind::PropertyGet, {}, kDispE_BadParamCount},                 // BinData
      {15, InvokeKind::PropertyPut, {}, kDispE_BadParamCount},
      {15, InvokeKind::PropertyGet, {1}, kDispE_BadParamCount},
      {133, InvokeKind::Method, {}, static_cast<HResult>(0x80020003u)},  // no such dispid
      {0, InvokeKind::PropertyGet, {}, kDispE_MemberNotFound},
      {-4, InvokeKind::Method, {}, kDispE_MemberNotFound},
      {105, InvokeKind::PropertyPut, {"x"}, kDispE_MemberNotFound},  // Version is read-only
      {11, InvokeKind::PropertyPut, {1}, kDispE_MemberNotFound},     // a method has no put
      {16, InvokeKind::PropertyPut, {"abc"}, static_cast<HResult>(0x80020005u)},
      {30, InvokeKind::PropertyPut, {"maybe"}, kDispE_TypeMismatch},  // ShowLegend
      {1, InvokeKind::Method, {"a", "many", TOleColor{0}}, kDispE_TypeMismatch},
      {29, InvokeKind::PropertyPut, {3}, kDispE_TypeMismatch},  // LabelFont needs a font object
      {16, InvokeKind::PropertyPut, {1e10}, kDispE_Overflow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TVariant result;
    TErrorInfo error;
    // Every failure path also fills the error record with the same code, the object's source and a
    // non-empty message, whichever check rejected the call.
    EXPECT_EQ(d.draw.Invoke(c.id, c.kind, c.args, result, &error), c.code);
    EXPECT_EQ(error.Code, c.code);
    EXPECT_EQ(error.Source, "Plotvane.Draw");
    EXPECT_FALSE(error.Description.empty());
  }
  // A type mismatch names the argument.
  TVariant result;
  TErrorInfo error;
  const TVariant args[] = {"a", "many", TOleColor{0}};
  // The AddData call from the table is repeated to inspect its error record. ArgumentError 1
  // points at the middle argument, "many", which is the only one that cannot become a number.
  d.draw.Invoke(1, InvokeKind::Method, args, result, &error);
  EXPECT_EQ(error.ArgumentError, 1);
  EXPECT_EQ(error.Description, "Type mismatch.");
  // DataCount staying 0 shows that a call rejected during argument conversion adds no partial item
  // to the control.
  EXPECT_EQ(d.draw.Control().DataCount(), 0);
}

// Script hosts often mix up the two invoke kinds, so the object accepts a method called as a get
// and a get called as a method.
TEST(AutomationErrors, ScriptStyleKindsAreInterchangeableForGetsAndMethods) {
  DrawObject d;
  TVariant result;
  // A method called as a property get, and a property get called as a method.
  EXPECT_EQ(d.Try("DataCount", InvokeKind::PropertyGet, {}, &result), kS_OK);
  EXPECT_EQ(result.I4(), 0);
  EXPECT_EQ(d.Try("Version", InvokeKind::Method, {}, &result), kS_OK);
  EXPECT_EQ(result.String(), kVersionText);
}

// Version is the same text before and after drawing, and it carries the word size computed in
// kVersionText.
TEST(AutomationMembers, VersionIsFixed) {
  DrawObject d;
  const std::string before = d.Get("Version").String();
  EXPECT_EQ(before, kVersionText);
  d.DrawPie();
  EXPECT_EQ(d.Get("Version").String(), before);
}

// These members live on the object and its window rather than the engine, so on a headless host
// they store and return the values put. Enabled also reaches the window object itself.
TEST(AutomationMembers, WindowMembersOnAHeadlessHost) {
  DrawObject d;
  EXPECT_TRUE(d.Get("Enabled").Bool());
  d.Put("Enabled", false);
  EXPECT_FALSE(d.Get("Enabled").Bool());
  EXPECT_FALSE(d.window->Enabled());
  d.Put("Visible", false);
  EXPECT_FALSE(d.Get("Visible").Bool());
  d.Put("DoubleBuffered", true);
  EXPECT_TRUE(d.Get("DoubleBuffered").Bool());
  d.Put("Cursor", -2);
  EXPECT_EQ(d.Get("Cursor").I2(), -2);
  d.Put("HelpKeyword", "charts");
  EXPECT_EQ(d.Get("HelpKeyword").String(), "charts");
  d.Put("HelpType", htKeyword);
  EXPECT_EQ(d.Get("HelpType").I4(), htKeyword);
  EXPECT_FALSE(d.Get("AlignDisabled").Bool());
  EXPECT_EQ(d.Get("VisibleDockClientCount").I4(), 0);
  for (std::string_view query :
       {"IsRightToLeft", "UseRightToLeftReading", "UseRightToLeftScrollBar"}) {
    EXPECT_FALSE(d.Call(query).Bool()) << query;
  }
  EXPECT_EQ(d.Call("DrawTextBiDiModeFlagsReadingOnly").I4(), 0);
  d.Call("InitiateAction");
  d.Call("SetSubComponent", {true});
  d.Call("AboutBox");  // headless: returns at once
  // The width and height set here decide the pixel size of the image drawn next, as the Picture
  // checks below show.
  d.Put("Width", 320);
  d.Put("Height", 200);
  d.DrawPie();
  const auto picture = d.Get("Picture").Object();
  EXPECT_EQ(dynamic_cast<TPictureObject&>(*picture).PixelWidth(), 320);
  EXPECT_EQ(dynamic_cast<TPictureObject&>(*picture).PixelHeight(), 200);
}

// Each Picture object holds one bitmap handle for as long as it lives. The count goes up by one
// inside the block and returns to the baseline once the variant is destroyed.
TEST(AutomationMembers, PictureOwnsItsBitmapHandle) {
  DrawObject d;
  d.DrawPie();
  const std::size_t handles = BitmapHandleCount();
  {
    const TVariant picture = d.Get("Picture");
    ASSERT_EQ(picture.Type(), VarType::Object);
    EXPECT_EQ(picture.Object()->TypeName(), "Picture");
    EXPECT_EQ(BitmapHandleCount(), handles + 1);
    auto& object = dynamic_cast<TPictureObject&>(*picture.Object());
    EXPECT_NE(LookupBitmapHandle(object.Handle()), nullptr);
    EXPECT_EQ(object.PixelWidth(), 400);
    EXPECT_EQ(object.PixelHeight(), 300);
    DispId id = 0;
    ASSERT_EQ(object.GetIDOfName("width", id), kS_OK);
    TVariant width;
    ASSERT_EQ(object.Invoke(id, InvokeKind::PropertyGet, {}, width), kS_OK);
    // Worked through: 400 / 96 = 4.1667 inches, and 4.1667 × 2540 = 10583.3, which truncates to
    // 10583.
    EXPECT_EQ(width.I4(), 10583);  // HIMETRIC: 400 pixels at 96 an inch
    TVariant ignored;
    // The picture's width is read-only, so a put on it fails with member-not-found.
    EXPECT_EQ(object.Invoke(id, InvokeKind::PropertyPut, {{TVariant(1)}}, ignored),
              kDispE_MemberNotFound);
  }
  EXPECT_EQ(BitmapHandleCount(), handles);
  // BMPHandle hands the handle over to the host.
  const TVariant handle = d.Call("BMPHandle");
  ASSERT_EQ(handle.Type(), VarType::I4);
  // The deletion succeeding shows the handle is still live after BMPHandle returns. The test frees
  // it itself, because the object no longer owns it.
  EXPECT_TRUE(DeleteBitmapHandle(static_cast<TBitmapHandle>(handle.I4())));
}

// Each Add call pushes its arguments into the control. Only the two direct puts and RNDColor are
// read back here.
TEST(AutomationMembers, DataAndAnnotationsReachTheControl) {
  DrawObject d;
  d.Call("AddExtraLine", {1, 2, 3, 4, 1, 1, TOleColor{0xFF}});  // gsDot
  d.Call("AddGroupedData", {"2020", "North", 5.0, TOleColor{0x00FF00}});
  d.Call("AddPoint", {1.0, 2.0, TOleColor{0}, "Series"});
  d.Call("AddText", {"hello", 10, 20, 45.0f});
  d.Call("AddLineGraphText", {"note", 0.1, 0.2, 0.0f});
  d.Call("AddCustomLegend", {"legend", TOleColor{0}});
  d.Call("AddXValue", {1.0, "one"});
  d.Call("AddYValue", {2.0, "two"});
  d.Call("ClearAxisLabels");
  d.Call("ClearCustomLegend");
  d.Call("AddCursor", {5, "/nonexistent/cursor.cur"});  // ignored when it cannot be loaded
  d.Put("ShowStackedValue", true);
  EXPECT_TRUE(d.draw.Control().ShowStackedValue());
  d.Put("LineGraphTextX", -5);
  EXPECT_EQ(d.draw.Control().LineGraphTextX(), -5);
  d.Put("RNDColor", 300);  // the engine ignores values outside 0 to 210
  // Reading RNDColor back gives 0 after the out-of-range put.
  EXPECT_EQ(d.Get("RNDColor").I4(), 0);
}

}  // namespace
}  // namespace pv
