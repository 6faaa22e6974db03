// The control's fields, forwarding, data conversions and drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "control/control_fixture.h"
#include "engine/drawgraph_colours.h"
#include "platform/Cursor.h"

namespace pv::testing {
namespace {

// A control built without a window starts at 400 x 300 with vertical bars, JPEG quality 100,
// random colours off, LZW on and a 0 x 0 kept bitmap, meaning no chart has been drawn yet.
TEST(ControlDefaults, NewControl) {
  TestControl c;
  EXPECT_EQ(c.Width(), 400);
  EXPECT_EQ(c.Height(), 300);
  EXPECT_EQ(c.GraphType(), dgtVBar);
  EXPECT_EQ(c.JpegQuality(), 100);
  EXPECT_FALSE(c.UseRNDColor());
  EXPECT_TRUE(c.UseLZW());
  EXPECT_EQ(c.KeptBitmap().Width(), 0);
  EXPECT_EQ(c.KeptBitmap().Height(), 0);
  // Forwarded settings start at the engine's defaults.
  EXPECT_EQ(c.CenterX(), 175);
  EXPECT_EQ(c.BGColor(), 0xFFFFFF);
  EXPECT_TRUE(c.ShowLegend());
  EXPECT_TRUE(c.TitleFont().Bold());
}

TEST(ControlSettings, JpegQualityIsCappedAt100) {
  TestControl c;
  // Each pair is the value written and the value read back: anything above 100 reads as 100, and
  // values up to 100, zero included, are kept as given.
  const std::pair<int, int> cases[] = {{250, 100}, {101, 100}, {100, 100}, {50, 50}, {0, 0}};
  for (auto [set, read] : cases) {
    c.SetJpegQuality(static_cast<std::uint16_t>(set));
    EXPECT_EQ(c.JpegQuality(), read) << set;
  }
}

TEST(ControlSettings, RenamedRowsReachTheirEngineSettings) {
  TestControl c;
  // The control's names (ShowStackedValue, LineGraphTextX and Y, LineGraphTextFont) reach engine
  // settings with other names (ShowStackedValues, LineGraphTextXOffset and YOffset,
  // LineGraphFont), so the checks read them back through Engine().
  c.SetShowStackedValue(true);
  c.SetLineGraphTextX(-7);
  c.SetLineGraphTextY(12);
  c.LineGraphTextFont().Color = ColorFromRGB(1, 2, 3);
  EXPECT_TRUE(c.Engine().ShowStackedValues());
  EXPECT_EQ(c.Engine().LineGraphTextXOffset(), -7);
  EXPECT_EQ(c.Engine().LineGraphTextYOffset(), 12);
  // The colour set through the control's font is seen on the engine's font, so both names lead to
  // one font object.
  EXPECT_EQ(c.Engine().LineGraphFont()->Color, ColorFromRGB(1, 2, 3));
}

TEST(ControlSettings, RNDColorGoesThroughTheEngineSetter) {
  TestControl c;
  // 17 is accepted; 211 and -1 are out of range and each leaves 17 in place, so the last valid
  // value stays.
  c.SetRNDColor(17);
  c.SetRNDColor(211);  // out of range: ignored
  c.SetRNDColor(-1);
  EXPECT_EQ(c.RNDColor(), 17);
}

TEST(ControlSettings, EngineSizeIsOverwrittenOnlyByDrawGraph) {
  TestControl c;
  // 0x10000 + 123 is 65659; keeping only the low 16 bits leaves 123, which is what the engine
  // reports after DrawGraph.
  c.SetWidth(0x10000 + 123);  // only the low 16 bits reach the engine
  c.SetHeight(77);
  // Setting the control's size has not reached the engine yet, so it still reports its default
  // 400.
  EXPECT_EQ(c.Engine().Width(), 400);
  // With no data DrawGraph throws; the failure is swallowed because the test only needs the size
  // hand-over that happens before the engine refuses.
  try {
    c.DrawGraph();  // no data: the engine refuses, after taking the size
  } catch (const Exception&) {
  }
  EXPECT_EQ(c.Engine().Width(), 123);
  EXPECT_EQ(c.Engine().Height(), 77);
}

// ---------------------------------------------------------------------------------------------
// The descriptor table the automation layer works from.

TEST(ControlProperties, EveryNameIsUniqueAndFindable) {
  // A failed insert means a name appears twice; FindControlProperty must also return that very
  // table entry, compared by address.
  std::set<std::string, std::less<>> names;
  for (const ControlProperty& p : ControlProperties()) {
    EXPECT_TRUE(names.insert(std::string(p.Name)).second) << p.Name;
    EXPECT_EQ(FindControlProperty(p.Name), &p);
  }
  // 122 is the number of published descriptors, so adding or removing one means changing this
  // count.
  EXPECT_EQ(names.size(), 122u);
  // Engine names that the control publishes differently are not there.
  for (const char* engine_only : {"ShowStackedValues", "LineGraphTextXOffset", "LineGraphFont"}) {
    EXPECT_EQ(FindControlProperty(engine_only), nullptr) << engine_only;
  }
  // Lookup ignores letter case: "showgrid" finds the same entry as "ShowGrid".
  EXPECT_EQ(FindControlProperty("showgrid"), FindControlProperty("ShowGrid"));
}

TEST(ControlProperties, GettersAndSettersReachTheControl) {
  TestControl c;
  struct Case {
    const char* name;
    SettingValue value;
  };
  // Each value is of the exact alternative its setting uses (bool, 16-bit, 32-bit, double, float,
  // string or enum), since Get must give back an equal SettingValue.
  const Case cases[] = {
      {"ShowGrid", true},
      {"CenterX", std::uint16_t{321}},
      {"BGColor", std::int32_t{0x123456}},
      {"YTop", 12.5},
      {"StartAngle", 45.0f},
      {"Title", std::string("Überschrift")},
      {"LegendAlign", dgtaBottomRight},
      {"GridStyle", TPenStyle::psDash},
      {"ShowStackedValue", true},
      {"LineGraphTextX", std::int32_t{-3}},
      {"Width", std::int32_t{640}},
      {"GraphType", std::int32_t{dgtLine}},
      {"UseLZW", false},
  };
  for (const Case& k : cases) {
    const ControlProperty* p = FindControlProperty(k.name);
    ASSERT_NE(p, nullptr) << k.name;
    // Set and Get take the control as an argument, so one descriptor table serves every control.
    p->Set(c, k.value);
    EXPECT_EQ(p->Get(c), k.value) << k.name;
  }
  // The round trip is also checked through the control's own getters, so a descriptor that only
  // kept the value aside would fail here.
  EXPECT_EQ(c.Title(), "Überschrift");
  EXPECT_EQ(c.Width(), 640);
  EXPECT_EQ(c.GraphType(), dgtLine);

  const ControlProperty* quality = FindControlProperty("JpegQuality");
  // The descriptor goes through the same cap as SetJpegQuality: 250 reads back as 100.
  quality->Set(c, std::uint16_t{250});
  EXPECT_EQ(quality->Get(c), SettingValue(std::uint16_t{100}));
}

TEST(ControlProperties, ReadBackValuesAreReadOnly) {
  // These names report values the engine works out, so their descriptors refuse writes.
  for (const char* name : {"XPixelsPerUnit", "FirstBarPos", "ReadYTop", "ReadBarWidth"}) {
    const ControlProperty* p = FindControlProperty(name);
    ASSERT_NE(p, nullptr) << name;
    EXPECT_TRUE(p->ReadOnly()) << name;
  }
}

TEST(ControlProperties, AWrongValueTypeIsRefused) {
  TestControl c;
  // A string given for a bool setting raises EConvertError, and the setting keeps its false
  // default.
  EXPECT_THROW(FindControlProperty("ShowGrid")->Set(c, std::string("yes")), EConvertError);
  EXPECT_FALSE(c.ShowGrid());
}

TEST(ControlProperties, FontsAreTheEnginesObjects) {
  TestControl c;
  // Seven fonts are published; lookup ignores case ("titlefont") and Get yields the engine's font
  // object, so the changes below land in the engine.
  EXPECT_EQ(ControlFonts().size(), 7u);
  FindControlFont("LineGraphTextFont")->Get(c).SetSize(14);
  FindControlFont("titlefont")->Get(c).Name = "Courier";
  EXPECT_EQ(c.Engine().LineGraphFont()->Size(), 14);
  EXPECT_EQ(c.Engine().TitleFont()->Name, "Courier");
  // The engine's own name LineGraphFont is not published as a control font.
  EXPECT_EQ(FindControlFont("LineGraphFont"), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Data operations and their conversions.

TEST(ControlData, ColoursBecomeColourTexts) {
  TestControl c;
  // A TColor holds blue, green and red from high to low byte, and the engine stores RRGGBB text:
  // 0x00FF8000 becomes "0080FF", and 0x00123456 becomes "563412".
  c.AddData("a", 1, 0x00FF8000);
  c.AddGroupedData("g", "n", 2, 0x00123456);
  c.AddPoint(1, 2, 0x000000FF, "line");
  c.AddCustomLegend("legend", 0x00ABCDEF);
  EXPECT_EQ(c.Engine().Colours().at(0), "0080FF");
  EXPECT_EQ(c.Engine().StackedColours().at(0), "563412");
  EXPECT_EQ(c.Engine().LinePoints().Colour(0), "FF0000");
  EXPECT_EQ(c.Engine().CustomLegendColours().at(0), "EFCDAB");
}

TEST(ControlData, UseRNDColorStoresTheAutomaticColour) {
  TestControl c;
  // With UseRNDColor on, each AddData takes the engine's next automatic colour and drops the given
  // 0x0000FF; ReadColor returns what SetColour gives for that text with -1.
  c.SetUseRNDColor(true);
  c.AddData("a", 1, 0x0000FF);
  c.AddData("b", 2, 0x0000FF);
  // The engine's first automatic colours; the colour given was ignored.
  EXPECT_EQ(c.Engine().Colours().at(0), "990033");
  EXPECT_EQ(c.ReadColor(0), SetColour("990033", -1));
  EXPECT_EQ(c.ReadColor(1), SetColour("6600cc", -1));
  // Points never take automatic colours.
  c.AddPoint(1, 1, 0x0000FF, "line");
  EXPECT_EQ(c.Engine().LinePoints().Colour(0), "FF0000");
}

TEST(ControlData, ReadValueIsTheNearestFloat) {
  TestControl c;
  // ReadValue returns a float, so 0.1 comes back as the nearest float, which is not equal to the
  // double 0.1.
  c.AddData("a", 0.1, 0);
  const float v = c.ReadValue(0);
  EXPECT_EQ(v, 0.1f);
  EXPECT_NE(static_cast<double>(v), 0.1);
}

TEST(ControlData, ReadColorRoundTripsEveryColourWithHighByteZero) {
  TestControl c;
  // Colours whose top byte is zero survive the trip to text and back; 0x010203 checks that each
  // byte keeps its leading zero.
  const TColor colours[] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x123456, 0xA0B0C0,
                            0x00FF8000, 0x010203};
  for (TColor colour : colours) c.AddData("x", 1, colour);
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(std::size(colours)); ++i) {
    EXPECT_EQ(c.ReadColor(i), colours[i]) << std::hex << colours[i];
  }
  // An index past the last item returns 0 instead of throwing.
  EXPECT_EQ(c.ReadColor(99), 0);  // out of range reads black
}

TEST(ControlData, ReadsAndClears) {
  TestControl c;
  c.AddData("Zoë", 3, 0);
  c.AddText("free", 5, 6, 90.0f);
  c.AddLineGraphText("note", 1.5f, 2.5f, 0.0f);
  c.AddExtraLine(1, 2, 3, 4, 2, TPenStyle::psDot, 0x0000FF);
  c.AddXValue(1, "one");
  EXPECT_EQ(c.ReadName(0), "Zoë");
  // DataCount counts only AddData items; free texts, line texts, extra lines and x values are kept
  // in separate engine lists.
  EXPECT_EQ(c.DataCount(), 1);
  EXPECT_EQ(c.Engine().TextItems().at(0), (TTextItem{"free", 5, 6, 90.0f}));
  EXPECT_EQ(c.Engine().LineGraphTextItems().at(0), (TTextItem{"note", 1.5, 2.5, 0.0f}));
  EXPECT_EQ(c.Engine().ExtraLineEntries().size(), 1u);
  // ClearData empties the data items and also the free text list.
  c.ClearData();
  EXPECT_EQ(c.DataCount(), 0);
  EXPECT_TRUE(c.Engine().TextItems().empty());
}

// ---------------------------------------------------------------------------------------------
// Drawing and painting.

TEST(ControlDrawing, AFailedDrawingKeepsThePreviousChart) {
  Window w;
  TestControl& c = *w.control;
  GiveChart(c);
  // The bitmap and its PNG are copied before the failing draw so they can be compared after it.
  const TBitmap before = c.KeptBitmap();
  const std::vector<std::uint8_t> png_before = c.BinOut(itPNG);

  c.ClearData();
  // With no data the vertical bar chart cannot be drawn, and the engine's message reaches the
  // caller unchanged as EInvalidGraphic.
  c.SetGraphType(dgtVBar);
  PV_EXPECT_THROW_MSG(c.DrawGraph(), EInvalidGraphic, "No data items or points defined.");
  EXPECT_EQ(c.KeptBitmap().Width(), before.Width());
  EXPECT_TRUE(std::ranges::equal(c.KeptBitmap().Bits(), before.Bits()));
  // BinOut still encodes the earlier kept bitmap, so a failed DrawGraph leaves exports working.
  EXPECT_EQ(c.BinOut(itPNG), png_before);  // exports still work on that chart
}

TEST(ControlDrawing, ClearImageEmptiesTheKeptChartAndRepaints) {
  Window w;
  TestControl& c = *w.control;
  GiveChart(c);
  // Counting invalidations before and after shows that ClearImage asks the window for exactly one
  // repaint.
  const int invalidations = w.host->Invalidations();
  c.ClearImage();
  EXPECT_EQ(c.KeptBitmap().Width(), 0);
  EXPECT_EQ(w.host->Invalidations(), invalidations + 1);
  // With no kept chart, exporting raises EOutputError.
  EXPECT_THROW(c.BinOut(itBMP), EOutputError);
}

TEST(ControlDrawing, PaintDrawsTheKeptChartAtTheOrigin) {
  Window w;
  TestControl& c = *w.control;
  // The control is 40 x 30 but the kept bitmap only 20 x 15, so the right and bottom parts show
  // whether painting reaches past the bitmap.
  c.SetWidth(40);
  c.SetHeight(30);
  c.KeptBitmap() = TestPicture(20, 15, TPixelFormat::pf8bit);

  TBitmap screen;
  screen.SetSize(40, 30);
  TCanvas canvas(screen);
  // This grey is not among the picture's colours, so any pixel the paint leaves alone can be told
  // apart.
  canvas.Brush.SetColor(ColorFromRGB(9, 9, 9));  // the window's own background
  canvas.FillRect({0, 0, 40, 30});
  // Repaint draws into this canvas instead of a real window.
  w.host->SetPaintTarget(&canvas);
  w.host->Repaint();
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      // Inside the bitmap each screen pixel must match the kept bitmap at the same position, with
      // no offset or scaling; outside it the background stays.
      const TColor want = x < 20 && y < 15 ? c.KeptBitmap().GetPixel(x, y) : ColorFromRGB(9, 9, 9);
      ASSERT_EQ(screen.GetPixel(x, y), want) << x << "," << y;
    }
  }

