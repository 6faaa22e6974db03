// TDrawGraph: the chart engine. One object holds every display setting, the data lists, seven
// fonts and a working bitmap, and draws one chart on request.
//
//   pv::TDrawGraph g;
//   g.SetTitle("Sales");
//   g.AddData("North", 120, "FF0000");
//   g.AddData("South", 80, "R");              // "R": the next automatic colour
//   pv::TBitmap out;
//   g.GetGraph(out, pv::dgtVBar);             // raises EInvalidGraphic without data
//
// Sections of this header: settings (generated from drawgraph_settings.h, plus RNDColor, the
// read-back values and the fonts); descriptor tables for generic access; the data API; value
// formatting; the render pipeline; the working state the drawing passes share; the passes.
//
// For renderer authors: each pass is a member function defined in its own source file (pie.cpp,
// legend.cpp, ...). Fields are named as the settings table names them (FLegendX, FShowGrid), the
// lists by content (NameList, Points). Draw on Canvas(); start each chart pass with
// PrepareBitmap(type) and then SetUpBitmap().
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/drawgraph_colours.h"
#include "engine/drawgraph_lists.h"
#include "engine/drawgraph_settings.h"
#include "engine/drawgraph_types.h"
#include "surface/Bitmap.h"
#include "surface/Canvas.h"
#include "surface/Font.h"
#include "surface/Types.h"

namespace pv {

// ---------------------------------------------------------------------------------------------
// Descriptor tables, generated from the settings rows. Later layers extend them (forwarding,
// dispatch) by expanding the same rows.

namespace detail {
// Getters hand out strings by reference and everything else by value.
template <typename T>
using SettingRet = std::conditional_t<std::is_scalar_v<T>, T, const T&>;
}  // namespace detail

enum class SettingId : std::size_t {
#define PV_X(Property, Field, Type, Default) Property,
  PV_SETTINGS(PV_X)
#undef PV_X
      Count
};

enum class ReadbackId : std::size_t {
#define PV_X(Property, Field, Type) Property,
  PV_READBACKS(PV_X)
#undef PV_X
      Count
};

enum class FontId : std::size_t {
#define PV_X(Property, Field, Bold) Property,
  PV_FONTS(PV_X)
#undef PV_X
      Count
};

inline constexpr SettingInfo kSettingInfo[] = {
#define PV_X(Property, Field, Type, Default) {#Property, SettingType::st##Type},
    PV_SETTINGS(PV_X)
#undef PV_X
};
inline constexpr SettingInfo kReadbackInfo[] = {
#define PV_X(Property, Field, Type) {#Property, SettingType::st##Type},
    PV_READBACKS(PV_X)
#undef PV_X
};
inline constexpr std::string_view kFontNames[] = {
#define PV_X(Property, Field, Bold) #Property,
    PV_FONTS(PV_X)
#undef PV_X
};

// The counts are part of the interface: a row lost or added by accident shows here first.
static_assert(std::size(kSettingInfo) == 107, "107 plain settings (RNDColor is separate)");
static_assert(std::size(kSettingInfo) == static_cast<std::size_t>(SettingId::Count));
static_assert(std::size(kReadbackInfo) == 10);
static_assert(std::size(kReadbackInfo) == static_cast<std::size_t>(ReadbackId::Count));
static_assert(std::size(kFontNames) == 7);
static_assert(std::size(kFontNames) == static_cast<std::size_t>(FontId::Count));

// The index of a setting, read-back value or font by name, ignoring ASCII case.
std::optional<std::size_t> FindSetting(std::string_view name);
std::optional<std::size_t> FindReadback(std::string_view name);
std::optional<std::size_t> FindFont(std::string_view name);

// The passes of the render pipeline, in the order they are declared below.
enum class TDrawPass {
  Pie,
  DataLegend,
  Title,
  AxisText,
  TextItems,
  ExtraLines,
  VBars,
  HBars,
  TrendLine,
  LinesWithBars,
  LineGraph,
  LineLegend,
  LineGraphText,
  VStackedBars,
  HStackedBars,
  StackedLegend,
  Count
};
std::string_view DrawPassName(TDrawPass pass);

// The bar band: n bars of width W with gaps G laid along a category axis of MaxX pixels, with
// the pixels left over split before the first bar and after the last. Vertical and horizontal
// bars and both stacked types share it (TDrawGraph::CalibrateBarBand). Offsets count from the
// category origin along the axis: rightward for vertical bars, upward for horizontal ones.
// Worked out in 64 bits: a large BarWidth times many items passes the int range.
struct TBarBand {
  std::int64_t Count = 0;  // n
  std::int64_t Width = 0;  // W
  std::int64_t Gap = 0;    // G
  std::int64_t Spare = 0;  // MaxX - n*W - (n-1)*G

