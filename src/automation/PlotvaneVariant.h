// TVariant: the value a late-bound host hands to Invoke and gets back, and the automation error
// codes that go with it.
//
//   pv::TVariant v = 70000;                          // a 32-bit integer
//   pv::TVariant s = std::string("1.5");
//   double d = pv::ChangeType(s, pv::VarType::R8).Double();   // 1.5
//   pv::ChangeType(pv::TVariant("abc"), pv::VarType::I4);     // raises EOleError 0x80020005
//   v.Visit([](const auto& value) { ... });          // one alternative at a time
//
// A COM VARIANT becomes a TVariant once, at the boundary; nothing below the automation layer
// sees one. Conversions between kinds follow the automation rules: numbers round to the nearest
// integer (halves to even), a text is read as a number when a number is wanted, any non-zero
// number is true, true is -1, and a value that cannot be had raises EOleError with the
// automation code (type mismatch, overflow).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/Exception.h"

namespace pv {

// ---------------------------------------------------------------------------------------------
// Result codes of the automation calls.

using HResult = std::int32_t;
using DispId = std::int32_t;

inline constexpr HResult kS_OK = 0;
inline constexpr HResult kE_Unexpected = static_cast<HResult>(0x8000FFFFu);
inline constexpr HResult kDispE_MemberNotFound = static_cast<HResult>(0x80020003u);
inline constexpr HResult kDispE_TypeMismatch = static_cast<HResult>(0x80020005u);
inline constexpr HResult kDispE_UnknownName = static_cast<HResult>(0x80020006u);
inline constexpr HResult kDispE_Overflow = static_cast<HResult>(0x8002000Au);
inline constexpr HResult kDispE_BadParamCount = static_cast<HResult>(0x8002000Eu);

// An error that carries its own automation code (negative: a failure). The automation boundary
// returns that code instead of E_UNEXPECTED.
class EOleError : public Exception {
 public:
  EOleError(HResult code, const std::string& message) : Exception(message), ErrorCode(code) {}
  HResult ErrorCode;
  int ArgumentIndex = -1;  // the argument that could not be converted, when one could not
};

// ---------------------------------------------------------------------------------------------
// The value kinds.

enum class VarType : std::uint8_t { Empty, Bool, I2, I4, R4, R8, String, Color, Bytes, Object };
std::string_view VarTypeName(VarType type);

// OLE_COLOR travels as its own kind so that a host can tell a colour from a number; the value is
// the 32-bit 0x00BBGGRR layout, high byte included.
struct TOleColor {
  std::int32_t Value = 0;
  friend bool operator==(TOleColor, TOleColor) = default;
};

// A one-dimensional array of bytes with its lower bound (1 for the arrays this system returns).
// Copies share the bytes.
struct TByteArray {
  std::shared_ptr<const std::vector<std::uint8_t>> Data;
  std::int32_t LowerBound = 1;
  std::size_t Size() const { return Data ? Data->size() : 0; }
  std::span<const std::uint8_t> Bytes() const {
    return Data ? std::span<const std::uint8_t>(*Data) : std::span<const std::uint8_t>();
  }
};

class TVariant;

// What a failed call reports, as an automation error object does: the code, who raised it, the
// message, the interface it was raised through, and for a bad argument its position (0-based).
struct TErrorInfo {
  HResult Code = kS_OK;
  std::string Source;
  std::string Description;
  std::string InterfaceId;
  int ArgumentError = -1;
};

// An object a host reaches by late binding: the Draw object itself, a font, a picture.
class IAutoObject {
 public:
  enum class InvokeKind : std::uint8_t { Method, PropertyGet, PropertyPut };

  virtual ~IAutoObject() = default;
  // "Font", "Picture", "IPlotvane": what a host prints or reports.
  virtual std::string_view TypeName() const = 0;
  // The dispid of a member name, ignoring ASCII case; DISP_E_UNKNOWNNAME when there is none.
  virtual HResult GetIDOfName(std::string_view name, DispId& id) const = 0;
  // Calls a member. Arguments are in declaration order. On failure the result is Empty and,
  // when `error` is given, it describes the failure.
  virtual HResult Invoke(DispId id, InvokeKind kind, std::span<const TVariant> args,
                         TVariant& result, TErrorInfo* error = nullptr) = 0;
};

using InvokeKind = IAutoObject::InvokeKind;

class TVariant {
 public:
  using Storage = std::variant<std::monostate, bool, std::int16_t, std::int32_t, float, double,
                               std::string, TOleColor, TByteArray, std::shared_ptr<IAutoObject>>;