  // An empty kept bitmap paints nothing.
  c.ClearImage();
  canvas.FillRect({0, 0, 40, 30});
  w.host->Repaint();
  EXPECT_EQ(screen.GetPixel(0, 0), ColorFromRGB(9, 9, 9));
  // After the repaint no invalidation is left pending.
  EXPECT_FALSE(w.host->Invalid());
}

TEST(ControlDrawing, DrawingARealChartWhenTheEngineCanDrawOne) {
  TestControl c;
  // A pie with one item can be drawn, and the kept bitmap takes the control's size of 320 x 200.
  c.SetGraphType(dgtPie);
  c.AddData("a", 1, ColorFromRGB(255, 0, 0));
  c.SetWidth(320);
  c.SetHeight(200);
  c.DrawGraph();
  EXPECT_EQ(c.KeptBitmap().Width(), 320);
  EXPECT_EQ(c.KeptBitmap().Height(), 200);
}

TEST(ControlCursor, AMissingFileChangesNothing) {
  TestControl c;
  // Whatever id 4242 held before, a failed load must leave that table entry as it was.
  const auto before = ScreenCursor(4242);
  c.AddCursor(4242, "/nonexistent/pointer.cur");
  EXPECT_EQ(ScreenCursor(4242), before);
}

}  // namespace
}  // namespace pv::testing
