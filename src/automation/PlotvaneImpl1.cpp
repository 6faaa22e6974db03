// Sections: the error rule; interface values; conversions to and from the control; generated
// dispatch; TPlotvane; events; font and picture objects.
#include "automation/PlotvaneImpl1.h"

#include <cmath>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace pv {

// ---------------------------------------------------------------------------------------------
// The error rule, in one place.

HResult FailedCall(std::string_view interfaceId, TErrorInfo* error) {
  // The code starts as E_UNEXPECTED and the argument index as -1. Only an EOleError with a
  // negative code replaces the code, and only an EOleError sets an argument index.
  HResult code = kE_Unexpected;
  std::string message;
  int argument = -1;
  try {
    // Rethrowing the exception being handled lets one set of catch clauses sort it by type. With
    // no exception active, this throw calls std::terminate.
    throw;
  } catch (const EOleError& e) {
    // A zero or positive code in an EOleError is not passed on, so the caller still receives a
    // failure code.
    if (e.ErrorCode < 0) code = e.ErrorCode;
    message = e.what();
    argument = e.ArgumentIndex;
  } catch (const std::bad_alloc&) {
    // This clause must come before std::exception, because bad_alloc derives from it and would
    // otherwise be caught there.
    message = "Out of memory.";
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "Catastrophic failure.";
  }
  // The error record is optional; the code is returned either way.
  if (error != nullptr) {
    error->Code = code;
    error->Source = std::string(kTypeLib.ProgId);
    error->Description = std::move(message);
    error->InterfaceId = std::string(interfaceId);
    error->ArgumentError = argument;
  }
  return code;
}