  std::int64_t Pitch() const { return Width + Gap; }
  // Pixels before the first bar: Round(Spare / 2), halves to even.
  std::int64_t Off() const;
  // Offset of the first pixel of bar i (0-based): Off() + i * (G + W).
  std::int64_t Start(std::int64_t i) const { return Off() + i * Pitch(); }
  // Offset of the centre of bar i, unrounded: Spare/2 + i*G + i*W + W/2. Texts are centred on
  // it: Round(Centre(i) - extent/2) from the origin.
  double Centre(std::int64_t i) const;
  // Offset of the centre pixel of the first bar: Off() + Round(W / 2).
  std::int64_t FirstCentre() const;
};

// Round as the renderers use it: nearest integer, halves to even; NaN gives 0 and values beyond
// the int range stay at its ends, so extreme settings cannot overflow a coordinate.
std::int32_t RoundHalfEven(double v);

// The axis passes draw every graduation of an axis side while there are at most
// max(kFullAxisWalkFloor, 64 x the axis length in pixels) of them, and past that one per pixel
// row (the one the full walk leaves on top).
inline constexpr double kFullAxisWalkFloor = 1'000'000;

class TDrawGraph {
 public:
  TDrawGraph();
  ~TDrawGraph();
  TDrawGraph(const TDrawGraph&) = delete;
  TDrawGraph& operator=(const TDrawGraph&) = delete;

  // -------------------------------------------------------------------------------------------
  // Settings: plain fields, no validation, no side effects.

#define PV_X(Property, Field, Type, Default)                                              \
  detail::SettingRet<PV_SETTING_TYPE(Type)> Property() const { return Field; }           \
  void Set##Property(detail::SettingRet<PV_SETTING_TYPE(Type)> value) { Field = value; }
  PV_SETTINGS(PV_X)
#undef PV_X

  // RNDColor: the index of the next automatic colour; only 0..210 are taken.
  std::int32_t RNDColor() const { return FRNDColour; }
  void SetRNDColor(std::int32_t Value);

  // Read-back values of the last drawing (0 at creation and after ClearData).
#define PV_X(Property, Field, Type) \
  PV_SETTING_TYPE(Type) Property() const { return Field; }
  PV_READBACKS(PV_X)
#undef PV_X

  // Fonts: the engine's own live objects; callers may keep them and change them in place.
  // The setters copy a description into the existing object.
#define PV_X(Property, Field, Bold)                                 \
  const std::shared_ptr<TFont>& Property() const { return Field; } \
  void Set##Property(const TFont& font) { *Field = font; }
  PV_FONTS(PV_X)
#undef PV_X

  // Generic access by descriptor index (kSettingInfo, kReadbackInfo, kFontNames). SetSetting
  // raises EConvertError when the variant holds another type than the setting's.
  SettingValue GetSetting(std::size_t index) const;
  void SetSetting(std::size_t index, const SettingValue& value);
  SettingValue GetReadback(std::size_t index) const;
  const std::shared_ptr<TFont>& FontAt(std::size_t index) const;

  // -------------------------------------------------------------------------------------------
  // Data API. Nothing here raises for bad input: unreadable colours become "000000", numbers
  // that cannot be stored become 0, bad indexes read as "", 0 or "000000".

  void AddData(std::string_view Name, double Value, std::string_view Colour);
  void AddPoint(double X, double Y, std::string_view Color, std::string_view LineName);
  void AddStackedData(std::string_view Group, std::string_view Name, double Value,
                      std::string_view Colour);
  void AddXValue(double Name, std::string_view Value);
  void AddYValue(double Name, std::string_view Value);
  void AddText(std::string_view Value, std::int32_t X, std::int32_t Y, float Angle);
  void AddLineGraphText(std::string_view Value, float X, float Y, float Angle);
  void AddExtraLine(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2,
                    std::int32_t Thickness, TPenStyle PenStyle, TColor Colour);
  void AddCustomLegend(std::string_view Value, std::string_view Colour);

