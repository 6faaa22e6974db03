// The function table of IPlotvane, generated from the member table: IUnknown's and IDispatch's
// seven entries, then one entry per method and a get and (unless read-only) a put per
// property, in the table's order. Each entry turns its C arguments into the layer's variants,
// calls the layer's one Invoke through TDrawObject::CallEntry, and writes the result back, so
// an early-bound caller gets exactly the conversions and errors a late-bound one gets.
//
// Sections: the seven entries of IUnknown and IDispatch; C types of the interface types; the
// member entries; the table.
#include <array>
#include <cstring>
#include <vector>

#include "com/ComDraw.h"
#include "com/Plotvane_h.h"

namespace pv::com {

namespace {

// Function pointers go into the table as plain addresses, as the system's own tables hold them.
template <typename F>
const void* Entry(F function) {
  static_assert(sizeof(F) == sizeof(const void*));
  const void* address = nullptr;
  std::memcpy(&address, &function, sizeof address);
  return address;
}

// ---------------------------------------------------------------------------------------------
// IUnknown and IDispatch through the IPlotvane face.

HRESULT STDMETHODCALLTYPE FaceQueryInterface(void* face, REFIID iid, void** out) {
  return TDrawObject::FromFace(face).QueryInterface(iid, out);
}
ULONG STDMETHODCALLTYPE FaceAddRef(void* face) {
  return TDrawObject::FromFace(face).AddRef();
}
ULONG STDMETHODCALLTYPE FaceRelease(void* face) {
  return TDrawObject::FromFace(face).Release();
}
HRESULT STDMETHODCALLTYPE FaceGetTypeInfoCount(void* face, UINT* count) {
  return TDrawObject::FromFace(face).GetTypeInfoCount(count);
}
HRESULT STDMETHODCALLTYPE FaceGetTypeInfo(void* face, UINT index, LCID lcid, ITypeInfo** info) {
  return TDrawObject::FromFace(face).GetTypeInfo(index, lcid, info);
}
HRESULT STDMETHODCALLTYPE FaceGetIDsOfNames(void* face, REFIID iid, LPOLESTR* names, UINT count,
                                            LCID lcid, DISPID* ids) {
  return TDrawObject::FromFace(face).GetIDsOfNames(iid, names, count, lcid, ids);
}
HRESULT STDMETHODCALLTYPE FaceInvoke(void* face, DISPID id, REFIID iid, LCID lcid, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                                     UINT* argErr) {
  return TDrawObject::FromFace(face).Invoke(id, iid, lcid, flags, params, result, excepInfo,
                                            argErr);
}

}  // namespace

}  // namespace pv::com

// The rows spell their types inside namespace idl, where BSTR, VARIANT_BOOL and the
// enumeration names are the tags, not the system's types (those are spelled ::BSTR here).
namespace pv::idl {

namespace {

using com::TDrawObject;

// ---------------------------------------------------------------------------------------------
// The C type of each interface type, how an argument of it becomes a variant, and how a result
// is written back.

template <typename T>
struct Abi;

template <>
struct Abi<void> {
  using In = std::nullptr_t;
  using Out = std::nullptr_t;
};

template <typename C, typename V, V (*FromVariantFn)(const TVariant&)>
struct AbiScalar {
  using In = C;
  using Out = C;
  static TVariant Arg(In v, TDrawObject&) { return TVariant(static_cast<V>(v)); }
  static void Result(const TVariant& r, Out* out, TDrawObject&) {
    *out = static_cast<C>(FromVariantFn(r));
  }
};

template <>
struct Abi<long> : AbiScalar<LONG, std::int32_t, VariantToI4> {};
template <>
struct Abi<short> : AbiScalar<SHORT, std::int16_t, VariantToI2> {};
template <>
struct Abi<float> : AbiScalar<FLOAT, float, VariantToR4> {};
template <>
struct Abi<double> : AbiScalar<DOUBLE, double, VariantToR8> {};

template <typename Enum>
struct AbiEnum {
  using In = Enum;
  using Out = Enum;
  static TVariant Arg(In v, TDrawObject&) { return TVariant(static_cast<std::int32_t>(v)); }
  static void Result(const TVariant& r, Out* out, TDrawObject&) {
    *out = static_cast<Enum>(VariantToI4(r));
  }
};
template <>
struct Abi<TxGraphType> : AbiEnum<::TxGraphType> {};
template <>
struct Abi<TxPenStyle> : AbiEnum<::TxPenStyle> {};
template <>
struct Abi<TxPointStyle> : AbiEnum<::TxPointStyle> {};
template <>
struct Abi<TxHelpType> : AbiEnum<::TxHelpType> {};
template <>
struct Abi<TxImageType> : AbiEnum<::TxImageType> {};
template <>
struct Abi<TxTextAlign> : AbiEnum<::TxTextAlign> {};
template <>
struct Abi<TxDateTimeFormat> : AbiEnum<::TxDateTimeFormat> {};
template <>
struct Abi<TxStackedTextAlign> : AbiEnum<::TxStackedTextAlign> {};

template <>
struct Abi<VARIANT_BOOL> {
  using In = ::VARIANT_BOOL;
  using Out = ::VARIANT_BOOL;
  // Spelled out: the system's VARIANT_TRUE names the type, which is the tag in here.
  static constexpr In kTrue = -1;
  static constexpr In kFalse = 0;
  static TVariant Arg(In v, TDrawObject&) { return TVariant(v != kFalse); }
  static void Result(const TVariant& r, Out* out, TDrawObject&) {
    *out = VariantToBool(r) ? kTrue : kFalse;
  }
};

template <>
struct Abi<OLE_COLOR> {
  using In = ::OLE_COLOR;
  using Out = ::OLE_COLOR;
  static TVariant Arg(In v, TDrawObject&) {
    return TVariant(TOleColor{static_cast<std::int32_t>(v)});
  }
  static void Result(const TVariant& r, Out* out, TDrawObject&) {
    *out = static_cast<::OLE_COLOR>(VariantToColor(r));
  }
};

template <>
struct Abi<BSTR> {
  using In = ::BSTR;
  using Out = ::BSTR;
  static TVariant Arg(In v, TDrawObject&) { return TVariant(com::FromBstr(v)); }
  static void Result(const TVariant& r, Out* out, TDrawObject&) {
    *out = com::ToBstr(VariantToString(r));
  }
};

template <>
struct Abi<VARIANT> {
  using In = ::VARIANT;
  using Out = ::VARIANT;
  static TVariant Arg(const In& v, TDrawObject& draw) {
    return com::FromVariant(v, draw.Bridge());
  }
  static void Result(const TVariant& r, Out* out, TDrawObject& draw) {
    com::ToVariant(r, *out, draw.Bridge());
  }
};

template <typename Interface>
struct AbiObject {
  using In = Interface*;
  using Out = Interface*;
  static TVariant Arg(In v, TDrawObject& draw) {
    return v == nullptr ? TVariant() : draw.Bridge().FromCom(v);
  }
  static void Result(const TVariant& r, Out* out, TDrawObject& draw) {
    const std::shared_ptr<IAutoObject>& object = r.Object();
    // The objects the bridge makes are the font and picture objects themselves.
    *out = object ? static_cast<Interface*>(draw.Bridge().ToCom(object)) : nullptr;
  }
};
template <>
struct Abi<IFontDisp> : AbiObject<::IFontDisp> {};
template <>
struct Abi<IPictureDisp> : AbiObject<::IPictureDisp> {};

// ---------------------------------------------------------------------------------------------
// The member entries. Ps are the row's parameter types, T its result or property type.

template <DispId Id, typename T, typename... Ps>
struct TEntries {
  template <typename... Values>
  static std::array<TVariant, sizeof...(Values)> Pack(Values&&... values) {
    return {std::forward<Values>(values)...};
  }