namespace {

using namespace idl;

[[noreturn]] void ThrowMemberNotFound() {
  throw EOleError(kDispE_MemberNotFound, "Member not found.");
}
[[noreturn]] void ThrowBadParamCount() {
  throw EOleError(kDispE_BadParamCount, "Invalid number of parameters.");
}

// ---------------------------------------------------------------------------------------------
// Interface values: the C++ value each IDL type arrives as, and how it leaves as a variant.

template <typename T>
struct Idl;

// Binds an interface value type to its variant reader, which is passed as a template argument. The
// writer builds the variant directly from the value.
template <typename V, V (*FromFn)(const TVariant&)>
struct IdlScalar {
  using Value = V;
  static Value From(const TVariant& v) { return FromFn(v); }
  static TVariant To(Value v) { return TVariant(v); }
};

template <>
struct Idl<long> : IdlScalar<std::int32_t, VariantToI4> {};
template <>
struct Idl<short> : IdlScalar<std::int16_t, VariantToI2> {};
template <>
struct Idl<float> : IdlScalar<float, VariantToR4> {};
template <>
struct Idl<double> : IdlScalar<double, VariantToR8> {};
template <>
struct Idl<VARIANT_BOOL> : IdlScalar<bool, VariantToBool> {};
// Enumerations travel as long. Any range check or cast to the control's enum happens later, in
// ToControl.
template <>
struct Idl<TxGraphType> : Idl<long> {};
template <>
struct Idl<TxPenStyle> : Idl<long> {};
template <>
struct Idl<TxPointStyle> : Idl<long> {};
template <>
struct Idl<TxHelpType> : Idl<long> {};
template <>
struct Idl<TxImageType> : Idl<long> {};
template <>
struct Idl<TxTextAlign> : Idl<long> {};
template <>
struct Idl<TxDateTimeFormat> : Idl<long> {};
template <>
struct Idl<TxStackedTextAlign> : Idl<long> {};

// A variant that already holds a string is copied as it is; any other kind goes through
// VariantToString.
template <>
struct Idl<BSTR> {
  using Value = std::string;
  static Value From(const TVariant& v) {
    if (const std::string* s = v.If<std::string>()) return *s;
    return VariantToString(v);
  }
  static TVariant To(Value v) { return TVariant(std::move(v)); }
};

// A colour arrives as a 32-bit integer. It leaves wrapped in TOleColor, so the result is a colour
// variant rather than a long.
template <>
struct Idl<OLE_COLOR> {
  using Value = std::int32_t;
  static Value From(const TVariant& v) { return VariantToColor(v); }
  static TVariant To(Value v) { return TVariant(TOleColor{v}); }
};

// Fonts and pictures both cross as the generic object. The receiver checks the concrete type, as
// CopyFont does with dynamic_cast.
struct IdlObject {
  using Value = std::shared_ptr<IAutoObject>;
  static Value From(const TVariant& v) { return v.Object(); }
  static TVariant To(Value v) { return TVariant(std::move(v)); }
};
template <>
struct Idl<IFontDisp> : IdlObject {};
template <>
struct Idl<IPictureDisp> : IdlObject {};

template <>
struct Idl<VARIANT> {
  using Value = TVariant;
  static Value From(const TVariant& v) { return v; }
  static TVariant To(Value v) { return v; }
};

// Argument `index` as type T; a conversion failure names the argument.
template <typename T>
typename Idl<T>::Value ArgFrom(std::span<const TVariant> args, std::size_t index) {
  // EOleError is caught by non-const reference, so the rethrown exception carries the index and
  // FailedCall reports it as ArgumentError. Other exception types pass through without an index.
  try {
    return Idl<T>::From(args[index]);
  } catch (EOleError& e) {
    e.ArgumentIndex = static_cast<int>(index);
    throw;
  }
}

// ---------------------------------------------------------------------------------------------
// Conversions between interface values and the control's types. The control's own types pick
// the rule where they can (a 16-bit field, a pen style), and each rule checks that the table
// names it, so the conversion column of the member table cannot drift from what runs.

TPenStyle PenStyleFromInterface(std::int32_t v) {
  // Only 1 and 2 are recognised; 0 and any other value, including out-of-range ones, become solid.
  switch (v) {
    case 1:
      return TPenStyle::psDot;
    case 2:
      return TPenStyle::psDash;
    default:
      return TPenStyle::psSolid;
  }
}

// This inverts the mapping above. Solid and any other style report 0, so 5 set through the
// interface reads back as 0.
std::int32_t PenStyleToInterface(TPenStyle style) {
  switch (style) {
    case TPenStyle::psDash:
      return 2;
    case TPenStyle::psDot:
      return 1;
    default:
      return 0;
  }
}

// The branch is chosen at compile time by the control's parameter type C, and each static_assert
// requires the row's conversion column to agree with it.
template <TConversion Conv, typename C, typename V>
C ToControl(V&& v) {
  using D = std::decay_t<V>;
  if constexpr (std::is_same_v<C, TPenStyle>) {
    static_assert(Conv == cvPenStyle, "pen styles cross with cvPenStyle");
    return PenStyleFromInterface(v);
  } else if constexpr (std::is_same_v<C, std::uint16_t>) {
    static_assert(Conv == cvWord, "16-bit fields cross with cvWord");
    // Only the low 16 bits are kept. For example, 70000 (0x11170) becomes 0x1170 = 4464, and -1
    // becomes 65535.
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) & 0xFFFFu);
  } else if constexpr (std::is_same_v<C, TDateTimeFormat>) {
    static_assert(Conv == cvDateTime);
    // The setting goes to vgdtDateTime first; only Date and Time then change it.
    return (v == dtDate || v == dtTime) ? static_cast<TDateTimeFormat>(v) : dtDateTime;
  } else if constexpr (std::is_same_v<C, TImageType>) {
    static_assert(Conv == cvImageType);
    // Values from itGIF to itPCX pass through; anything else becomes itBMP.
    return (v >= itGIF && v <= itPCX) ? static_cast<TImageType>(v) : itBMP;
  } else if constexpr (std::is_same_v<C, float> && std::is_same_v<D, double>) {
    static_assert(Conv == cvNarrow, "doubles narrow to float only where the table says so");
    return static_cast<float>(v);
  } else if constexpr (std::is_enum_v<C>) {
    // Enumerations are cast as they are. For cvAlign, the range is checked by Accepts before a put
    // reaches this point.
    static_assert(Conv == cvUnchecked || Conv == cvAlign);
    return static_cast<C>(v);
  } else if constexpr (std::is_same_v<C, std::string_view>) {
    // The view points into the converted argument, which lives only until the call returns, so a
    // member that keeps the text must copy it.
    return std::string_view(v);
  } else {
    // Any other type must match exactly or be integral; an integral static_cast may drop high
    // bits.
    static_assert(std::is_same_v<C, D> || std::is_integral_v<C>, "no silent narrowing");
    return static_cast<C>(std::forward<V>(v));
  }
}

