// The public Draw object: a thin layer over the automation object. Values cross into the
// automation layer's variants once per call, and every failure leaves as plotvane::Error.
#include "plotvane/Plotvane.h"

#include <utility>

#include "automation/PlotvaneImpl1.h"

namespace plotvane {

// Ownership of the automation object is shared, so every public wrapper made for the same object
// reaches one instance.
struct Object::Impl {
  std::shared_ptr<pv::IAutoObject> object;
};

// Reaches the automation object behind a public one, and wraps one that a call returned.
struct ObjectAccess {
  // Returns the pointer by reference, so reading it copies nothing and leaves the reference count
  // alone.
  static const std::shared_ptr<pv::IAutoObject>& Of(const Object& o) { return o.impl_->object; }
};

namespace {

// Builds an Object around an automation object that a call returned; FromVariant makes a new one
// for each such result.
class WrappedObject final : public Object {
 public:
  explicit WrappedObject(std::shared_ptr<pv::IAutoObject> object)
      : Object(std::make_unique<Impl>(Impl{std::move(object)})) {}
};

[[noreturn]] void ThrowFrom(const pv::EOleError& e) {
  // Only negative codes are failures, so a zero or positive code in the exception is replaced with
  // kE_Unexpected and Error always carries a failure.
  throw Error(e.ErrorCode < 0 ? e.ErrorCode : pv::kE_Unexpected, e.what());
}

// Colours pass as their bits reinterpreted as a signed 32-bit value, bytes are copied into a new
// shared vector, and a null object becomes an empty variant.
pv::TVariant ToVariant(const Value& value) {
  return std::visit(
      [](const auto& v) -> pv::TVariant {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return {};
        } else if constexpr (std::is_same_v<T, Color>) {
          return pv::TOleColor{static_cast<std::int32_t>(v.Value)};
        } else if constexpr (std::is_same_v<T, Bytes>) {
          return pv::TByteArray{std::make_shared<const std::vector<std::uint8_t>>(v), 1};
        } else if constexpr (std::is_same_v<T, std::shared_ptr<Object>>) {
          if (!v) return {};
          return ObjectAccess::Of(*v);
        } else {
          return v;
        }
      },
      value.Get());
}

// The variant's narrower kinds widen to the public ones: 16-bit integers to int, float to double;
// bytes are copied out.
Value FromVariant(const pv::TVariant& variant) {
  return variant.Visit([](const auto& v) -> Value {
    using T = std::decay_t<decltype(v)>;
    if constexpr (std::is_same_v<T, std::monostate>) {
      return {};
    } else if constexpr (std::is_same_v<T, std::int16_t>) {
      return Value(static_cast<int>(v));
    } else if constexpr (std::is_same_v<T, float>) {
      return Value(static_cast<double>(v));
    } else if constexpr (std::is_same_v<T, pv::TOleColor>) {
      return Color{static_cast<std::uint32_t>(v.Value)};
    } else if constexpr (std::is_same_v<T, pv::TByteArray>) {
      const auto bytes = v.Bytes();
      return Bytes(bytes.begin(), bytes.end());
    } else if constexpr (std::is_same_v<T, std::shared_ptr<pv::IAutoObject>>) {
      if (!v) return {};
      return std::shared_ptr<Object>(std::make_shared<WrappedObject>(v));
    } else {
      return Value(v);
    }
  });
}

Value Invoke(pv::IAutoObject& object, std::string_view name, pv::InvokeKind kind,
             std::vector<pv::TVariant> args) {
  pv::DispId id = 0;
  // The name is looked up on every call; any lookup result but kS_OK becomes kDispE_UnknownName.
  if (object.GetIDOfName(name, id) != pv::kS_OK) {
    throw Error(pv::kDispE_UnknownName, "Unknown name: " + std::string(name) + ".");
  }
  pv::TVariant result;
  pv::TErrorInfo error;
  const pv::HResult code = object.Invoke(id, kind, args, result, &error);
  // Any code other than kS_OK throws, with the description the object filled in as the message.
  if (code != pv::kS_OK) throw Error(code, error.Description);
  return FromVariant(result);
}

template <typename Range>
std::vector<pv::TVariant> ToVariants(const Range& values) {
  std::vector<pv::TVariant> out;
  out.reserve(values.size());
  for (const Value& v : values) out.push_back(ToVariant(v));
  return out;
}

template <typename T, typename F>
T Convert(const Value& value, F convert) {
  try {
    // The value goes through ToVariant first, then through the automation layer's converter; its
    // EOleError leaves as Error, and ThrowFrom never returns, so no value is needed after the
    // catch.
    return convert(ToVariant(value));
  } catch (const pv::EOleError& e) {
    ThrowFrom(e);
  }
}

}  // namespace

Error::Error(std::int32_t hresult, const std::string& message)
    : std::runtime_error(message), hresult_(hresult) {}

bool Value::AsBool() const {
  return Convert<bool>(*this, pv::VariantToBool);
}
std::int32_t Value::AsInt() const {
  return Convert<std::int32_t>(*this, pv::VariantToI4);
}
double Value::AsDouble() const {
  return Convert<double>(*this, pv::VariantToR8);
}
std::string Value::AsString() const {
  return Convert<std::string>(*this, pv::VariantToString);
}
const Bytes& Value::AsBytes() const {
  // Unlike the other accessors, no conversion is tried: only a value already holding Bytes
  // succeeds, and the reference points into this value.
  if (const Bytes* bytes = std::get_if<Bytes>(&v_)) return *bytes;
  throw Error(pv::kDispE_TypeMismatch, "Type mismatch.");
}

Object::Object(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Object::~Object() = default;

Value Object::Get(std::string_view name, std::initializer_list<Value> args) {
  return Invoke(*impl_->object, name, pv::InvokeKind::PropertyGet, ToVariants(args));
}

void Object::Put(std::string_view name, const Value& value) {
  std::vector<pv::TVariant> args;
  // A put always sends exactly one argument, the new value; its result is discarded.
  args.push_back(ToVariant(value));
  Invoke(*impl_->object, name, pv::InvokeKind::PropertyPut, std::move(args));
}

Value Object::Call(std::string_view name, std::initializer_list<Value> args) {
  return Invoke(*impl_->object, name, pv::InvokeKind::Method, ToVariants(args));
}

Value Object::Call(std::string_view name, const std::vector<Value>& args) {
  return Invoke(*impl_->object, name, pv::InvokeKind::Method, ToVariants(args));
}

std::shared_ptr<Object> Object::GetObject(std::string_view name) {
  Value v = Get(name);
  // An empty or null result counts as a mismatch too, so a returned pointer is never null.
  if (auto* object = std::get_if<std::shared_ptr<Object>>(&v.Get()); object && *object) {
    return *object;
  }
  throw Error(pv::kDispE_TypeMismatch, "Type mismatch: " + std::string(name) + " is not an object.");
}

std::string Object::TypeName() const {
  return std::string(impl_->object->TypeName());
}

// Each Draw owns a new automation object of its own.
Draw::Draw() : Object(std::make_unique<Impl>(Impl{std::make_shared<pv::TPlotvane>()})) {}

std::string Version() {
  return std::string(pv::TPlotvane::kVersion);
}

}  // namespace plotvane