  std::string ReadName(std::int32_t Index) const;
  double ReadValue(std::int32_t Index) const;
  std::string ReadColor(std::int32_t Index) const;
  std::int32_t DataCount() const { return static_cast<std::int32_t>(NameList.size()); }

  void ClearData();
  void ClearAxisLabels();
  void ClearCustomLegend();

  // Entries "name=value", split at the last "=": the part after it (the whole entry when there
  // is none) and the part before it (empty when there is none). Out-of-range indexes give "".
  static std::string EntryValuePart(std::string_view entry);
  static std::string EntryNamePart(std::string_view entry);
  static std::string EntryValuePart(const std::vector<std::string>& list, std::int32_t index);
  static std::string EntryNamePart(const std::vector<std::string>& list, std::int32_t index);

  // Read-only views of the lists for the control, the automation and tests.
  const std::vector<std::string>& Names() const { return NameList; }
  const std::vector<double>& Values() const { return ValueList; }
  const std::vector<std::string>& Colours() const { return ColourList; }
  const TPointList& LinePoints() const { return Points; }
  const std::vector<std::string>& StackedGroups() const { return StackedGroupList; }
  const std::vector<std::string>& StackedNames() const { return StackedNameList; }
  const std::vector<double>& StackedValues() const { return StackedValueList; }
  const std::vector<std::string>& StackedColours() const { return StackedColourList; }
  const TAxisLabelList& XAxisLabels() const { return XAxisValues; }
  const TAxisLabelList& YAxisLabels() const { return YAxisValues; }
  const std::vector<TTextItem>& TextItems() const { return TextList; }
  std::int32_t TextListCount() const { return static_cast<std::int32_t>(TextList.size()); }
  const std::vector<TTextItem>& LineGraphTextItems() const { return LineGraphTextList; }
  std::int32_t LineGraphTextListCount() const {
    return static_cast<std::int32_t>(LineGraphTextList.size());
  }
  const std::vector<std::string>& ExtraLineEntries() const { return ExtraLines; }
  const std::vector<std::string>& CustomLegendNames() const { return CustomLegendNameList; }
  const std::vector<std::string>& CustomLegendColours() const { return CustomLegendColourList; }

  // -------------------------------------------------------------------------------------------
  // Value formatting.

  std::string ValueFormatPattern() const;
  std::string XValueFormatPattern() const;
  std::string YValueFormatPattern() const;
  std::string ApplyAffixes(std::string_view text) const;
  std::string ApplyXAffixes(std::string_view text) const;
  std::string ApplyYAffixes(std::string_view text) const;
  // ApplyAffixes of the value in ValueFormatPattern (and the X and Y pairs).
  std::string ValueText(double value) const;
  std::string XValueText(double value) const;
  std::string YValueText(double value) const;
  // |value| * hundred_over_total in ValueFormatPattern, then "%"; no prefix or suffix.
  // Passes work out 100 / Total once and pass it here, as the percentages are defined that way.
  std::string PercentText(double value, double hundred_over_total) const;
  // Unrotated extent of a text in the font currently on the working canvas.
  std::int32_t MeasureTextWidth(std::string_view text);
  std::int32_t MeasureTextHeight(std::string_view text);

  // -------------------------------------------------------------------------------------------
  // Render pipeline.

  // Draws a chart of the type and copies it into `out`. Raises EInvalidGraphic ("No data items
  // or points defined.") before drawing anything when the type has no data; any failure leaves
  // `out` and the working bitmap as they were.
  void GetGraph(TBitmap& out, TGraphType GraphType);
  // The same without the copy: the finished chart is the working bitmap itself, shared with
  // the caller, who must not change it (the engine reads its pixels for PixelColour).
  std::shared_ptr<TBitmap> DrawGraph(TGraphType GraphType);

  // Graph coordinates of a pixel column or row, by the scale of the last drawing that set it.
  double GraphX(std::int32_t PixelX) const;
  double GraphY(std::int32_t PixelY) const;
  // A pixel of the working bitmap (-1 outside it).
  TColor PixelColour(std::int32_t X, std::int32_t Y) const;

