// TPlotvane: the Draw object a host drives by late binding. It owns one TpvGraphControl and
// publishes it as IPlotvane: every member by name and dispid, with the automation conversions,
// the error rule and the five events.
//
//   pv::TPlotvane draw;
//   pv::DispId id = 0;
//   draw.GetIDOfName("GraphType", id);                                       // 15
//   pv::TVariant result;
//   pv::TErrorInfo error;
//   draw.Invoke(id, pv::InvokeKind::PropertyPut, {{pv::TVariant(pv::dgtPie)}}, result);
//   pv::TVariant args[] = {"North", 120.0, pv::TOleColor{0x0000FF}};
//   draw.Invoke(1, pv::InvokeKind::Method, args, result);                     // AddData
//   if (draw.Invoke(11, pv::InvokeKind::Method, {}, result, &error) != pv::kS_OK)
//     puts(error.Description.c_str());                  // "No data items or points defined."
//   draw.Advise([](pv::DispId event, std::span<const pv::TVariant> args) { ... });
//
// Arguments are given in declaration order; a property put passes the value as the last one.
// A method may be called as a property get and a property get as a method, as script engines
// ask for both at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "automation/PlotvaneTypeLib.h"
#include "automation/PlotvaneVariant.h"
#include "automation/WordSize.h"
#include "control/pvGraphControl.h"
#include "surface/BitmapHandles.h"
#include "platform/WindowHost.h"
#include "surface/Font.h"

namespace pv {

// The seven text roles: X(FontProperty, ColourProperty).
#define PV_AUTOMATION_FONTS(X)             \
  X(LabelFont, LabelColor)                 \
  X(LegendFont, LegendColor)               \
  X(TitleFont, TitleColor)                 \
  X(AxisTextFont, AxisTextColor)           \
  X(TextFont, TextColor)                   \
  X(LineGraphTextFont, LineGraphTextColor) \
  X(StackedTextFont, StackedTextColor)

// The message of every failed call comes from here: the automation error for the exception
// being handled (call it only inside a catch block). An EOleError with a negative code keeps its
// code; anything else is E_UNEXPECTED (0x8000FFFF). The source is "Plotvane.Draw" and the
// interface the one given. Returns the code.
HResult FailedCall(std::string_view interfaceId, TErrorInfo* error);

// ---------------------------------------------------------------------------------------------
// A live font: a view of one of the control's fonts, so a change made through it is what the
// next drawing uses. The standard font object's properties: Name (0), Size (2, points), Bold (3),
// Italic (4), Underline (5), Strikethrough (6).

class TFontObject final : public IAutoObject {
 public:
  explicit TFontObject(std::shared_ptr<TFont> font) : font_(std::move(font)) {}

  std::string_view TypeName() const override { return "Font"; }
  HResult GetIDOfName(std::string_view name, DispId& id) const override;
  HResult Invoke(DispId id, InvokeKind kind, std::span<const TVariant> args, TVariant& result,
                 TErrorInfo* error = nullptr) override;

  TFont& Font() const { return *font_; }
  const std::shared_ptr<TFont>& SharedFont() const { return font_; }
  // Points; fractional sizes round to the nearest pixel height.
  double Size() const;
  void SetSize(double points);

 private:
  std::shared_ptr<TFont> font_;
};

// A picture: owns a bitmap handle and deletes it when the last reference goes. The standard
// picture object's properties: Handle (0), Type (3, 1 = bitmap), Width (4) and Height (5) in
// HIMETRIC units (hundredths of a millimetre at 96 pixels an inch).

class TPictureObject final : public IAutoObject {
 public:
  explicit TPictureObject(TBitmapHandle handle);
  ~TPictureObject() override;
  TPictureObject(const TPictureObject&) = delete;
  TPictureObject& operator=(const TPictureObject&) = delete;

  std::string_view TypeName() const override { return "Picture"; }
  HResult GetIDOfName(std::string_view name, DispId& id) const override;
  HResult Invoke(DispId id, InvokeKind kind, std::span<const TVariant> args, TVariant& result,
                 TErrorInfo* error = nullptr) override;

  TBitmapHandle Handle() const { return handle_; }
  // Gives the handle up: whoever takes it over deletes it.
  TBitmapHandle Release() { return std::exchange(handle_, TBitmapHandle{}); }
  int PixelWidth() const { return width_; }
  int PixelHeight() const { return height_; }

 private:
  TBitmapHandle handle_;
  int width_ = 0;
  int height_ = 0;
};

// ---------------------------------------------------------------------------------------------

// Receives the events: the event's dispid (TEventDispId) and its arguments in order.
using TEventSink = std::function<void(DispId event, std::span<const TVariant> args)>;

class TPlotvane final : public IAutoObject {
 public:
  // Without a host the control runs headless.
  explicit TPlotvane(std::unique_ptr<WindowHost> host = nullptr);
  ~TPlotvane() override;
  TPlotvane(const TPlotvane&) = delete;
  TPlotvane& operator=(const TPlotvane&) = delete;

  // -------------------------------------------------------------------------------------------
  // Late binding.

  std::string_view TypeName() const override { return kTypeLib.InterfaceName; }
  HResult GetIDOfName(std::string_view name, DispId& id) const override;
  HResult Invoke(DispId id, InvokeKind kind, std::span<const TVariant> args, TVariant& result,
                 TErrorInfo* error = nullptr) override;

  // -------------------------------------------------------------------------------------------
  // Events: at most one sink is served. Advise fails while one is connected.

  bool Advise(TEventSink sink);
  void Unadvise();

  // -------------------------------------------------------------------------------------------
  // The members served by the object itself rather than the control.

  static constexpr std::string_view kVersion =
      "Plotvane 2.0.1.0 (" PV_WORD_SIZE_TEXT ") September 2020";
  std::string Version() const { return std::string(kVersion); }
  // The window host's About dialog; a headless host returns at once.
  void AboutBox();
  // A picture object holding a new bitmap handle of the current graph.
  std::shared_ptr<IAutoObject> Picture();

#define PV_X(FontProperty, ColourProperty)                          \
  std::shared_ptr<IAutoObject> FontProperty();                      \
  void Set##FontProperty(const std::shared_ptr<IAutoObject>& font); \
  TColor ColourProperty() const {                                   \
    return control_->FontProperty().Color;                          \
  }                                                                 \
  void Set##ColourProperty(TColor value) {                          \
    control_->FontProperty().Color = value;                         \
  }
  PV_AUTOMATION_FONTS(PV_X)
#undef PV_X

  TpvGraphControl& Control() {
    return *control_;
  }
  const TpvGraphControl& Control() const {
    return *control_;
  }

 private:
  void HookEvents();
  void Fire(DispId event, std::span<const TVariant> args);
  // A font object that shares ownership of the control, so it stays valid for as long as the
  // host keeps it.
  std::shared_ptr<IAutoObject> FontObject(TFont& font);
  static void CopyFont(TFont& role, const std::shared_ptr<IAutoObject>& source);

  std::shared_ptr<TpvGraphControl> control_;
  TEventSink sink_;
};

}  // namespace pv
