// Sections: texts; variants in; variants out; failures.
#include "com/ComBoundary.h"

#include <oleauto.h>

#include <cstring>
#include <new>
#include <vector>

#include "automation/PlotvaneImpl1.h"
#include "automation/PlotvaneTypeLib.h"
#include "com/Plotvane_h.h"

namespace pv::com {

// ---------------------------------------------------------------------------------------------
// Texts.

std::string FromBstr(BSTR text) {
  // A null BSTR yields the empty text. The length comes from SysStringLen rather than the
  // terminator, so any embedded null characters are converted along with the rest.
  if (text == nullptr) return {};
  return WideToUtf8(std::wstring_view(text, SysStringLen(text)));
}

BSTR ToBstr(std::string_view text) {
  const std::wstring wide = Utf8ToWide(text);
  // The length is passed explicitly, so embedded nulls in the UTF-8 text survive the trip. The
  // caller owns the returned BSTR and must free it.
  BSTR out = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  if (out == nullptr) throw std::bad_alloc();
  return out;
}

// ---------------------------------------------------------------------------------------------
// Variants in.

namespace {

// Marked noreturn so the switch in FromVariant can end on Mismatch() without a return statement
// after it.
[[noreturn]] void Mismatch() {
  throw EOleError(kDispE_TypeMismatch, "Type mismatch.");
}

// Owns a VARIANT for the length of a conversion.
struct TVariantCopy {
  // VariantInit in the constructor makes `v` VT_EMPTY, so the destructor's VariantClear is
  // harmless even when VariantCopyInd fails. Copying is deleted so VariantClear runs exactly once.
  VARIANT v;
  TVariantCopy() { VariantInit(&v); }
  ~TVariantCopy() { VariantClear(&v); }
  TVariantCopy(const TVariantCopy&) = delete;
  TVariantCopy& operator=(const TVariantCopy&) = delete;
};

TByteArray FromSafeArray(SAFEARRAY* array) {
  // Only a one-dimensional array is accepted; a null or multi-dimensional array is a type
  // mismatch.
  if (array == nullptr || SafeArrayGetDim(array) != 1) Mismatch();
  LONG lower = 0;
  // These defaults describe an empty array (upper below lower), which holds if the bound calls
  // leave them unwritten.
  LONG upper = -1;
  SafeArrayGetLBound(array, 1, &lower);
  SafeArrayGetUBound(array, 1, &upper);
  auto data = std::make_shared<std::vector<std::uint8_t>>();
  if (upper >= lower) {
    void* bytes = nullptr;
    if (FAILED(SafeArrayAccessData(array, &bytes))) Mismatch();
    const auto* begin = static_cast<const std::uint8_t*>(bytes);
    // The element count is upper minus lower plus one. For example, bounds 1..4 give 4 bytes
    // copied out of the locked data.
    data->assign(begin, begin + (static_cast<std::size_t>(upper) - lower + 1));
    SafeArrayUnaccessData(array);
  }
  // The lower bound is kept with the bytes, so ToSafeArray can recreate an array with the same
  // indexing.
  return TByteArray{std::move(data), static_cast<std::int32_t>(lower)};
}

// Integers wider than 32 bits travel as doubles; the layer's conversions range-check them.
TVariant FromWide(double value) {
  // A double holds integers exactly only up to 2^53, so larger VT_I8 or VT_UI8 values arrive
  // rounded.
  return TVariant(value);
}

}  // namespace

TVariant FromVariant(const VARIANT& value, TObjectBridge& bridge) {
  // A by-ref value is copied through its reference into an owned temporary and converted again.
  // The copy is no longer by-ref, so the recursion is one level deep.
  if ((V_VT(&value) & VT_BYREF) != 0) {
    TVariantCopy copy;
    if (FAILED(VariantCopyInd(&copy.v, const_cast<VARIANT*>(&value)))) Mismatch();
    return FromVariant(copy.v, bridge);
  }
  switch (V_VT(&value)) {
    case VT_EMPTY:
    case VT_NULL:
      return TVariant();
    case VT_BOOL:
      return TVariant(V_BOOL(&value) != VARIANT_FALSE);
    case VT_I1:
      return TVariant(static_cast<std::int16_t>(V_I1(&value)));
    case VT_UI1:
      // VT_UI1 (0..255) fits int16, so it is widened there alongside VT_I1.
      return TVariant(static_cast<std::int16_t>(V_UI1(&value)));
    case VT_I2:
      return TVariant(static_cast<std::int16_t>(V_I2(&value)));
    case VT_UI2:
      // VT_UI2 goes to int32 because values such as 65535 exceed int16's limit of 32767.
      return TVariant(static_cast<std::int32_t>(V_UI2(&value)));
    case VT_I4:
      return TVariant(static_cast<std::int32_t>(V_I4(&value)));
    case VT_INT:
      return TVariant(static_cast<std::int32_t>(V_INT(&value)));
    case VT_UI4:
      // VT_UI4 values such as 4294967295 exceed int32, so they take the double path.
      return FromWide(static_cast<double>(V_UI4(&value)));
    case VT_UINT:
      return FromWide(static_cast<double>(V_UINT(&value)));
    case VT_I8:
      return FromWide(static_cast<double>(V_I8(&value)));
    case VT_UI8:
      return FromWide(static_cast<double>(V_UI8(&value)));
    case VT_R4:
      return TVariant(V_R4(&value));
    case VT_R8:
    // A DATE is a double in the same union slot, so it arrives as its raw day count.
    case VT_DATE:
      return TVariant(V_R8(&value));
    case VT_CY:
      // Currency is a 64-bit integer scaled by 10000. For example, int64 12345 becomes 1.2345.
      return TVariant(static_cast<double>(V_CY(&value).int64) / 10000.0);
    case VT_BSTR:
      return TVariant(FromBstr(V_BSTR(&value)));
    case VT_DISPATCH:
    case VT_UNKNOWN:
      // A null object pointer of either kind becomes the empty value rather than reaching the
      // bridge.
      if (V_UNKNOWN(&value) == nullptr) return TVariant();
      return bridge.FromCom(V_UNKNOWN(&value));
    // Only byte arrays are accepted; arrays of any other element type fall to the default and
    // mismatch.
    case VT_ARRAY | VT_UI1:
      return TVariant(FromSafeArray(V_ARRAY(&value)));
    default:
      Mismatch();
  }
}

// ---------------------------------------------------------------------------------------------
// Variants out.

SAFEARRAY* ToSafeArray(const TByteArray& bytes) {
  // The element count and the lower bound both come from the TByteArray, so a lower bound read in
  // by FromSafeArray is restored.
  SAFEARRAYBOUND bound{static_cast<ULONG>(bytes.Size()), bytes.LowerBound};
  SAFEARRAY* array = SafeArrayCreate(VT_UI1, 1, &bound);
  if (array == nullptr) throw std::bad_alloc();
  if (bytes.Size() > 0) {
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data))) {
      // The new array is destroyed before throwing, so a failed lock does not leak it.
      SafeArrayDestroy(array);
      throw std::bad_alloc();
    }
    std::memcpy(data, bytes.Bytes().data(), bytes.Size());
    SafeArrayUnaccessData(array);
  }
  return array;
}