  // Every canvas the engine creates from now on logs its drawing calls here (nullptr: none).
  void SetCanvasLog(CanvasLog* log);
  // Moves this engine's kFullAxisWalkFloor, so that tests can compare the full and the thinned
  // walks on small axes (infinity: always the full walk).
  void SetFullAxisWalkFloor(double floor) { FullAxisWalkFloor = floor; }

  // -------------------------------------------------------------------------------------------
  // Working state shared by the passes. Public so that tests can pin a scale or look at the
  // last drawing.

  // Replaces the working bitmap with a new one whose depth and palette fit every colour the
  // drawing of this type can use; collects those colours in ColoursUsed.
  void PrepareBitmap(TGraphType GraphType);
  // Sizes the working bitmap to Width x Height and fills it with BGColor.
  void SetUpBitmap();
  // The plot area of a chart, filled in PlotAreaColor before the axes are drawn, and outlined
  // in the graph pen after them where ShowPlotBorder asks. `area` is as Rectangle takes it.
  void FillPlotArea(const TRect& area);
  void OutlinePlotArea(const TRect& area);

  TBitmap& Bitmap() { return *FBitmap; }
  const TBitmap& Bitmap() const { return *FBitmap; }
  TCanvas& Canvas() { return *FCanvas; }
  const std::vector<std::string>& ColoursUsedList() const { return ColoursUsed; }

  // Bar band calibration for n bars (n > 0) along MaxX, shared by the bar and stacked passes:
  // a BarWidth or BarGap of 0 is worked out from the other (rounding down), both 0 split the
  // axis evenly, and `widen` (vertical bars) then adds a pixel of width where it still fits.
  // W and G are written into BarWidth and BarGap for the rest of the drawing; the caller saves
  // and puts back the set values (TSavedBarSettings).
  TBarBand CalibrateBarBand(std::int64_t n, bool widen);
  // The read-back values of a bar or stacked drawing: the pitch W + G and the value pixels per
  // unit (X/YPixelsPerUnit by orientation), the centres of the first and last bar (columns
  // right of OriginX for vertical bars, rows up from OriginY for horizontal ones), the scale in
  // YTop/YGrad and the band's W and G.
  void SetBarReadbacks(const TBarBand& band, double value_pixels_per_unit, bool vertical);
  // The plot area of the bar and stacked passes, as Rectangle takes it: vertical bars stand on
  // the x axis (MaxX by MaxY, YAxisNegative of it below the origin), horizontal ones run right
  // from the y axis (MaxY by MaxX, turned).
  TRect BarPlotArea(bool vertical) const;

  // BarWidth, BarGap, YGrad and YTop as the caller set them: a bar or stacked pass puts them
  // back at its end, so the automatic values of one drawing never reach the next. (A drawing
  // that fails half-way has every setting put back by GetGraph.)
  class TSavedBarSettings {
   public:
    explicit TSavedBarSettings(const TDrawGraph& g)
        : width_(g.FBarWidth), gap_(g.FBarGap), grad_(g.FYGrad), top_(g.FYTop) {}
    void Restore(TDrawGraph& g) const {
      g.FBarWidth = width_;
      g.FBarGap = gap_;
      g.FYGrad = grad_;
      g.FYTop = top_;
    }

   private:
    std::int32_t width_, gap_;
    double grad_, top_;
  };

  double XLinePXValue() const { return XLinePX; }
  double YLinePXValue() const { return YLinePX; }
  void SetXLinePX(double value) { XLinePX = value; }
  void SetYLinePX(double value) { YLinePX = value; }
  double TotalValue() const { return Total; }
  std::int32_t TextLeftValue() const { return TextLeft; }
  std::int32_t TextBottomValue() const { return TextBottom; }

  // -------------------------------------------------------------------------------------------
  // Drawing passes, one source file each (see pending_passes.cpp for those not built yet).

