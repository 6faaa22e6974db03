// TpvGraphControl: the chart control. It owns one engine (Graph) and the last drawn chart
// (FBitmap), forwards the engine's settings and data calls in host-friendly types, paints the
// chart, reports the mouse in graph units, and exports the chart as BMP, GIF, JPEG, PNG or PCX.
//
//   pv::TpvGraphControl chart;                       // 400 x 300, vertical bars
//   chart.SetTitle("Sales");
//   chart.AddData("North", 120, pv::ColorFromRGB(255, 0, 0));
//   chart.DrawGraph();                               // engine errors pass through unchanged
//   chart.SaveToFile("sales.png");                   // the extension picks the format
//   std::vector<std::uint8_t> gif = chart.BinOut(pv::itGIF);
//   chart.OnMouseMove = [](pv::TpvGraphControl&, pv::TShiftState, int x, int y,
//                          double gx, double gy, pv::TColor colour) { ... };
//
// Settings are reached two ways, both generated from the engine's settings table: typed
// members (ShowGrid(), SetShowGrid(true)), and the descriptor table ControlProperties(), which
// gives each property's name, type, getter and setter for the automation layer.
//
// Sections: exports and errors; mouse events; property descriptors; the control (life cycle,
// drawing, settings, data, export, mouse).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/drawgraph.h"
#include "imaging/ByteSink.h"
#include "surface/BitmapHandles.h"
#include "platform/Exception.h"
#include "platform/WindowHost.h"
#include "surface/Bitmap.h"
#include "surface/Font.h"