void ToVariant(const TVariant& value, VARIANT& out, TObjectBridge& bridge) {
  // Each branch writes the value before the type. If ToBstr or ToSafeArray throws, `out` is still
  // VT_EMPTY, and clearing it stays harmless.
  VariantInit(&out);
  value.Visit([&](const auto& v) {
    using T = std::decay_t<decltype(v)>;
    if constexpr (std::is_same_v<T, std::monostate>) {
      V_VT(&out) = VT_EMPTY;
    } else if constexpr (std::is_same_v<T, bool>) {
      V_BOOL(&out) = v ? VARIANT_TRUE : VARIANT_FALSE;
      V_VT(&out) = VT_BOOL;
    } else if constexpr (std::is_same_v<T, std::int16_t>) {
      V_I2(&out) = v;
      V_VT(&out) = VT_I2;
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
      V_I4(&out) = v;
      V_VT(&out) = VT_I4;
    } else if constexpr (std::is_same_v<T, TOleColor>) {
      V_I4(&out) = v.Value;
      V_VT(&out) = VT_I4;
    } else if constexpr (std::is_same_v<T, float>) {
      V_R4(&out) = v;
      V_VT(&out) = VT_R4;
    } else if constexpr (std::is_same_v<T, double>) {
      V_R8(&out) = v;
      V_VT(&out) = VT_R8;
    } else if constexpr (std::is_same_v<T, std::string>) {
      V_BSTR(&out) = ToBstr(v);
      V_VT(&out) = VT_BSTR;
    } else if constexpr (std::is_same_v<T, TByteArray>) {
      V_ARRAY(&out) = ToSafeArray(v);
      V_VT(&out) = VT_ARRAY | VT_UI1;
    } else {
      // Every other alternative must be the object pointer. Adding an alternative to TVariant
      // fails to compile here until this visitor handles it.
      static_assert(std::is_same_v<T, std::shared_ptr<IAutoObject>>);
      // A null object leaves as VT_DISPATCH with a null pointer. Otherwise the VARIANT holds the
      // new reference that ToCom returns.
      V_DISPATCH(&out) = v ? bridge.ToCom(v) : nullptr;
      V_VT(&out) = VT_DISPATCH;
    }
  });
}