  void DrawPie();                                // pie.cpp
  void DrawDataLegend(TGraphType GraphType);     // legend.cpp
  // A legend entry: the text and its colour text.
  struct TLegendEntry {
    std::string Name;
    std::string Colour;
  };
  // Measures, aligns and draws a legend box holding these entries in the legend settings; the
  // data legend and the line legend differ only in how they pick their entries.
  void DrawLegendEntries(const std::vector<TLegendEntry>& entries);  // legend.cpp
  // The legend box itself, for entries whose texts measure `widths` (the canvas holding the
  // legend font and background): a row is the square or the text height, whichever is larger,
  // plus the padding; a vertical box is `widest` wide besides one square and three paddings, a
  // horizontal one holds every entry in one row. Drawn at the legend's anchor in the legend
  // background, outlined in `ink` where ShowLegendBox asks. The stacked legend uses it too.
  struct TLegendBox {
    std::int64_t Row = 0;     // the pitch of the entries
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    std::int64_t ShiftX = 0;  // the anchor's shift left and up, from LegendAlign
    std::int64_t ShiftY = 0;
  };
  TLegendBox DrawLegendBox(const std::vector<std::int64_t>& widths, std::int64_t widest,
                           TColor ink);  // legend.cpp
  void DrawTitle();                              // annotations.cpp
  void DrawAxisText(TGraphType GraphType);       // annotations.cpp
  void DrawTextItems();                          // annotations.cpp
  void DrawExtraLines();                         // annotations.cpp
  void DrawLineGraphText();                      // annotations.cpp
  void DrawVBars();                              // bars.cpp
  void DrawHBars();                              // bars.cpp
  void DrawTrendLine(TGraphType GraphType);      // overlays.cpp
  void DrawLinesWithBars(TGraphType GraphType);  // overlays.cpp
  void DrawLineGraph();                          // lines.cpp
  void DrawLineLegend();                         // lines.cpp
  // One marker of a line point at pixel (x, y) with half-size s, outlined in `colour` with the
  // current pen width; the pen colour is put back and the brush left solid. Styles outside
  // dgpsNone..dgpsTriangleD draw nothing. Lines over bars use it too.
  void DrawPointMarker(std::int32_t x, std::int32_t y, TPointStyle style, std::int32_t s,
                       TColor colour);           // lines.cpp
  void DrawVStackedBars();                       // stacked.cpp
  void DrawHStackedBars();                       // stacked.cpp
  void DrawStackedLegend();                      // stacked_legend.cpp

  // -------------------------------------------------------------------------------------------
  // Value axes, grid and the line x axis (axes.cpp). The chart passes call them after drawing
  // the background and plot area; they settle the scale (calibrating YTop/YGrad or XTop/XGrad
  // when either is 0), draw the axis line, graduation marks, numbers and grid, and leave the
  // scale in the fields for the rest of the drawing. Callers save and restore YTop, YGrad (and
  // XTop, XGrad) around them.

  // The vertical value axis of dgtVBar, dgtLine and dgtVStackedBar; runs DrawGrid first when
  // ShowGrid. Writes YLinePX and TextLeft; leaves LabelFont, the GraphPen pen (width 1, solid)
  // and the label brush on the canvas.
  void DrawVValueAxis(TGraphType GraphType);
  // The horizontal value axis of dgtHBar and dgtHStackedBar, with its own grid lines. Writes
  // Total (dgtHBar) and TextBottom (the depth of the label band under the axis).
  void DrawHValueAxis(TGraphType GraphType);
  // The x axis of line graphs, after DrawVValueAxis. Writes XLinePX and TextBottom (a row).
  void DrawLineXAxis();
  // Grid lines of the value axis, and for dgtLine of the x axis too.
  void DrawGrid(TGraphType GraphType);

  // Fills Top and Grad when they are 0, from the data extreme e and the positive axis length L
  // in pixels (taken as 16 bits, as the axis lengths are Words).
  void CalibrateScale(double& Grad, double& Top, double& Offset, std::int64_t e,
                      std::uint16_t L) const;
  // Data extremes the calibration starts from; every value counts rounded up (ceil).
  std::int64_t BarValueExtreme() const;  // uses Total when ShowPercent
  std::int64_t PointXExtreme() const;
  std::int64_t PointYExtreme() const;
  std::int32_t StackedValueExtreme() const;

