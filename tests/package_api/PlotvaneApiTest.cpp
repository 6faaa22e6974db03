// The public Draw API of libplotvane: names, conversions, objects and errors as the automation
// object gives them, with nothing lost on the way through plotvane::Value.
#include <gtest/gtest.h>

#include <plotvane/Plotvane.h>

#include <cstdint>
#include <string>

#include "automation/PlotvaneImpl1.h"

namespace {

// Runs the call and returns the HResult of any plotvane::Error it throws, or 0 if the call returns
// normally; other exception types pass through.
std::int32_t CodeOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const plotvane::Error& e) {
    return e.HResult();
  }
  return 0;
}

// The first AddData passes the value as a double and the second as an int, so both numeric kinds
// reach AddData.
void DrawPie(plotvane::Object& d) {
  d.Put("Width", 200);
  d.Put("Height", 150);
  d.Put("GraphType", plotvane::dgtPie);
  d.Call("AddData", {"North", 120.0, plotvane::Color{0x0000FF}});
  d.Call("AddData", {"South", 80, plotvane::Color{0x00FF00}});
  d.Call("DrawGraph");
}

TEST(PlotvaneApi, NamesIgnoreCaseAndValuesComeBackInTheirKinds) {
  plotvane::Draw d;
  d.Put("originx", -1);
  // The test expects -1 to come back as 65535, which is 2^16 - 1: the stored value is read as an
  // unsigned 16-bit number.
  EXPECT_EQ(d.Get("OriginX").AsInt(), 65535);
  d.Put("GRIDSTYLE", 7);
  EXPECT_EQ(d.Get("GridStyle").AsInt(), plotvane::gsSolid);
  d.Put("YTop", "12.5");  // a text where a number is wanted
  // The text put above is expected back as a double, not as text.
  EXPECT_EQ(std::get<double>(d.Get("YTop").Get()), 12.5);
  d.Put("ShowGrid", true);
  EXPECT_TRUE(std::get<bool>(d.Get("ShowGrid").Get()));
  d.Put("GraphPen", plotvane::Color{0x80000005});
  EXPECT_EQ(std::get<plotvane::Color>(d.Get("GraphPen").Get()), plotvane::Color{0x80000005});
  d.Put("Title", 2.5);
  // A double put into a text property reads back as its shortest decimal text.
  EXPECT_EQ(d.Get("Title").AsString(), "2.5");
  EXPECT_EQ(plotvane::Value(2.5).AsInt(), 2);  // halves round to even
  EXPECT_EQ(plotvane::Value(3.5).AsInt(), 4);
  // ClearData gives no result, which arrives as an empty Value.
  EXPECT_TRUE(d.Call("ClearData").IsEmpty());
  EXPECT_EQ(d.TypeName(), "IPlotvane");
  EXPECT_EQ(d.Get("Version").AsString(), plotvane::Version());
}

TEST(PlotvaneApi, ExportsEqualTheAutomationObjectsBytes) {
  plotvane::Draw d;
  DrawPie(d);
  // The automation object is driven directly through Invoke, with dispatch ids looked up by name,
  // and given the same size, type and data as DrawPie; the exports must then match byte for byte.
  pv::TPlotvane reference;
  pv::TVariant result;
  const auto put = [&](pv::DispId id, pv::TVariant v) {
    ASSERT_EQ(reference.Invoke(id, pv::InvokeKind::PropertyPut, {{v}}, result), pv::kS_OK);
  };
  put(*pv::FindMemberDispId("Width"), 200);
  put(*pv::FindMemberDispId("Height"), 150);
  // The graph type goes in as the plain integer 0 where DrawPie uses plotvane::dgtPie, so the
  // comparison below holds only if both give the same chart.
  put(*pv::FindMemberDispId("GraphType"), 0);
  reference.Control().AddData("North", 120, 0x0000FF);
  reference.Control().AddData("South", 80, 0x00FF00);
  reference.Control().DrawGraph();
  for (const plotvane::TxImageType type :
       {plotvane::vgitBMP, plotvane::vgitGIF, plotvane::vgitJPG, plotvane::vgitPNG,
        plotvane::vgitPCX}) {
    const plotvane::Bytes bytes = d.Get("BinData", {type}).AsBytes();
    // The image type travels as one Int32 argument, passed as a span of one.
    const pv::TVariant arg = static_cast<std::int32_t>(type);
    ASSERT_EQ(reference.Invoke(*pv::FindMemberDispId("BinData"), pv::InvokeKind::PropertyGet,
                               {&arg, 1}, result),
              pv::kS_OK);
    // The result is a byte-array variant; its bytes are copied into plotvane::Bytes so the two
    // vectors compare directly.
    const auto expected = result.Bytes().Bytes();
    EXPECT_EQ(bytes, plotvane::Bytes(expected.begin(), expected.end())) << type;
  }
}

TEST(PlotvaneApi, FontsAreLiveObjects) {
  plotvane::Draw d;
  // The pointer stays bound to the drawing's live font: changes through it show in later GetObject
  // calls.
  const std::shared_ptr<plotvane::Object> font = d.GetObject("TitleFont");
  EXPECT_EQ(font->TypeName(), "Font");
  // Member names on sub-objects ignore case too.
  font->Put("size", 14);
  font->Put("Bold", true);
  EXPECT_EQ(d.GetObject("titlefont")->Get("Size").AsDouble(), 14.0);
  EXPECT_TRUE(d.GetObject("TitleFont")->Get("Bold").AsBool());
  // A font property takes another font.
  d.GetObject("LabelFont")->Put("Size", 21);
  d.Put("TitleFont", d.Get("LabelFont"));
  // Putting LabelFont into TitleFont changes the title font object that `font` already holds, so
  // it now reads 21.
  EXPECT_EQ(font->Get("Size").AsDouble(), 21.0);
}

TEST(PlotvaneApi, FailuresCarryTheMessageAndTheCode) {
  plotvane::Draw d;
  try {
    d.Call("DrawGraph");
    FAIL() << "DrawGraph without data succeeded";
  } catch (const plotvane::Error& e) {
    EXPECT_STREQ(e.what(), "No data items or points defined.");
    // Cast to unsigned so that the hex constant compares with the signed HResult.
    EXPECT_EQ(static_cast<std::uint32_t>(e.HResult()), 0x8000FFFFu);
  }
  struct Case {
    std::function<void()> call;
    std::uint32_t code;
  };
  // Each case is one failing call paired with the HResult its Error must carry.
  const Case cases[] = {
      {[&] { d.Get("NoSuchMember"); }, 0x80020006u},
      {[&] { d.Call("AddData", {"North"}); }, 0x8002000Eu},
      {[&] { d.Put("OriginX", "many"); }, 0x80020005u},
      {[&] { d.Put("OriginX", 1e12); }, 0x8002000Au},
      {[&] { d.Put("Version", "x"); }, 0x80020003u},  // read-only
      {[&] { d.GetObject("Title"); }, 0x80020005u},
      {[&] { d.Get("Title").AsBytes(); }, 0x80020005u},
      {[&] { plotvane::Value("abc").AsInt(); }, 0x80020005u},
      {[&] { d.GetObject("TitleFont")->Put("Size", -1); }, 0x8000FFFFu},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The index is printed because the cases have no names.
    EXPECT_EQ(static_cast<std::uint32_t>(CodeOf(cases[i].call)), cases[i].code) << "case " << i;
  }
  // The object stays usable after failures.
  DrawPie(d);
  // DataCount of 2 shows that the failed AddData with only a name added no item.
  EXPECT_EQ(d.Call("DataCount").AsInt(), 2);
}

}  // namespace