  // A method without a result.
  static HRESULT STDMETHODCALLTYPE Method(void* face, typename Abi<Ps>::In... args) {
    TDrawObject& draw = TDrawObject::FromFace(face);
    try {
      const auto values = Pack(Abi<Ps>::Arg(args, draw)...);
      TVariant result;
      return draw.CallEntry(Id, InvokeKind::Method, values, result);
    } catch (...) {
      return com::ReportCurrentException();
    }
  }

  // A method with a result or a property get: the result is the last, out parameter.
  template <InvokeKind Kind>
  static HRESULT STDMETHODCALLTYPE Get(void* face, typename Abi<Ps>::In... args,
                                       typename Abi<T>::Out* out) {
    if (out == nullptr) return E_POINTER;
    *out = {};
    TDrawObject& draw = TDrawObject::FromFace(face);
    try {
      const auto values = Pack(Abi<Ps>::Arg(args, draw)...);
      TVariant result;
      const HRESULT hr = draw.CallEntry(Id, Kind, values, result);
      if (FAILED(hr)) return hr;
      Abi<T>::Result(result, out, draw);
      return S_OK;
    } catch (...) {
      return com::ReportCurrentException();
    }
  }

  // A property put: the value comes after the row's parameters.
  static HRESULT STDMETHODCALLTYPE Put(void* face, typename Abi<Ps>::In... args,
                                       typename Abi<T>::In value) {
    TDrawObject& draw = TDrawObject::FromFace(face);
    try {
      const auto values = Pack(Abi<Ps>::Arg(args, draw)..., Abi<T>::Arg(value, draw));
      TVariant result;
      return draw.CallEntry(Id, InvokeKind::PropertyPut, values, result);
    } catch (...) {
      return com::ReportCurrentException();
    }
  }
};

template <MemberKind Kind, unsigned Flags, DispId Id, typename T, typename... Ps>
void AddRow(std::vector<const void*>& table) {
  using E = TEntries<Id, T, Ps...>;
  if constexpr (Kind == MemberKind::Method) {
    if constexpr (std::is_void_v<T>) {
      table.push_back(com::Entry(&E::Method));
    } else {
      table.push_back(com::Entry(&E::template Get<InvokeKind::Method>));
    }
  } else {
    table.push_back(com::Entry(&E::template Get<InvokeKind::PropertyGet>));
    if constexpr ((Flags & mfReadOnly) == 0) table.push_back(com::Entry(&E::Put));
  }
}

void AddMembers(std::vector<const void*>& table) {
#define PV_P(Type, Name) , Type
#define PV_X(Dispid, Name, Kind, Flags, Type, Conv, Target, Member, Help, Params) \
  AddRow<MemberKind::Kind, (Flags), Dispid, Type Params>(table);
  PV_IPLOTVANE_MEMBERS(PV_X)
#undef PV_X
#undef PV_P
}

}  // namespace

}  // namespace pv::idl

namespace pv::com {

// ---------------------------------------------------------------------------------------------
// The table.

std::span<const void* const> PlotvaneFunctionTable() {
  static const std::vector<const void*> table = [] {
    std::vector<const void*> entries = {
        Entry(&FaceQueryInterface),   Entry(&FaceAddRef),        Entry(&FaceRelease),
        Entry(&FaceGetTypeInfoCount), Entry(&FaceGetTypeInfo),   Entry(&FaceGetIDsOfNames),
        Entry(&FaceInvoke)};
    idl::AddMembers(entries);
    return entries;
  }();
  return table;
}

}  // namespace pv::com