// This mirrors ToControl, but the branch is chosen by the type the control returns.
template <TConversion Conv, typename V, typename C>
V FromControl(C&& c) {
  using D = std::decay_t<C>;
  if constexpr (std::is_same_v<D, TPenStyle>) {
    static_assert(Conv == cvPenStyle);
    return PenStyleToInterface(c);
  } else if constexpr (std::is_same_v<D, std::uint16_t>) {
    static_assert(Conv == cvWord);
    return static_cast<V>(c);
  } else if constexpr (std::is_same_v<D, TDateTimeFormat>) {
    static_assert(Conv == cvDateTime);
    // A format outside dtDateTime to dtTime reports 0.
    return (c >= dtDateTime && c <= dtTime) ? static_cast<V>(c) : 0;
  } else if constexpr (std::is_same_v<D, std::vector<std::uint8_t>>) {
    static_assert(Conv == cvBytes || Conv == cvImageType);
    // The bytes are moved into a shared, read-only buffer, so the variant does not copy them
    // again.
    return TVariant(TByteArray{std::make_shared<const std::vector<std::uint8_t>>(std::move(c)), 1});
  } else if constexpr (std::is_same_v<D, TBitmapHandle>) {
    static_assert(Conv == cvHandle);
    return static_cast<V>(c);
  } else if constexpr (std::is_enum_v<D>) {
    static_assert(Conv == cvUnchecked || Conv == cvAlign || Conv == cvWindow);
    return static_cast<V>(c);
  } else {
    return V(std::forward<C>(c));
  }
}

// Only cvAlign can reject a value, and only for puts. The value must lie from dgtaTopLeft to
// dgtaBottomRight.
template <TConversion Conv, typename V>
bool Accepts(const V& v) {
  if constexpr (Conv == cvAlign) {
    return v >= dgtaTopLeft && v <= dgtaBottomRight;
  } else {
    return true;
  }
}

// ---------------------------------------------------------------------------------------------
// Generated dispatch: one call handler (method or property get) and one put handler per member,
// from the member rows and the control's own signatures.

using Handler = void (*)(TPlotvane& self, std::span<const TVariant> args, TVariant& result);

// MemFn takes a member pointer apart into its class, result and argument types. The const
// specialisation reuses the same parts, so const getters bind too.
template <typename F>
struct MemFn;
template <typename C, typename R, typename... A>
struct MemFn<R (C::*)(A...)> {
  using Class = C;
  using Result = R;
  using Args = std::tuple<A...>;
};
template <typename C, typename R, typename... A>
struct MemFn<R (C::*)(A...) const> : MemFn<R (C::*)(A...)> {};

// The object a member belongs to: TPlotvane's own, or the control (or its window base).
template <typename Class>
Class& TargetOf(TPlotvane& self) {
  // Members declared on TPlotvane run on the wrapper itself. Every other member runs on the
  // control, which also binds to a member of one of the control's base classes.
  if constexpr (std::is_same_v<Class, TPlotvane>) {
    return self;
  } else {
    return self.Control();
  }
}

template <TConversion Conv, typename R, auto Fn, typename... Ps, std::size_t... I>
void CallWith(TPlotvane& self, [[maybe_unused]] std::span<const TVariant> args, TVariant& result,
              std::index_sequence<I...>) {
  using F = MemFn<decltype(Fn)>;
  using Args = typename F::Args;
  auto& target = TargetOf<typename F::Class>(self);
  // Braced initialisation converts the arguments in order, so the first bad one is reported.
  [[maybe_unused]] std::tuple<typename Idl<Ps>::Value...> values{ArgFrom<Ps>(args, I)...};
  // A void member leaves the result empty, as Invoke reset it before dispatching.
  if constexpr (std::is_void_v<R>) {
    (target.*Fn)(ToControl<Conv, std::decay_t<std::tuple_element_t<I, Args>>>(
        std::get<I>(std::move(values)))...);
  } else {
    // The control's return value goes through FromControl and then Idl<R>::To to become the result
    // variant.
    result = Idl<R>::To(FromControl<Conv, typename Idl<R>::Value>(
        (target.*Fn)(ToControl<Conv, std::decay_t<std::tuple_element_t<I, Args>>>(
            std::get<I>(std::move(values)))...)));
  }
}