// ---------------------------------------------------------------------------------------------
// Failures.

namespace {

bool IsDispatchError(HRESULT code) {
  // The top 16 bits select failures in the dispatch facility. For example, DISP_E_TYPEMISMATCH
  // (0x80020005) matches, while E_FAIL (0x80004005) does not.
  return (static_cast<std::uint32_t>(code) & 0xFFFF0000u) == 0x80020000u;
}

// The error object for the calling thread; a failure to make one leaves the code alone.
void SetThreadError(const TErrorInfo& error) {
  ICreateErrorInfo* create = nullptr;
  // Without an error object the caller still returns the code, so the failure is dropped silently
  // here.
  if (FAILED(CreateErrorInfo(&create))) return;
  const std::wstring source = Utf8ToWide(error.Source);
  const std::wstring description = Utf8ToWide(error.Description);
  create->SetGUID(IID_IPlotvane);
  create->SetSource(const_cast<LPOLESTR>(source.c_str()));
  create->SetDescription(const_cast<LPOLESTR>(description.c_str()));
  create->SetHelpContext(0);
  IErrorInfo* info = nullptr;
  if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
    // SetErrorInfo keeps its own reference, so the local one is released right after.
    SetErrorInfo(0, info);
    info->Release();
  }
  create->Release();
}

}  // namespace

HRESULT ReportFailure(const TErrorInfo& error, EXCEPINFO* excepInfo, UINT* argErr,
                      UINT argCount) {
  const HRESULT code = static_cast<HRESULT>(error.Code);
  // The thread's error object is set before the branch, so early-bound and late-bound callers both
  // get it.
  SetThreadError(error);
  if (excepInfo == nullptr) return code;
  if (IsDispatchError(code)) {
    if (argErr != nullptr && error.ArgumentError >= 0 &&
        static_cast<UINT>(error.ArgumentError) < argCount) {
      *argErr = argCount - 1 - static_cast<UINT>(error.ArgumentError);
    }
    return code;
  }
  // Zeroing leaves the help fields and the deferred fill-in callback null.
  std::memset(excepInfo, 0, sizeof *excepInfo);
  excepInfo->scode = code;
  // If the second allocation fails, the source text is kept and the description stays null.
  try {
    excepInfo->bstrSource = ToBstr(error.Source);
    excepInfo->bstrDescription = ToBstr(error.Description);
  } catch (...) {
    // Without memory for the texts the code alone still tells the host what happened.
  }
  // DISP_E_EXCEPTION tells the host to read `excepInfo`, whose `scode` carries the real code.
  return DISP_E_EXCEPTION;
}

HRESULT ReportCurrentException(EXCEPINFO* excepInfo, UINT* argErr, UINT argCount) {
  TErrorInfo error;
  // The error is built by FailedCall against the type library's interface id. Because it handles
  // the current exception, this must run inside a catch block.
  FailedCall(kTypeLib.InterfaceId, &error);
  return ReportFailure(error, excepInfo, argErr, argCount);
}

}  // namespace pv::com
