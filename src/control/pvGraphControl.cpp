// Sections: life cycle and drawing; data; export; mouse; property descriptors.
#include "control/pvGraphControl.h"

#include <array>
#include <iterator>
#include <utility>

#include "engine/drawgraph_colours.h"
#include "imaging/BmpWriter.h"
#include "imaging/GifWriter.h"
#include "imaging/JpegWriter.h"
#include "imaging/PCXImage.h"
#include "imaging/pvPNGImage.h"
#include "platform/Clipboard.h"
#include "platform/Cursor.h"
#include "surface/Canvas.h"

namespace pv {

namespace {
constexpr char kNoGraphToSave[] = "No graph to save. Call DrawGraph first.";
constexpr char kNoGraphToOutput[] = "No graph to output. Call DrawGraph first.";
}  // namespace

// ---------------------------------------------------------------------------------------------
// Life cycle and drawing.

TpvGraphControl::TpvGraphControl(std::unique_ptr<WindowHost> host)
    : TCustomControl(std::move(host)), Graph(std::make_unique<TDrawGraph>()) {
  // A new control starts at 400 by 300 pixels.
  SetHeight(300);
  SetWidth(400);
}

TpvGraphControl::~TpvGraphControl() = default;

void TpvGraphControl::DrawGraph() {
  // The engine takes 16-bit sizes and the mask keeps the low 16 bits. A width of 70000 reaches the
  // engine as 4464.
  Graph->SetHeight(static_cast<std::uint16_t>(Height() & 0xFFFF));
  Graph->SetWidth(static_cast<std::uint16_t>(Width() & 0xFFFF));
  // The engine draws into a fresh bitmap; it is kept only once the drawing is complete, and
  // kept as it is, not copied.
  FBitmap = Graph->DrawGraph(FGraphType);
  Invalidate();
}

void TpvGraphControl::ClearImage() {
  FBitmap.reset();
  Invalidate();
}

const TBitmap TpvGraphControl::kNoChart;

TBitmap& TpvGraphControl::KeptBitmap() {
  // This is copy-on-write. When there is no bitmap, or another holder shares it, the control first
  // makes its own copy of Kept(), so a write never reaches a bitmap someone else still holds.
  if (!FBitmap || FBitmap.use_count() > 1) FBitmap = std::make_shared<TBitmap>(Kept());
  return *FBitmap;
}

void TpvGraphControl::Paint(TCanvas& canvas) {
  // An empty chart paints nothing, so the host's face colour shows through.
  if (!Kept().Empty()) canvas.Draw(0, 0, Kept());
}

void TpvGraphControl::AddCursor(std::int32_t Index, const std::string& Filename) {
  LoadScreenCursor(Index, Filename);
}

// ---------------------------------------------------------------------------------------------
// Data.

void TpvGraphControl::AddData(std::string_view Name, double Value, TColor Colour) {
  // With UseRNDColor on, the colour text "R" is sent and the Colour argument is ignored.
  Graph->AddData(Name, Value, FUseRNDColor ? std::string("R") : GetColour(Colour));
}

void TpvGraphControl::AddPoint(double X, double Y, TColor Colour, std::string_view LineName) {
  // Unlike the other Add methods, points take their colour through ColourText rather than
  // GetColour.
  Graph->AddPoint(X, Y, ColourText(Colour), LineName);
}

void TpvGraphControl::AddGroupedData(std::string_view Group, std::string_view Name, double Value,
                                     TColor Colour) {
  Graph->AddStackedData(Group, Name, Value, GetColour(Colour));
}

void TpvGraphControl::AddCustomLegend(std::string_view Value, TColor Colour) {
  Graph->AddCustomLegend(Value, GetColour(Colour));
}

void TpvGraphControl::AddText(std::string_view Value, std::int32_t X, std::int32_t Y, float Angle) {
  Graph->AddText(Value, X, Y, Angle);
}

void TpvGraphControl::AddLineGraphText(std::string_view Value, float X, float Y, float Angle) {
  Graph->AddLineGraphText(Value, X, Y, Angle);
}

void TpvGraphControl::AddXValue(double Name, std::string_view Value) { Graph->AddXValue(Name, Value); }
void TpvGraphControl::AddYValue(double Name, std::string_view Value) { Graph->AddYValue(Name, Value); }

void TpvGraphControl::AddExtraLine(std::int32_t X1, std::int32_t Y1, std::int32_t X2,
                                   std::int32_t Y2, std::int32_t Thickness, TPenStyle Style,
                                   TColor Colour) {
  Graph->AddExtraLine(X1, Y1, X2, Y2, Thickness, Style, Colour);
}

std::string TpvGraphControl::ReadName(std::int32_t Index) const { return Graph->ReadName(Index); }

float TpvGraphControl::ReadValue(std::int32_t Index) const {
  // The engine's value is narrowed to float.
  return static_cast<float>(Graph->ReadValue(Index));
}

TColor TpvGraphControl::ReadColor(std::int32_t Index) const {
  return SetColour(Graph->ReadColor(Index), 0);
}

void TpvGraphControl::ClearData() { Graph->ClearData(); }
std::int32_t TpvGraphControl::DataCount() const { return Graph->DataCount(); }
void TpvGraphControl::ClearAxisLabels() { Graph->ClearAxisLabels(); }
void TpvGraphControl::ClearCustomLegend() { Graph->ClearCustomLegend(); }

// ---------------------------------------------------------------------------------------------
// Export.

TImageType ImageTypeForFileName(std::string_view fileName) {
  std::string extension;
  // The search takes the last of '.', '\\' and ':', so a dot in a directory name is not taken for
  // an extension. "C:\a.b\chart" has no extension, and ".png" alone (dot at 0) has none either.
  const std::size_t dot = fileName.find_last_of(".\\:");
  if (dot != std::string_view::npos && dot > 0 && fileName[dot] == '.') {
    extension = fileName.substr(dot);
  }
  for (char& c : extension) {
    // Uppercasing is ASCII only, so "chart.Jpeg" gives ".JPEG" and then itJPG.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (extension == ".GIF") return itGIF;
  if (extension == ".JPG" || extension == ".JPEG") return itJPG;
  if (extension == ".PNG") return itPNG;
  if (extension == ".PCX") return itPCX;
  // A missing or unknown extension falls back to BMP.
  return itBMP;
}

void TpvGraphControl::RequireGraph(const char* message) const {
  // A width of 0 means nothing has been drawn yet, or the image was cleared.
  if (Kept().Width() == 0) throw EOutputError(message);
}

void TpvGraphControl::Encode(TImageType type, ByteSink& sink) const {
  switch (type) {
    case itBMP:
      WriteBmp(Kept(), sink);
      break;
    case itGIF: {
      GifOptions options;
      // GIF transparency follows the engine's Transparent and TransColor settings.
      options.transparent = Graph->Transparent();
      options.transColor = Graph->TransColor();
      WriteGif(Kept(), options, sink);
      break;
    }
    case itJPG: {
      JpegOptions options;
      // FJpegQuality goes to the JPEG encoder.
      options.quality = FJpegQuality;
      WriteJpeg(Kept(), options, sink);
      break;
    }
    case itPNG: {
      // The pure writer on the kept bitmap: the encoder object would copy the chart first.
      TAlpha alpha;
      // Without transparency, the PNG writer gets an empty alpha.
      if (Graph->Transparent()) ApplyPngTransparency(alpha, Kept(), Graph->TransColor(), true);
      WritePng(Kept(), alpha, sink);
      break;
    }
    case itPCX:
      // What a TPCXImage given the kept bitmap writes, without the image's copy of it.
      WritePcx(Kept(), sink);
      break;
  }
  // Any other value writes nothing.
}

void TpvGraphControl::SaveToFile(const std::string& FileName) const {
  const TImageType type = ImageTypeForFileName(FileName);
  // The type is chosen from the name first, but RequireGraph throws before pv::SaveToFile is
  // reached, so nothing is written when there is no chart.
  RequireGraph(kNoGraphToSave);
  pv::SaveToFile(FileName, [&](ByteSink& sink) { Encode(type, sink); });
}

// The byte array of a format whose length can be known first is sized once: BMP's from the
// bitmap's size, PCX's from a run of the encoder that only counts (cheap next to holding the
// output twice). The others grow as they are written.
std::vector<std::uint8_t> TpvGraphControl::BinOut(TImageType ImageType) const {
  RequireGraph(kNoGraphToOutput);
  MemorySink memory;
  // Only BMP and PCX reserve ahead; GIF, JPEG and PNG grow the sink as they write.
  if (ImageType == itBMP) memory.Reserve(BmpFileSize(Kept()));
  if (ImageType == itPCX) memory.Reserve(PcxFileSize(Kept()));
  Encode(ImageType, memory);
  return memory.TakeBytes();
}

// The BMP encoding from offset 14 on is the packed DIB, which is written as such.
std::vector<std::uint8_t> TpvGraphControl::PictureData() const {
  RequireGraph(kNoGraphToOutput);
  MemorySink memory;
  // The reservation comes from PictureDataSize, so the packed DIB is written into one allocation.
  memory.Reserve(PictureDataSize(Kept()));
  WritePictureData(Kept(), memory);
  return memory.TakeBytes();
}

void TpvGraphControl::CopyToClipboard() const {
  RequireGraph(kNoGraphToOutput);
  TClipboardImage image;
  MemorySink png, bmp;
  // The clipboard gets both a PNG and a BMP encoding of the same kept bitmap.
  Encode(itPNG, png);
  bmp.Reserve(BmpFileSize(Kept()));
  Encode(itBMP, bmp);
  image.Png = png.TakeBytes();
  image.Bmp = bmp.TakeBytes();
  try {
    CopyImageToClipboard(image);
  } catch (const EClipboardError& error) {
    // Clipboard failures come back as EOutputError, the same type every other output path throws.
    throw EOutputError(error.what());
  }
}

TBitmapHandle TpvGraphControl::BMPHandle() const {
  RequireGraph(kNoGraphToOutput);
  return NewBitmapHandle(Kept());
}

// ---------------------------------------------------------------------------------------------
// Mouse.

void TpvGraphControl::Position(const TMouseNotification& notification, int& x, int& y) const {
  // Packed coordinates cannot reach past 32767; a window that large asks for the cursor.
  if (Width() > 32768 || Height() > 32768) {
    // For larger windows the coordinates come from the host's CursorPos, not from the
    // notification.
    Host().CursorPos(x, y);
  } else {
    x = notification.X;
    y = notification.Y;
  }
}

void TpvGraphControl::RaiseMouseDown(const TMouseNotification& notification, TShiftState shift) {
  // With no handler attached, the position and the engine lookups are skipped.
  if (!OnMouseDown) return;
  int x = 0, y = 0;
  Position(notification, x, y);
  // shift is a parameter rather than notification.Keys, so a double click can add ssDouble. The
  // pixel colour passes through unchanged, -1 included.
  OnMouseDown(*this, notification.Button, shift, x, y, Graph->GraphX(x), Graph->GraphY(y),
              Graph->PixelColour(x, y));
}

void TpvGraphControl::RaiseMouseUp(const TMouseNotification& notification) {
  if (!OnMouseUp) return;
  int x = 0, y = 0;
  Position(notification, x, y);
  const TColor colour = Graph->PixelColour(x, y);
  // A release reports "no pixel there" as black.
  OnMouseUp(*this, notification.Button, notification.Keys, x, y, Graph->GraphX(x),
            Graph->GraphY(y), colour == -1 ? 0 : colour);
}

void TpvGraphControl::WMButtonDown(const TMouseNotification& notification) {
  // The base processing runs first, and then the event is raised.
  TCustomControl::WMButtonDown(notification);
  RaiseMouseDown(notification, notification.Keys);
}

void TpvGraphControl::WMButtonUp(const TMouseNotification& notification) {
  // Right and middle releases skip the standard processing, so no context menu follows.
  if (notification.Button == mbLeft) TCustomControl::WMButtonUp(notification);
  RaiseMouseUp(notification);
}

void TpvGraphControl::WMMouseMove(const TMouseNotification& notification) {
  if (!OnMouseMove) return;
  int x = 0, y = 0;
  Position(notification, x, y);
  OnMouseMove(*this, notification.Keys, x, y, Graph->GraphX(x), Graph->GraphY(y),
              Graph->PixelColour(x, y));
}

void TpvGraphControl::WMButtonDblClk(const TMouseNotification& notification) {
  TCustomControl::WMButtonDblClk(notification);
  // A double click is raised through OnMouseDown with ssDouble added to the keys.
  RaiseMouseDown(notification, static_cast<TShiftState>(notification.Keys | ssDouble));
}

// ---------------------------------------------------------------------------------------------
// Property descriptors.

namespace {

template <typename T>
SettingValue Value(T v) {
  // in_place_type stores exactly alternative T, even where v would convert to another alternative.
  return SettingValue(std::in_place_type<T>, std::move(v));
}

template <typename T>
T Take(const SettingValue& value, std::string_view name) {
  // The value must already hold exactly T. A bool row handed an int32 throws EConvertError
  // "Invalid value type for property UseLZW."
  if (const T* v = std::get_if<T>(&value)) return *v;
  throw EConvertError("Invalid value type for property " + std::string(name) + ".");
}

using C = TpvGraphControl;

// One descriptor from a typed getter and setter pair; T is the type the value travels as.
#define PV_CTRL_PROPERTY(Name, Tag, T, GetExpr, SetStmt)                                      \
  ControlProperty {                                                                           \
    #Name, SettingType::Tag, [](const C& c) { return Value<T>(GetExpr); },                    \
        [](C& c, const SettingValue& v) { SetStmt(Take<T>(v, #Name)); }                       \
  }
#define PV_CTRL_READONLY(Name, Tag, T, GetExpr) \
  ControlProperty { #Name, SettingType::Tag, [](const C& c) { return Value<T>(GetExpr); }, nullptr }

// This adds 1 for each setting whose row PV_CTRL_UNLESS_SPECIAL keeps. The same filter builds the
// forwarded rows of kProperties, so the count and the rows stay in step.
constexpr std::size_t kForwardedSettings = 0
#define PV_X(Property, Field, Type, Default) PV_CTRL_UNLESS_SPECIAL(Property)(+1)
    PV_SETTINGS(PV_X)
#undef PV_X
    ;

// The rows come in order: forwarded engine settings, then read-back values (getter only, setter
// nullptr), then the ten renamed and own rows.
const ControlProperty kProperties[] = {
// The engine's settings under their own names.
#define PV_X(Property, Field, Type, Default)                                                 \
  PV_CTRL_UNLESS_SPECIAL(Property)(PV_CTRL_PROPERTY(Property, st##Type, PV_SETTING_TYPE(Type), \
                                                    c.Property(), c.Set##Property), )
    PV_SETTINGS(PV_X)
#undef PV_X
    // Read-back values of the last drawing.
#define PV_X(Property, Field, Type) \
  PV_CTRL_READONLY(Property, st##Type, PV_SETTING_TYPE(Type), c.Property()),
    PV_READBACKS(PV_X)
#undef PV_X
    // Rows published under other names, and the control's own.
    PV_CTRL_PROPERTY(ShowStackedValue, stBoolean, bool, c.ShowStackedValue(), c.SetShowStackedValue),
    PV_CTRL_PROPERTY(LineGraphTextX, stInteger, std::int32_t, c.LineGraphTextX(), c.SetLineGraphTextX),
    PV_CTRL_PROPERTY(LineGraphTextY, stInteger, std::int32_t, c.LineGraphTextY(), c.SetLineGraphTextY),
    PV_CTRL_PROPERTY(RNDColor, stInteger, std::int32_t, c.RNDColor(), c.SetRNDColor),
    PV_CTRL_PROPERTY(Width, stInteger, std::int32_t, c.Width(), c.SetWidth),
    PV_CTRL_PROPERTY(Height, stInteger, std::int32_t, c.Height(), c.SetHeight),
    PV_CTRL_PROPERTY(GraphType, stInteger, std::int32_t, c.GraphType(),
                     [&c](std::int32_t t) { c.SetGraphType(static_cast<TGraphType>(t)); }),
    PV_CTRL_PROPERTY(JpegQuality, stWord, std::uint16_t, c.JpegQuality(), c.SetJpegQuality),
    PV_CTRL_PROPERTY(UseRNDColor, stBoolean, bool, c.UseRNDColor(), c.SetUseRNDColor),
    PV_CTRL_PROPERTY(UseLZW, stBoolean, bool, c.UseLZW(), c.SetUseLZW),
};

#undef PV_CTRL_PROPERTY
#undef PV_CTRL_READONLY

// This is the count of rows from ShowStackedValue through UseLZW at the end of kProperties.
constexpr std::size_t kRenamedAndOwn = 10;
static_assert(std::size(kProperties) == kForwardedSettings + std::size(kReadbackInfo) + kRenamedAndOwn,
              "every engine setting and read-back value has one descriptor");
// Five engine settings skip the forwarded rows; the static_assert above counts them among the ten
// explicit rows.
static_assert(kForwardedSettings + 5 == std::size(kSettingInfo),
              "five engine rows are published under other names or kept by the control");

const ControlFont kFonts[] = {
#define PV_X(Property, Field, Bold) \
  PV_CTRL_UNLESS_SPECIAL(Property)(ControlFont{#Property, [](C& c) -> TFont& { return c.Property(); }}, )
    PV_FONTS(PV_X)
#undef PV_X
    ControlFont{"LineGraphTextFont", [](C& c) -> TFont& { return c.LineGraphTextFont(); }},
};
// There is one font accessor per name in kFontNames. The filtered engine fonts come first, then
// LineGraphTextFont.
static_assert(std::size(kFonts) == std::size(kFontNames));

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Case folding is ASCII only: 'A' + 32 is 'a', and other bytes compare unchanged.
    auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::span<const ControlProperty> ControlProperties() { return kProperties; }
std::span<const ControlFont> ControlFonts() { return kFonts; }

const ControlProperty* FindControlProperty(std::string_view name) {
  for (const ControlProperty& p : kProperties) {
    // A linear scan returns the first case-insensitive match, so "graphtype" finds GraphType; an
    // unknown name gives nullptr.
    if (SameName(p.Name, name)) return &p;
  }
  return nullptr;
}

const ControlFont* FindControlFont(std::string_view name) {
  // Fonts are looked up the same way as properties: first case-insensitive match, else nullptr.
  for (const ControlFont& f : kFonts) {
    if (SameName(f.Name, name)) return &f;
  }
  return nullptr;
}

}  // namespace pv