template <TConversion Conv, typename R, auto Fn, typename... Ps>
void Call(TPlotvane& self, std::span<const TVariant> args, TVariant& result) {
  static_assert(sizeof...(Ps) == std::tuple_size_v<typename MemFn<decltype(Fn)>::Args>,
                "the row's parameters match the member's");
  CallWith<Conv, R, Fn, Ps...>(self, args, result, std::index_sequence_for<Ps...>{});
}

// The new value is always the last argument; Invoke has already required exactly one more argument
// than the row has parameters. C is the getter's result type, which the value is converted to.
template <TConversion Conv, typename T, auto Getter, typename Setter>
void Put(TPlotvane& self, std::span<const TVariant> args, TVariant&) {
  using F = MemFn<decltype(Getter)>;
  using C = std::decay_t<typename F::Result>;
  auto& target = TargetOf<typename F::Class>(self);
  auto value = ArgFrom<T>(args, args.size() - 1);
  if (!Accepts<Conv>(value)) return;  // ignored, and the call still succeeds
  // Setter is the stateless lambda type made by PV_X, so it is default-constructed here and calls
  // Set followed by the member's name.
  Setter{}(target, ToControl<Conv, C>(std::move(value)));
}

// The entries follow kIPlotvaneMembers row for row, so one index from the lookup selects both the
// row and its handlers.
struct THandlers {
  Handler call;  // method, or property get
  Handler put;   // nullptr for methods and read-only properties
};

template <unsigned Flags, MemberKind Kind, TConversion Conv, typename T, auto Fn, typename Setter,
          typename... Ps>
constexpr THandlers Bind() {
  // Methods and read-only rows get no put handler, so Invoke answers a put on them with
  // member-not-found.
  if constexpr (Kind == MemberKind::Method || (Flags & mfReadOnly) != 0) {
    return {&Call<Conv, T, Fn, Ps...>, nullptr};
  } else {
    return {&Call<Conv, T, Fn, Ps...>, &Put<Conv, T, Fn, Setter>};
  }
}

// The row's Target column, Ctl or Own, is pasted onto PV_TARGET_CLASS_ to choose the class whose
// member is bound.
#define PV_TARGET_CLASS_Ctl TpvGraphControl
#define PV_TARGET_CLASS_Own TPlotvane
// Each parameter expands to a comma and its type, so the row's Params follow Setter in Bind's
// template arguments.
#define PV_P(Type, Name) , Type
// Each member row becomes one Bind<...>() initialiser, ending in a comma.
#define PV_X(Dispid, Name, Kind, Flags, Type, Conv, Target, Member, Help, Params) \
  Bind<Flags, MemberKind::Kind, Conv, Type, &PV_TARGET_CLASS_##Target::Member,    \
       decltype([](auto& target, auto&& value) {                                  \
         target.Set##Member(std::forward<decltype(value)>(value));                \
       }) Params>(),

const THandlers kHandlers[] = {PV_IPLOTVANE_MEMBERS(PV_X)};

#undef PV_X
#undef PV_P
#undef PV_TARGET_CLASS_Ctl
#undef PV_TARGET_CLASS_Own

// A row added to the table without a handler, or the reverse, fails to compile.
static_assert(std::size(kHandlers) == std::size(kIPlotvaneMembers));

// The event arguments.
std::int32_t ButtonBits(TMouseButton button) {
  // Left, right and middle map to 1, 2 and 4; any other button gives 0.
  switch (button) {
    case mbLeft:
      return 1;
    case mbRight:
      return 2;
    case mbMiddle:
      return 4;
  }
  return 0;
}