  // The replacement label of an axis number text (thousands separators allowed), or "" when
  // none is defined. Raises EConvertError when the text is not a number.
  std::string YAxisLabelText(std::string_view text) const;
  std::string XAxisLabelText(std::string_view text) const;
  // The text of a date-time value (days since 1899-12-30) on a date axis, by DateTimeFormat,
  // DateFormatString/TimeFormatString or the locale's patterns; never empty (" " at least).
  std::string DateAxisText(double value);
  const std::string& DefaultShortDateValue() const { return DefaultShortDate; }
  const std::string& DefaultLongTimeValue() const { return DefaultLongTime; }

  // Mapping values to pixels, by the scale the axis passes left in force.
  // Line graphs (and lines over bars): OriginX + Round(XLinePX * (x - XOffset)) and
  // OriginY - Round(YLinePX * (y - YOffset)).
  std::int32_t LinePixelX(double x) const;
  std::int32_t LinePixelY(double y) const;
  // Bar passes: pixels per value unit u from YTop, YOffset, MaxY and YAxisNegative: 0 for an
  // empty span, the negative part over the span when YTop < 0, else the positive part over it.
  double BarPixelsPerUnit() const;
  // Stacked passes: (MaxY - YAxisNegative) / YTop, without YOffset (0 when YTop is 0).
  double StackedPixelsPerUnit() const;

 protected:
  // -------------------------------------------------------------------------------------------
  // Fields. Renderer passes are members and use these directly.

#define PV_X(Property, Field, Type, Default) PV_SETTING_TYPE(Type) Field = Default;
  PV_SETTINGS(PV_X)
#undef PV_X
  std::int32_t FRNDColour = 0;

#define PV_X(Property, Field, Type) PV_SETTING_TYPE(Type) Field = 0;
  PV_READBACKS(PV_X)
#undef PV_X

#define PV_X(Property, Field, Bold) std::shared_ptr<TFont> Field;
  PV_FONTS(PV_X)
#undef PV_X

  // Data. Numbers are kept as the values their 15-digit number texts read back as.
  std::vector<std::string> NameList;
  std::vector<double> ValueList;
  std::vector<std::string> ColourList;  // upper case, or lower case for automatic colours
  // XList, YList, LNameList and LColourList by position: Points.X(i), .Y(i), .Name(i),
  // .Colour(i) (colours upper-cased as given); Points.Groups() gives the series.
  TPointList Points;
  std::vector<std::string> StackedGroupList;
  // Each group's position in StackedGroupList: groups are looked up once per entry.
  std::unordered_map<std::string, std::size_t> StackedGroupIndex;
  std::vector<std::string> StackedNameList;  // Group + "=" + Name
  std::vector<double> StackedValueList;      // absolute values
  std::vector<std::string> StackedColourList;
  TAxisLabelList XAxisValues;
  TAxisLabelList YAxisValues;
  std::vector<TTextItem> TextList;
  std::vector<TTextItem> LineGraphTextList;
  std::vector<std::string> ExtraLines;  // "x1,y1,x2,y2,thick,style,colour"
  std::vector<std::string> CustomLegendNameList;
  std::vector<std::string> CustomLegendColourList;

  // Working state.
  std::shared_ptr<TBitmap> FBitmap;
  std::unique_ptr<TCanvas> FCanvas;  // draws on *FBitmap; replaced with it
  // The chart before the last one, kept for its pixel storage: a drawing of the same size
  // takes it over once nobody else holds it, instead of allocating and faulting in new pages.
  std::shared_ptr<TBitmap> FSpareBitmap;
  std::vector<std::string> ColoursUsed;  // sorted, distinct
  double XLinePX = 1.0;
  double YLinePX = 1.0;
  double Total = 0;
  std::int32_t TextLeft = 0;
  std::int32_t TextBottom = 0;
  std::string DefaultShortDate;
  std::string DefaultLongTime;
  double FullAxisWalkFloor = kFullAxisWalkFloor;

 private:
  // A fresh bitmap and its canvas (default pen, brush and font), with the log attached.
  void NewWorkingBitmap();
  // The passes a drawing of this type runs with the current settings and data, in order.
  std::vector<TDrawPass> PassesFor(TGraphType GraphType) const;
  void RunPass(TDrawPass pass, TGraphType GraphType);

  CanvasLog* canvas_log_ = nullptr;
};

}  // namespace pv