  TVariant() = default;
  TVariant(bool v) : value_(v) {}
  TVariant(std::int16_t v) : value_(v) {}
  TVariant(std::int32_t v) : value_(v) {}
  TVariant(float v) : value_(v) {}
  TVariant(double v) : value_(v) {}
  TVariant(std::string v) : value_(std::move(v)) {}
  TVariant(std::string_view v) : value_(std::string(v)) {}
  TVariant(const char* v) : value_(std::string(v)) {}
  TVariant(TOleColor v) : value_(v) {}
  TVariant(TByteArray v) : value_(std::move(v)) {}
  TVariant(std::shared_ptr<IAutoObject> v) : value_(std::move(v)) {}
  template <typename T>
    requires std::is_base_of_v<IAutoObject, T>
  TVariant(std::shared_ptr<T> v) : value_(std::shared_ptr<IAutoObject>(std::move(v))) {}

  // Replace the value in place. A value of the kind already held is assigned to it, without a
  // new variant and, for a text, without new storage: a parser filling the same arguments line
  // after line.
  void Set(bool v) { value_ = v; }
  void Set(std::int16_t v) { value_ = v; }
  void Set(std::int32_t v) { value_ = v; }
  void Set(float v) { value_ = v; }
  void Set(double v) { value_ = v; }
  void Set(std::string&& v) { value_ = std::move(v); }
  void SetString(std::string_view v) {
    if (auto* text = std::get_if<std::string>(&value_)) {
      if (text->size() == v.size()) {  // the usual case of a reader refilling its arguments
        if (!v.empty()) std::memmove(text->data(), v.data(), v.size());
      } else {
        text->assign(v);
      }
    } else {
      value_.emplace<std::string>(v);
    }
  }

  VarType Type() const { return static_cast<VarType>(value_.index()); }
  bool IsEmpty() const { return value_.index() == 0; }

  // The one way to look inside: f is called with the alternative held (std::monostate when
  // empty).
  template <typename F>
  decltype(auto) Visit(F&& f) const {
    return std::visit(std::forward<F>(f), value_);
  }

  // Direct reads of the kind held; they raise EOleError (type mismatch) for another kind. Use
  // ChangeType first to convert.
  bool Bool() const { return Get<bool>(); }
  std::int16_t I2() const { return Get<std::int16_t>(); }
  std::int32_t I4() const { return Get<std::int32_t>(); }
  float R4() const { return Get<float>(); }
  double Double() const { return Get<double>(); }
  const std::string& String() const { return Get<std::string>(); }
  TOleColor Color() const { return Get<TOleColor>(); }
  const TByteArray& Bytes() const { return Get<TByteArray>(); }
  const std::shared_ptr<IAutoObject>& Object() const { return Get<std::shared_ptr<IAutoObject>>(); }

  template <typename T>
  const T* If() const {
    return std::get_if<T>(&value_);
  }

 private:
  template <typename T>
  const T& Get() const;

  Storage value_;
};

static_assert(std::variant_size_v<TVariant::Storage> == 10, "one alternative per VarType");

// Raises the type-mismatch error; out of line so the readers above stay small.
[[noreturn]] void ThrowTypeMismatch();
[[noreturn]] void ThrowOverflow();

template <typename T>
const T& TVariant::Get() const {
  if (const T* v = std::get_if<T>(&value_)) return *v;
  ThrowTypeMismatch();
}

// The value converted to another kind, as automation converts arguments. Raises EOleError with
// DISP_E_TYPEMISMATCH when the kinds do not meet (a text that is not a number, an object where
// a number is wanted) and DISP_E_OVERFLOW when a number does not fit.
TVariant ChangeType(const TVariant& value, VarType to);

// The typed forms of ChangeType, without building a variant.
bool VariantToBool(const TVariant& value);
std::int16_t VariantToI2(const TVariant& value);
std::int32_t VariantToI4(const TVariant& value);
float VariantToR4(const TVariant& value);
double VariantToR8(const TVariant& value);
std::string VariantToString(const TVariant& value);
// A colour accepts the unsigned 32-bit range too (system colours such as 0x80000005).
std::int32_t VariantToColor(const TVariant& value);

// Names compare as automation compares them: ignoring the case of ASCII letters.
bool SameAscii(std::string_view a, std::string_view b);

// The shortest decimal text that reads back as the same number ("0.1", "1e+21", "nan", "inf").
std::string NumberToText(double value);
std::string NumberToText(float value);

}  // namespace pv