std::int32_t ShiftBits(TShiftState shift) {
  // For example, Shift and Ctrl held with the left button gives 1 | 8 | 16 = 25.
  std::int32_t bits = 0;
  if (shift & ssLeft) bits |= 1;
  if (shift & ssRight) bits |= 2;
  if (shift & ssMiddle) bits |= 4;
  if (shift & ssShift) bits |= 8;
  if (shift & ssCtrl) bits |= 16;
  if (shift & ssAlt) bits |= 32;
  return bits;  // the double-click flag has no bit here
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TPlotvane.

TPlotvane::TPlotvane(std::unique_ptr<WindowHost> host)
    : control_(std::make_shared<TpvGraphControl>(std::move(host))) {
  // The handlers capture this, which stays valid because TPlotvane can be neither copied nor
  // assigned.
  HookEvents();
}

TPlotvane::~TPlotvane() {
  // Font objects a host still holds keep the control alive; it must not call back into us.
  control_->OnMouseMove = nullptr;
  control_->OnMouseUp = nullptr;
  control_->OnMouseDown = nullptr;
  control_->OnClick = nullptr;
  control_->OnDblClick = nullptr;
}

HResult TPlotvane::GetIDOfName(std::string_view name, DispId& id) const {
  // The name is looked up to a row index, and the row's dispid is returned.
  if (const auto index = FindMemberIndex(name)) {
    id = kIPlotvaneMembers[*index].Id;
    return kS_OK;
  }
  return kDispE_UnknownName;
}

HResult TPlotvane::Invoke(DispId id, InvokeKind kind, std::span<const TVariant> args,
                          TVariant& result, TErrorInfo* error) {
  // The result is cleared first, so any failure below leaves it empty.
  result = TVariant();
  try {
    const auto index = FindMemberIndexByDispId(id);
    if (!index) ThrowMemberNotFound();
    const THandlers& handlers = kHandlers[*index];
    // Methods and property gets take exactly the row's parameters.
    std::size_t count = kIPlotvaneMembers[*index].Params.size();
    Handler handler = handlers.call;
    if (kind == InvokeKind::PropertyPut) {
      handler = handlers.put;
      ++count;
    }
    if (handler == nullptr) ThrowMemberNotFound();
    // No argument may be left out: the count must match exactly.
    if (args.size() != count) ThrowBadParamCount();
    handler(*this, args, result);
    return kS_OK;
  } catch (...) {
    // The result is cleared again so that a handler that failed partway returns nothing.
    result = TVariant();
    return FailedCall(kTypeLib.InterfaceId, error);
  }
}

void TPlotvane::AboutBox() {
  control_->Host().AboutBox("About Plotvane", "Plotvane 2.0\n" PV_WORD_SIZE_TEXT);
}

std::shared_ptr<IAutoObject> TPlotvane::Picture() {
  // The handle is new. If creating the picture object fails, the handle is deleted here; otherwise
  // the picture object owns it.
  const TBitmapHandle handle = control_->BMPHandle();
  try {
    return std::make_shared<TPictureObject>(handle);
  } catch (...) {
    DeleteBitmapHandle(handle);
    throw;
  }
}

std::shared_ptr<IAutoObject> TPlotvane::FontObject(TFont& font) {
  // The aliasing constructor points at the font but shares ownership of control_, so the font
  // object keeps the whole control alive.
  return std::make_shared<TFontObject>(std::shared_ptr<TFont>(control_, &font));
}

void TPlotvane::CopyFont(TFont& role, const std::shared_ptr<IAutoObject>& source) {
  // Any object other than a TFontObject, including a null one, is a type mismatch.
  const auto* font = dynamic_cast<const TFontObject*>(source.get());
  if (font == nullptr) ThrowTypeMismatch();
  // A font object has no colour and no angle: the role keeps its own.
  const TFont& from = font->Font();
  role.Name = from.Name;
  role.Height = from.Height;
  role.Style = from.Style;
}

#define PV_X(FontProperty, ColourProperty)                                      \
  std::shared_ptr<IAutoObject> TPlotvane::FontProperty() {                      \
    return FontObject(control_->FontProperty());                                \
  }                                                                             \
  void TPlotvane::Set##FontProperty(const std::shared_ptr<IAutoObject>& font) { \
    CopyFont(control_->FontProperty(), font);                                   \
  }
