// Plotvane for C++ programs: the Draw object, late-bound by member name with the automation
// interface's names, conversions and errors.
//
//   #include <plotvane/Plotvane.h>
//
//   plotvane::Draw draw;
//   draw.Put("GraphType", plotvane::dgtPie);
//   draw.Call("AddData", {"North", 120.0, plotvane::Color{0x0000FF}});
//   draw.Call("DrawGraph");
//   plotvane::Bytes png = draw.Get("BinData", {plotvane::vgitPNG}).AsBytes();
//   draw.GetObject("TitleFont")->Put("Size", 14);       // fonts are live
//   try { plotvane::Draw().Call("DrawGraph"); }
//   catch (const plotvane::Error& e) { e.what(); e.HResult(); }  // "No data items or points
//                                                                 // defined.", 0x8000FFFF
//
// Member names ignore ASCII case. `plotvane --members` lists them; Enums.h has the
// enumerations. A Draw object may be used by one thread at a time; separate objects draw in
// parallel.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "plotvane/Enums.h"
#include "plotvane/Export.h"

namespace plotvane {

// A colour as 0x00BBGGRR (red in the low byte); system colours set the high bit (0x80000005).
struct Color {
  std::uint32_t Value = 0;
  friend bool operator==(Color, Color) = default;
};

using Bytes = std::vector<std::uint8_t>;

class Object;

// A failed call: the automation error's message and its code (negative: 0x8000FFFF for a
// failure of the control, 0x80020005 for a value of the wrong kind, 0x8002000E for a wrong
// argument count, 0x80020006 for an unknown name).
class PLOTVANE_API Error : public std::runtime_error {
 public:
  Error(std::int32_t hresult, const std::string& message);
  std::int32_t HResult() const noexcept { return hresult_; }

 private:
  std::int32_t hresult_;
};

// What a member takes and returns. Numbers convert as automation converts them (a double to a
// long rounds half to even; "12" is a number where one is wanted). Empty is a method's "no
// result".
class PLOTVANE_API Value {
 public:
  using Storage = std::variant<std::monostate, bool, std::int32_t, double, std::string, Color,
                               Bytes, std::shared_ptr<Object>>;

  Value() = default;
  Value(bool v) : v_(v) {}
  Value(int v) : v_(static_cast<std::int32_t>(v)) {}
  Value(double v) : v_(v) {}
  Value(const char* v) : v_(std::string(v)) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(std::string_view v) : v_(std::string(v)) {}
  Value(Color v) : v_(v) {}
  Value(Bytes v) : v_(std::move(v)) {}
  Value(std::shared_ptr<Object> v) : v_(std::move(v)) {}
  template <typename E>
    requires std::is_enum_v<E>
  Value(E v) : v_(static_cast<std::int32_t>(v)) {}

  const Storage& Get() const { return v_; }
  bool IsEmpty() const { return v_.index() == 0; }
  // The value held, or Error (type mismatch) for another kind; numbers convert between kinds.
  bool AsBool() const;
  std::int32_t AsInt() const;
  double AsDouble() const;
  std::string AsString() const;
  const Bytes& AsBytes() const;

 private:
  Storage v_;
};

// An object reached by late binding: the Draw object, a font, a picture.
class PLOTVANE_API Object {
 public:
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // A property (BinData takes its image type as an argument).
  Value Get(std::string_view name, std::initializer_list<Value> args = {});
  void Put(std::string_view name, const Value& value);
  // A method; the result is empty for one that returns nothing.
  Value Call(std::string_view name, std::initializer_list<Value> args = {});
  Value Call(std::string_view name, const std::vector<Value>& args);
  // An object-valued property, such as "TitleFont".
  std::shared_ptr<Object> GetObject(std::string_view name);
  // "IPlotvane", "Font", "Picture".
  std::string TypeName() const;

  struct Impl;

 protected:
  explicit Object(std::unique_ptr<Impl> impl);

 private:
  friend struct ObjectAccess;
  std::unique_ptr<Impl> impl_;
};

class PLOTVANE_API Draw final : public Object {
 public:
  Draw();
};

// "Plotvane 2.0.1.0 (64 bit) September 2020", as the Version member returns.
PLOTVANE_API std::string Version();

}  // namespace plotvane