namespace pv {

// ---------------------------------------------------------------------------------------------
// Export formats and errors.

enum TImageType : int { itBMP = 0, itGIF = 1, itJPG = 2, itPNG = 3, itPCX = 4 };

// Raised by the exports: "No graph to save. Call DrawGraph first.", "No graph to output. Call
// DrawGraph first.", and a clipboard that cannot be reached.
class EOutputError : public Exception {
 public:
  using Exception::Exception;
};

// The format SaveToFile writes for a file name: the text from the last "." on (when no "\" or
// ":" follows it and it is not the first character), upper-cased (a to z only), then .GIF,
// .JPG or .JPEG, .PNG, .PCX, and BMP for anything else or no extension.
TImageType ImageTypeForFileName(std::string_view fileName);

// ---------------------------------------------------------------------------------------------
// Mouse events.

class TpvGraphControl;

using TGraphMouseEvent =
    std::function<void(TpvGraphControl& Sender, TMouseButton Button, TShiftState Shift, int X,
                       int Y, double GraphX, double GraphY, TColor Colour)>;
using TGraphMouseMoveEvent = std::function<void(TpvGraphControl& Sender, TShiftState Shift, int X,
                                                int Y, double GraphX, double GraphY, TColor Colour)>;

// ---------------------------------------------------------------------------------------------
// Property descriptors: every value property of the control, by name. Values travel as the
// engine's SettingValue; a TColor travels as Integer and GraphType as Integer too. A setter
// raises EConvertError when the value holds another alternative than the property's type.

struct ControlProperty {
  std::string_view Name;
  SettingType Type;
  SettingValue (*Get)(const TpvGraphControl& control);
  void (*Set)(TpvGraphControl& control, const SettingValue& value);  // nullptr: read-only
  bool ReadOnly() const { return Set == nullptr; }
};

struct ControlFont {
  std::string_view Name;
  TFont& (*Get)(TpvGraphControl& control);
};

std::span<const ControlProperty> ControlProperties();
std::span<const ControlFont> ControlFonts();
// By name, ignoring ASCII case.
const ControlProperty* FindControlProperty(std::string_view name);
const ControlFont* FindControlFont(std::string_view name);

// ---------------------------------------------------------------------------------------------
// Which engine rows the control publishes under another name or keeps itself. The generated
// forwarding skips them; the class below writes them out.
//   Width, Height          the control's own size, copied into the engine on DrawGraph
//   ShowStackedValues      published as ShowStackedValue
//   LineGraphTextXOffset   published as LineGraphTextX (and Y likewise)
//   LineGraphFont          published as LineGraphTextFont

#define PV_CTRL_SECOND(a, b, ...) b
#define PV_CTRL_IS_PROBE(...) PV_CTRL_SECOND(__VA_ARGS__, 0, )
#define PV_CTRL_PROBE ~, 1
#define PV_CTRL_CAT(a, b) PV_CTRL_CAT_(a, b)
#define PV_CTRL_CAT_(a, b) a##b
#define PV_CTRL_WHEN_0(...) __VA_ARGS__
#define PV_CTRL_WHEN_1(...)
#define PV_CTRL_SPECIAL_Width PV_CTRL_PROBE
#define PV_CTRL_SPECIAL_Height PV_CTRL_PROBE
#define PV_CTRL_SPECIAL_ShowStackedValues PV_CTRL_PROBE
#define PV_CTRL_SPECIAL_LineGraphTextXOffset PV_CTRL_PROBE
#define PV_CTRL_SPECIAL_LineGraphTextYOffset PV_CTRL_PROBE
#define PV_CTRL_SPECIAL_LineGraphFont PV_CTRL_PROBE
// PV_CTRL_UNLESS_SPECIAL(Row)(text): the text for rows forwarded under their own name, nothing
// for the rows listed above.
#define PV_CTRL_UNLESS_SPECIAL(Property) \
  PV_CTRL_CAT(PV_CTRL_WHEN_, PV_CTRL_IS_PROBE(PV_CTRL_SPECIAL_##Property))

// ---------------------------------------------------------------------------------------------

class TpvGraphControl : public TCustomControl {
 public:
  // Without a host the control runs headless.
  explicit TpvGraphControl(std::unique_ptr<WindowHost> host = nullptr);
  ~TpvGraphControl() override;

  // -------------------------------------------------------------------------------------------
  // Drawing and display.

  // Gives the engine the control's size (low 16 bits) and draws FGraphType into the kept
  // bitmap. The engine's errors pass through and the kept chart stays as it was.
  void DrawGraph();
  // Empties the kept bitmap; the engine, its data and its last drawing are untouched.
  void ClearImage();
  // Loads a cursor file into the application's cursor table under Index; a file that cannot be
  // loaded is ignored.
  void AddCursor(std::int32_t Index, const std::string& Filename);

  // -------------------------------------------------------------------------------------------
  // Settings forwarded to the engine, generated from its settings table.

#define PV_X(Property, Field, Type, Default)                                          \
  PV_CTRL_UNLESS_SPECIAL(Property)(                                                   \
      detail::SettingRet<PV_SETTING_TYPE(Type)> Property() const {                    \
        return Graph->Property();                                                     \
      } void Set##Property(detail::SettingRet<PV_SETTING_TYPE(Type)> value) {         \
        Graph->Set##Property(value);                                                  \
      })
  PV_SETTINGS(PV_X)
#undef PV_X

#define PV_X(Property, Field, Type) \
  PV_SETTING_TYPE(Type) Property() const { return Graph->Property(); }
  PV_READBACKS(PV_X)
#undef PV_X

  // Fonts: the engine's own objects, changed in place; a setter copies the description.
#define PV_X(Property, Field, Bold)                                                      \
  PV_CTRL_UNLESS_SPECIAL(Property)(                                                      \
      TFont& Property() { return *Graph->Property(); } void Set##Property(const TFont& font) { \
        Graph->Set##Property(font);                                                      \
      })
  PV_FONTS(PV_X)
#undef PV_X

  // The rows published under other names.
  bool ShowStackedValue() const { return Graph->ShowStackedValues(); }
  void SetShowStackedValue(bool value) { Graph->SetShowStackedValues(value); }
  std::int32_t LineGraphTextX() const { return Graph->LineGraphTextXOffset(); }
  void SetLineGraphTextX(std::int32_t value) { Graph->SetLineGraphTextXOffset(value); }
  std::int32_t LineGraphTextY() const { return Graph->LineGraphTextYOffset(); }
  void SetLineGraphTextY(std::int32_t value) { Graph->SetLineGraphTextYOffset(value); }
  TFont& LineGraphTextFont() { return *Graph->LineGraphFont(); }
  void SetLineGraphTextFont(const TFont& font) { Graph->SetLineGraphFont(font); }

  // Through the engine's own setter, which ignores values outside 0 to 210.
  std::int32_t RNDColor() const { return Graph->RNDColor(); }
  void SetRNDColor(std::int32_t value) { Graph->SetRNDColor(value); }

  // The control's own settings.
  TGraphType GraphType() const { return FGraphType; }
  void SetGraphType(TGraphType value) { FGraphType = value; }
  std::uint16_t JpegQuality() const { return FJpegQuality; }
  // Values above 100 are stored as 100.
  void SetJpegQuality(std::uint16_t value) { FJpegQuality = value > 100 ? 100 : value; }
  bool UseRNDColor() const { return FUseRNDColor; }
  void SetUseRNDColor(bool value) { FUseRNDColor = value; }
  // Stored and read back only; nothing depends on it.
  bool UseLZW() const { return FUseLZW; }
  void SetUseLZW(bool value) { FUseLZW = value; }

  // -------------------------------------------------------------------------------------------
  // Data and annotations: the engine's operations with colours as TColor values.

  // With UseRNDColor the colour is ignored and the engine picks the next automatic one.
  void AddData(std::string_view Name, double Value, TColor Colour);
  void AddPoint(double X, double Y, TColor Colour, std::string_view LineName);
  void AddGroupedData(std::string_view Group, std::string_view Name, double Value, TColor Colour);
  void AddCustomLegend(std::string_view Value, TColor Colour);
  void AddText(std::string_view Value, std::int32_t X, std::int32_t Y, float Angle);
  void AddLineGraphText(std::string_view Value, float X, float Y, float Angle);
  void AddXValue(double Name, std::string_view Value);
  void AddYValue(double Name, std::string_view Value);
  void AddExtraLine(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2,
                    std::int32_t Thickness, TPenStyle Style, TColor Colour);
  std::string ReadName(std::int32_t Index) const;
  // The stored value rounded to the nearest float.
  float ReadValue(std::int32_t Index) const;
  // The stored colour text as a TColor; an unreadable text gives black.
  TColor ReadColor(std::int32_t Index) const;
  void ClearData();
  std::int32_t DataCount() const;
  void ClearAxisLabels();
  void ClearCustomLegend();

  // -------------------------------------------------------------------------------------------
  // Export of the kept chart. Encoders are made afresh for every call and read Transparent,
  // TransColor and JpegQuality at that moment.

  // Writes a temporary file beside FileName and renames it into place, so a failed write leaves
  // any old file untouched. File errors name the path and the system's reason.
  void SaveToFile(const std::string& FileName) const;
  // The chart encoded as ImageType; empty for a type outside itBMP..itPCX.
  std::vector<std::uint8_t> BinOut(TImageType ImageType) const;
  // The BMP encoding without its 14-byte file header (a packed device-independent bitmap).
  std::vector<std::uint8_t> PictureData() const;
  // Puts the chart on the system clipboard as PNG and BMP.
  void CopyToClipboard() const;
  // A new handle (surface/BitmapHandles.h) to a copy of the chart; the caller deletes it.
  TBitmapHandle BMPHandle() const;

  // -------------------------------------------------------------------------------------------
  // Mouse events, in pixels, graph units and the colour of the engine's last drawing there.

  TGraphMouseEvent OnMouseDown;
  TGraphMouseEvent OnMouseUp;
  TGraphMouseMoveEvent OnMouseMove;

 protected:
  void Paint(TCanvas& canvas) override;
  void WMButtonDown(const TMouseNotification& notification) override;
  void WMButtonUp(const TMouseNotification& notification) override;
  void WMMouseMove(const TMouseNotification& notification) override;
  void WMButtonDblClk(const TMouseNotification& notification) override;

  // For tests that need a kept chart or the engine's working state.
  // Writing to it gives the control a chart of its own first (the kept chart is shared with the
  // engine).
  TBitmap& KeptBitmap();
  TDrawGraph& Engine() { return *Graph; }

 private:
  void RequireGraph(const char* message) const;
  void Encode(TImageType type, ByteSink& sink) const;
  // The pointer position of a notification: its packed coordinates, or for windows too large
  // for them the cursor position.
  void Position(const TMouseNotification& notification, int& x, int& y) const;
  void RaiseMouseDown(const TMouseNotification& notification, TShiftState shift);
  void RaiseMouseUp(const TMouseNotification& notification);

  // The kept chart, or an empty bitmap.
  const TBitmap& Kept() const { return FBitmap ? *FBitmap : kNoChart; }
  static const TBitmap kNoChart;

  std::unique_ptr<TDrawGraph> Graph;
  // The engine's finished working bitmap, shared rather than copied; never written to here.
  std::shared_ptr<TBitmap> FBitmap;
  TGraphType FGraphType = dgtVBar;
  std::uint16_t FJpegQuality = 100;
  bool FUseRNDColor = false;
  bool FUseLZW = true;
};

}  // namespace pv