// This defines the font getter and setter for each of the seven text roles.
PV_AUTOMATION_FONTS(PV_X)
#undef PV_X

// ---------------------------------------------------------------------------------------------
// Events.

bool TPlotvane::Advise(TEventSink sink) {
  // Advise fails if a sink is already connected or the given function is empty.
  if (sink_ || !sink) return false;
  sink_ = std::move(sink);
  return true;
}

void TPlotvane::Unadvise() {
  sink_ = nullptr;
}

void TPlotvane::Fire(DispId event, std::span<const TVariant> args) {
  if (!sink_) return;
  // A copy, so that a sink may unadvise itself while it runs.
  const TEventSink sink = sink_;
  sink(event, args);
}

void TPlotvane::HookEvents() {
  control_->OnMouseMove = [this](TpvGraphControl&, TShiftState shift, int x, int y, double gx,
                                 double gy, TColor colour) {
    // The argument array is not built when no sink is connected.
    if (!sink_) return;
    const TVariant args[] = {ShiftBits(shift), x, y, static_cast<float>(gx), static_cast<float>(gy),
                             TOleColor{colour}};
    Fire(evOnMouseMove, args);
  };
  // A factory that returns a handler bound to one event dispid, so that mouse down and mouse up
  // share one body.
  const auto button = [this](DispId event) {
    return [this, event](TpvGraphControl&, TMouseButton b, TShiftState shift, int x, int y,
                         double gx, double gy, TColor colour) {
      if (!sink_) return;
      const TVariant args[] = {
          ButtonBits(b),          ShiftBits(shift), x, y, static_cast<float>(gx),
          static_cast<float>(gy), TOleColor{colour}};
      Fire(event, args);
    };
  };
  control_->OnMouseDown = button(evOnMouseDown);
  control_->OnMouseUp = button(evOnMouseUp);
  control_->OnClick = [this](TCustomControl&) { Fire(evOnClick, {}); };
  control_->OnDblClick = [this](TCustomControl&) { Fire(evOnDblClick, {}); };
}

// ---------------------------------------------------------------------------------------------
// Font and picture objects: a handful of properties each, served from small tables.

namespace {

// These identifiers are passed to FailedCall as the interface of a font or picture error.
constexpr std::string_view kFontDispId = "bef6e003-a874-101a-8bba-00aa00300cab";
constexpr std::string_view kPictureDispId = "7bf80981-bf32-101a-8bbb-00aa00300cab";

struct TObjectMember {
  DispId id;
  std::string_view name;
  bool readOnly;
};

// Dispid 1 is absent, so Name is 0, Size is 2, and the style flags run from 3 to 6.
constexpr TObjectMember kFontMembers[] = {{0, "Name", false},      {2, "Size", false},
                                          {3, "Bold", false},      {4, "Italic", false},
                                          {5, "Underline", false}, {6, "Strikethrough", false}};
constexpr TObjectMember kPictureMembers[] = {
    {0, "Handle", true}, {3, "Type", true}, {4, "Width", true}, {5, "Height", true}};

// The first entry whose name matches under SameAscii supplies the dispid.
HResult FindObjectMember(std::span<const TObjectMember> members, std::string_view name,
                         DispId& id) {
  for (const TObjectMember& m : members) {
    if (SameAscii(m.name, name)) {
      id = m.id;
      return kS_OK;
    }
  }
  return kDispE_UnknownName;
}

// Checks the call's shape against the table: gets take no argument, puts one.
void CheckObjectCall(std::span<const TObjectMember> members, DispId id, InvokeKind kind,
                     std::size_t argc) {
  // Because Invoke runs this check first, its switch sees only dispids in the table. The default
  // branch therefore handles 3 to 6 for fonts and 5 for pictures.
  for (const TObjectMember& m : members) {
    if (m.id != id) continue;
    const bool put = kind == InvokeKind::PropertyPut;
    // A put on a read-only member is reported as member-not-found, the same as an unknown dispid.
    if (put && m.readOnly) ThrowMemberNotFound();
    if (argc != (put ? 1u : 0u)) ThrowBadParamCount();
    return;
  }
  ThrowMemberNotFound();
}

void SetStyleBit(TFont& font, std::uint8_t bit, bool on) {
  // The result is cast back to 8 bits because ~bit promotes to int.
  font.Style = static_cast<std::uint8_t>(on ? (font.Style | bit) : (font.Style & ~bit));
}

}  // namespace

double TFontObject::Size() const {
  return font_->Size();
}

void TFontObject::SetSize(double points) {
  // This rejects NaN, infinities, zero, negative sizes and anything above 32767.
  if (!std::isfinite(points) || points <= 0 || points > 32767) {
    throw EOleError(kE_Unexpected, "Invalid property value.");
  }
  // Whole sizes go through TFont::SetSize. A fractional size sets Height = -round(points ×
  // kPixelsPerInch / 72); with 96 pixels per inch, 10.5 points gives -14.
  if (points == std::floor(points)) {
    font_->SetSize(static_cast<int>(points));
  } else {
    font_->Height = -static_cast<int>(std::lround(points * TFont::kPixelsPerInch / 72.0));
  }
}

HResult TFontObject::GetIDOfName(std::string_view name, DispId& id) const {
  return FindObjectMember(kFontMembers, name, id);
}

HResult TFontObject::Invoke(DispId id, InvokeKind kind, std::span<const TVariant> args,
                            TVariant& result, TErrorInfo* error) {
  result = TVariant();
  try {
    CheckObjectCall(kFontMembers, id, kind, args.size());
    TFont& font = *font_;
    const bool put = kind == InvokeKind::PropertyPut;
    switch (id) {
      case 0:
        if (put) {
          font.Name = VariantToString(args[0]);
        } else {
          result = font.Name;
        }
        break;
      case 2:
        if (put) {
          SetSize(VariantToR8(args[0]));
        } else {
          result = Size();
        }
        break;
      default: {
        // Dispids 3, 4, 5 and 6 index Bold, Italic, Underline and StrikeOut in turn.
        static constexpr std::uint8_t kBits[] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};
        const std::uint8_t bit = kBits[id - 3];
        if (put) {
          SetStyleBit(font, bit, VariantToBool(args[0]));
        } else {
          result = (font.Style & bit) != 0;
        }
        break;
      }
    }
    return kS_OK;
  } catch (...) {
    result = TVariant();
    return FailedCall(kFontDispId, error);
  }
}

TPictureObject::TPictureObject(TBitmapHandle handle) : handle_(handle) {
  // If the handle is not found, width and height stay 0, and so does the reported size.
  if (const auto bitmap = LookupBitmapHandle(handle)) {
    width_ = bitmap->Width();
    height_ = bitmap->Height();
  }
}

TPictureObject::~TPictureObject() {
  // A handle given up through Release is zero and is not deleted.
  if (handle_ != TBitmapHandle{}) DeleteBitmapHandle(handle_);
}

HResult TPictureObject::GetIDOfName(std::string_view name, DispId& id) const {
  return FindObjectMember(kPictureMembers, name, id);
}

HResult TPictureObject::Invoke(DispId id, InvokeKind kind, std::span<const TVariant> args,
                               TVariant& result, TErrorInfo* error) {
  result = TVariant();
  try {
    CheckObjectCall(kPictureMembers, id, kind, args.size());
    // HIMETRIC: hundredths of a millimetre, 2540 to the inch.
    const auto himetric = [](int pixels) {
      // At 96 pixels per inch, 96 pixels give 2540, and 100 pixels give 2645.83, which rounds to
      // 2646.
      return static_cast<std::int32_t>(std::lround(pixels * 2540.0 / 96.0));
    };
    switch (id) {
      case 0:
        result = static_cast<std::int32_t>(handle_);
        break;
      case 3:
        // The type is always 1, returned as a short.
        result = static_cast<std::int16_t>(1);
        break;
      case 4:
        result = himetric(width_);
        break;
      default:
        result = himetric(height_);
        break;
    }
    return kS_OK;
  } catch (...) {
    result = TVariant();
    return FailedCall(kPictureDispId, error);
  }
}

}  // namespace pv
