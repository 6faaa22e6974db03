// A compiled client of Plotvane.dll that binds early through the generated header: it walks
// the function table in order and compares every entry with the same call through
// IDispatch::Invoke, and checks the byte arrays, the picture, the bitmap handle, the error
// object, the connection point, the type information, the exports and the version resource,
// and that 10,000 create/draw/export/release cycles leave nothing behind.
//
// The DLL is loaded from beside this program without registration. PV_COM_REFERENCE_DIR names
// a folder with the Linux build's reference.bmp and the chart scripts (scripts/test-com sets
// it); without it the comparison with the Linux bytes is skipped.
//
// Sections: loading the DLL; values and calls; the function-table walk; byte arrays and
// pictures; errors; connection points and type information; the module; cycles.
#include <gtest/gtest.h>

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "automation/PlotvaneTypeLib.h"
#include "com/Plotvane_h.h"
#include "win32_test_support.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Loading the DLL.

using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
using CanUnloadNowFn = HRESULT(STDAPICALLTYPE*)();

// The DLL names the word size it was built for: the version resource and the About box.
const wchar_t* const kWordSize = sizeof(void*) == 8 ? L"64 bit" : L"32 bit";

// PV_PLOTVANE_DLL names the DLL (CTest sets it); otherwise it is looked for beside the program.
HMODULE LoadPlotvane() {
  // LoadLibraryA with a bare file name looks in the program's own folder first. A path given
  // through the environment may use forward slashes; the loop turns them into backslashes, so
  // "C:/out/Plotvane.dll" is loaded as "C:\out\Plotvane.dll".
  std::string path = "Plotvane.dll";
  if (const char* given = std::getenv("PV_PLOTVANE_DLL")) path = given;
  for (char& c : path) c = c == '/' ? '\\' : c;
  return LoadLibraryA(path.c_str());
}

// An export as a plain function pointer, to be cast to its real type.
using AnyFn = void (*)();
// Returns null when the DLL has no export of that name. Callers cast the result to the export's
// real signature before calling it.
AnyFn Proc(HMODULE dll, const char* name) {
  return reinterpret_cast<AnyFn>(GetProcAddress(dll, name));
}

// Members are initialized in declaration order, so dll is loaded before the two exports are looked
// up in it.
struct TModule {
  HMODULE dll = LoadPlotvane();
  GetClassObjectFn getClassObject =
      reinterpret_cast<GetClassObjectFn>(Proc(dll, "DllGetClassObject"));
  CanUnloadNowFn canUnloadNow =
      reinterpret_cast<CanUnloadNowFn>(Proc(dll, "DllCanUnloadNow"));
};

// A function-local static: the DLL is loaded on the first call from any test and stays loaded for
// the whole run, so every test asks DllCanUnloadNow about the same module.
TModule& Module() {
  static TModule module;
  return module;
}

class ComEnvironment : public ::testing::Environment {
 public:
  // OleInitialize runs once before the first test and OleUninitialize once after the last, so
  // every test runs in an initialized single-threaded apartment.
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }
  void TearDown() override { OleUninitialize(); }
};
// Registered during static initialization so that it is in place before the tests run; Google Test
// takes ownership of the environment object.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ComEnvironment);

// A reference that releases itself.
template <typename T>
class Ref {
 public:
  Ref() = default;
  explicit Ref(T* p) : p_(p) {}
  ~Ref() { Reset(); }
  // Copies are deleted so that each held reference is released exactly once.
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  void Reset() {
    if (p_ != nullptr) p_->Release();
    p_ = nullptr;
  }
  // Any pointer already held is released before its address is handed out, so reusing a Ref as an
  // out-parameter never leaks the old reference; the callee's returned reference becomes owned.
  T** Out() {
    Reset();
    return &p_;
  }
  void** OutVoid() { return reinterpret_cast<void**>(Out()); }
  T* operator->() const { return p_; }
  T* Get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// Goes straight through the DLL's DllGetClassObject, without the registry. Returns null if no
// factory comes back; otherwise returns the object's reference for the caller to release. The
// factory is released as soon as the object exists.
IPlotvane* NewDrawRaw() {
  IClassFactory* factory = nullptr;
  if (FAILED(Module().getClassObject(CLSID_Draw, IID_IClassFactory,
                                     reinterpret_cast<void**>(&factory)))) {
    return nullptr;
  }
  IPlotvane* draw = nullptr;
  factory->CreateInstance(nullptr, IID_IPlotvane, reinterpret_cast<void**>(&draw));
  factory->Release();
  return draw;
}

// Each Draw owns a new, separate object; tests check it with operator bool where creation matters.
struct Draw : Ref<IPlotvane> {
  Draw() : Ref<IPlotvane>(NewDrawRaw()) {}
};

// Each byte becomes one wide character, so this suits ASCII text such as member names and script
// values.
std::wstring Wide(const char* text) {
  return std::wstring(text, text + std::strlen(text));
}

// ---------------------------------------------------------------------------------------------
// Values and calls. A VARIANT that clears itself.

struct Var {
  VARIANT v;
  // VariantInit marks the VARIANT VT_EMPTY, so the destructor's VariantClear is harmless when
  // nothing was stored; anything stored in it is owned and freed there.
  Var() { VariantInit(&v); }
  ~Var() { VariantClear(&v); }
  Var(const Var&) = delete;
  Var& operator=(const Var&) = delete;
};

// Calls by dispid through IDispatch::Invoke; `args` in declaration order.
struct TLateResult {
  HRESULT hr = S_OK;
  Var value;
  // Invoke fills this only when it returns DISP_E_EXCEPTION. Zero-initialization means the
  // destructor's SysFreeString calls see null pointers otherwise.
  EXCEPINFO excep{};
  // Invoke sets this for argument errors, counted in rgvarg order, that is, from the last
  // argument.
  UINT argErr = 0;
  ~TLateResult() {
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);
  }
};

void Late(IDispatch* object, DISPID id, WORD flags, std::vector<VARIANT> args, TLateResult& out) {
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPID named = DISPID_PROPERTYPUT;
  const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  DISPPARAMS params{reversed.data(), put ? &named : nullptr, static_cast<UINT>(reversed.size()),
                    put ? 1u : 0u};
  out.hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                          put ? nullptr : &out.value.v, &out.excep, &out.argErr);
}

// Returns an empty vector for any VARIANT that is not a byte array. The count is hi - lo + 1, so
// bounds 1..54 give 54 bytes. The lower bound goes to *lower when asked for, so callers can check
// that arrays begin at 1.
std::vector<std::uint8_t> Bytes(const VARIANT& v, LONG* lower = nullptr) {
  std::vector<std::uint8_t> bytes;
  if (V_VT(&v) != (VT_ARRAY | VT_UI1)) return bytes;
  LONG lo = 0, hi = -1;
  SafeArrayGetLBound(V_ARRAY(&v), 1, &lo);
  SafeArrayGetUBound(V_ARRAY(&v), 1, &hi);
  if (lower != nullptr) *lower = lo;
  void* data = nullptr;
  SafeArrayAccessData(V_ARRAY(&v), &data);
  bytes.assign(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + (hi - lo + 1));
  SafeArrayUnaccessData(V_ARRAY(&v));
  return bytes;
}

// Fonts and pictures compare by what they show; everything else by value and kind.
std::string Describe(const VARIANT& v) {
  if (V_VT(&v) == VT_DISPATCH && V_DISPATCH(&v) != nullptr) {
    Ref<IFont> font;
    // A font becomes its name's length, its size in CY units of 1/10000 point and its bold flag. A
    // 14-point face with a 15-character name gives "font 15 140000" followed by the flag.
    if (SUCCEEDED(V_DISPATCH(&v)->QueryInterface(IID_IFont, font.OutVoid()))) {
      BSTR name = nullptr;
      CY size{};
      BOOL bold = FALSE;
      font->get_Name(&name);
      font->get_Size(&size);
      font->get_Bold(&bold);
      std::string text = "font " + std::to_string(SysStringLen(name)) + " " +
                         std::to_string(size.int64) + " " + std::to_string(bold);
      SysFreeString(name);
      return text;
    }
    Ref<IPicture> picture;
    // A picture compares by its HIMETRIC width and height only; an object that is neither a font
    // nor a picture is just "object".
    if (SUCCEEDED(V_DISPATCH(&v)->QueryInterface(IID_IPicture, picture.OutVoid()))) {
      OLE_XSIZE_HIMETRIC w = 0;
      OLE_YSIZE_HIMETRIC h = 0;
      picture->get_Width(&w);
      picture->get_Height(&h);
      return "picture " + std::to_string(w) + "x" + std::to_string(h);
    }
    return "object";
  }
  // A byte array becomes its lower bound, its length and its first two bytes, so a 54-byte BMP
  // starting at index 1 gives "bytes 1 54 BM".
  if (V_VT(&v) == (VT_ARRAY | VT_UI1)) {
    LONG lower = 0;
    const auto bytes = Bytes(v, &lower);
    return "bytes " + std::to_string(lower) + " " + std::to_string(bytes.size()) + " " +
           std::string(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 2));
  }
  Var text;
  // Every other value is converted to text, with VARIANT_ALPHABOOL giving "True"/"False" for
  // booleans, and prefixed with its type. So VT_I4 3 and VT_R8 3 describe differently: "vt 3 3"
  // against "vt 5 3". A value that will not convert compares by type alone.
  if (FAILED(VariantChangeType(&text.v, const_cast<VARIANT*>(&v), VARIANT_ALPHABOOL, VT_BSTR))) {
    return "vt " + std::to_string(V_VT(&v));
  }
  const std::wstring w(V_BSTR(&text.v), SysStringLen(V_BSTR(&text.v)));
  return "vt " + std::to_string(V_VT(&v)) + " " + std::string(w.begin(), w.end());
}

// ---------------------------------------------------------------------------------------------
// The function-table walk. Every row of the member table, in order: a method, or a property's
// get and then (when it has one) its put, called early on one object and late on a twin that
// went through the same calls. The rows are expanded inside namespace idl, where their type
// names are the table's tags; the system's types are spelled with ::.

}  // namespace

namespace pv::idl {
namespace {

// The state of one walk. early and late get the same calls in the same order, one object through
// the vtable and the other through Invoke. entries counts one per method or get and one per put.
struct TWalk {
  IPlotvane* early;
  IPlotvane* late;
  ::IFontDisp* font;  // the font handed to font puts
  int entries = 0;
};

// A sample argument of each interface type, early (its C type) and late (a VARIANT).
template <typename T>
struct Sample;
// Late builds a double and converts it in place to the row's variant type, so Value 3 becomes
// VT_I4 3 for long or VT_R4 3.0 for float; enum rows use 1.
template <typename C, VARTYPE Vt, int Value = 3>
struct SampleScalar {
  static C Early(TWalk&) { return static_cast<C>(Value); }
  static ::VARIANT Late(TWalk& w) {
    ::VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_R8;
    V_R8(&v) = static_cast<double>(Early(w));
    VariantChangeType(&v, &v, 0, Vt);
    return v;
  }
};
template <> struct Sample<long> : SampleScalar<LONG, VT_I4> {};
template <> struct Sample<short> : SampleScalar<SHORT, VT_I2> {};
template <> struct Sample<float> : SampleScalar<FLOAT, VT_R4> {};
template <> struct Sample<double> : SampleScalar<DOUBLE, VT_R8> {};
template <> struct Sample<OLE_COLOR> : SampleScalar<::OLE_COLOR, VT_I4> {};
template <> struct Sample<TxGraphType> : SampleScalar<::TxGraphType, VT_I4, 1> {};
template <> struct Sample<TxPenStyle> : SampleScalar<::TxPenStyle, VT_I4, 1> {};
template <> struct Sample<TxPointStyle> : SampleScalar<::TxPointStyle, VT_I4, 1> {};
template <> struct Sample<TxHelpType> : SampleScalar<::TxHelpType, VT_I4, 1> {};
template <> struct Sample<TxImageType> : SampleScalar<::TxImageType, VT_I4, 1> {};
template <> struct Sample<TxTextAlign> : SampleScalar<::TxTextAlign, VT_I4, 1> {};
template <> struct Sample<TxDateTimeFormat> : SampleScalar<::TxDateTimeFormat, VT_I4, 1> {};
template <> struct Sample<TxStackedTextAlign> : SampleScalar<::TxStackedTextAlign, VT_I4, 1> {};
template <>
struct Sample<VARIANT_BOOL> {
  // -1 is VARIANT_TRUE, the form a late-bound caller passes.
  static ::VARIANT_BOOL Early(TWalk&) { return -1; }
  static ::VARIANT Late(TWalk&) {
    ::VARIANT v;
    V_VT(&v) = VT_BOOL;
    V_BOOL(&v) = -1;
    return v;
  }
};
template <>
struct Sample<BSTR> {
  // A file name without an extension: SaveToFile and AddCursor fail the same way both ways.
  static ::BSTR Early(TWalk&) { return SysAllocString(L"sample"); }
  // The VARIANT owns the new string, and the VariantClear after the late call frees it.
  static ::VARIANT Late(TWalk& w) {
    ::VARIANT v;
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = Early(w);
    return v;
  }
};
template <>
struct Sample<IFontDisp> {
  static ::IFontDisp* Early(TWalk& w) { return w.font; }
  // One reference is added because the VariantClear after the late call releases one; the walk's
  // own reference to the font is left as it was.
  static ::VARIANT Late(TWalk& w) {
    ::VARIANT v;
    V_VT(&v) = VT_DISPATCH;
    V_DISPATCH(&v) = w.font;
    w.font->AddRef();
    return v;
  }
};

// The early result as a VARIANT of the kind a late-bound caller gets: T is the row's type.
template <typename T, typename C>
::VARIANT AsVariant(C value) {
  ::VARIANT v;
  VariantInit(&v);
  // VARIANT_BOOL is checked by the row's type T, not by the C type: ::VARIANT_BOOL is a short and
  // would otherwise come out as VT_I2.
  if constexpr (std::is_same_v<T, VARIANT_BOOL>) {
    V_VT(&v) = VT_BOOL;
    V_BOOL(&v) = value;
  } else if constexpr (std::is_same_v<C, ::BSTR>) {
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = value;
  } else if constexpr (std::is_same_v<C, ::VARIANT>) {
    // A VARIANT result is taken over whole, with its contents.
    v = value;
  } else if constexpr (std::is_pointer_v<C>) {
    // Any other pointer is an object reference returned by a get. The VARIANT takes over that
    // reference, which the VariantClear in WalkRow releases.
    V_VT(&v) = VT_DISPATCH;
    V_DISPATCH(&v) = value;
  } else if constexpr (std::is_same_v<C, FLOAT>) {
    V_VT(&v) = VT_R4;
    V_R4(&v) = value;
  } else if constexpr (std::is_same_v<C, DOUBLE>) {
    V_VT(&v) = VT_R8;
    V_R8(&v) = value;
  } else if constexpr (std::is_same_v<C, SHORT>) {
    V_VT(&v) = VT_I2;
    V_I2(&v) = value;
  } else {
    // LONG, OLE_COLOR and the enum types all arrive here as VT_I4.
    V_VT(&v) = VT_I4;
    V_I4(&v) = static_cast<LONG>(value);
  }
  return v;
}

// Maps a row's type tag to the C type the early get writes through its out-pointer.
template <typename T>
struct CType;
template <> struct CType<long> { using type = LONG; };
template <> struct CType<short> { using type = SHORT; };
template <> struct CType<float> { using type = FLOAT; };
template <> struct CType<double> { using type = DOUBLE; };
template <> struct CType<VARIANT_BOOL> { using type = ::VARIANT_BOOL; };
template <> struct CType<BSTR> { using type = ::BSTR; };
template <> struct CType<OLE_COLOR> { using type = ::OLE_COLOR; };
template <> struct CType<IFontDisp> { using type = ::IFontDisp*; };
template <> struct CType<IPictureDisp> { using type = ::IPictureDisp*; };
template <> struct CType<VARIANT> { using type = ::VARIANT; };
template <> struct CType<TxGraphType> { using type = ::TxGraphType; };
template <> struct CType<TxPenStyle> { using type = ::TxPenStyle; };
template <> struct CType<TxPointStyle> { using type = ::TxPointStyle; };
template <> struct CType<TxHelpType> { using type = ::TxHelpType; };
template <> struct CType<TxImageType> { using type = ::TxImageType; };
template <> struct CType<TxTextAlign> { using type = ::TxTextAlign; };
template <> struct CType<TxDateTimeFormat> { using type = ::TxDateTimeFormat; };
template <> struct CType<TxStackedTextAlign> { using type = ::TxStackedTextAlign; };

// Compares the early outcome with the late one: the same success, or the same failure code
// (DISP_E_EXCEPTION carries it in EXCEPINFO), and the same result.
void Compare(const std::string& what, HRESULT early, ::VARIANT& earlyValue, TLateResult& late,
             DispId id) {
  SCOPED_TRACE(what);
  // When Invoke reports DISP_E_EXCEPTION, the object's own code is in excep.scode. That is what
  // matches the early HRESULT, so a late DISP_E_EXCEPTION carrying E_INVALIDARG equals an early
  // E_INVALIDARG.
  const HRESULT lateCode = late.hr == DISP_E_EXCEPTION ? late.excep.scode : late.hr;
  EXPECT_EQ(early, lateCode);
  // Values are compared only when both sides succeeded; once the codes are equal, a failure on one
  // side means a failure on both.
  if (FAILED(early) || FAILED(late.hr)) return;
  if (id == 14) {  // BMPHandle: two new handles, each the caller's to delete
    // Each call makes a different handle, so only their presence is checked before both are
    // deleted here.
    EXPECT_NE(V_I4(&earlyValue), 0);
    EXPECT_NE(V_I4(&late.value.v), 0);
    DeleteObject(reinterpret_cast<HGDIOBJ>(static_cast<INT_PTR>(V_I4(&earlyValue))));
    DeleteObject(reinterpret_cast<HGDIOBJ>(static_cast<INT_PTR>(V_I4(&late.value.v))));
    return;
  }
  EXPECT_EQ(Describe(earlyValue), Describe(late.value.v));
}

// One row: `call` calls the method or the property's get by name, `put` the property's put
// (E_NOTIMPL where the interface has none).
template <MemberKind Kind, unsigned Flags, DispId Id, typename T, typename... Ps, typename Call,
          typename Put>
void WalkRow(TWalk& w, const char* name, Call call, Put put) {
  // AboutBox opens a modal dialog; it has a test of its own.
  if (Id == DISPID_ABOUTBOX) {
    // AboutBox is counted but not called, so the total still includes its entry.
    w.entries += 1;
    return;
  }
  {
    ::VARIANT earlyValue;
    VariantInit(&earlyValue);
    HRESULT hr = S_OK;
    if constexpr (std::is_void_v<T>) {
      // Each Sample<Ps>::Early(w) supplies one argument per parameter type. A get adds its
      // out-pointer last, so a long row with one short index calls p->get_Name(3, &out).
      hr = call(w.early, Sample<Ps>::Early(w)...);
    } else {
      typename CType<T>::type out{};
      hr = call(w.early, Sample<Ps>::Early(w)..., &out);
      // The early value becomes a VARIANT only on success; on failure it stays VT_EMPTY, like the
      // late result.
      if (SUCCEEDED(hr)) earlyValue = AsVariant<T>(out);
    }
    // The same samples again as VARIANTs, in declaration order; Late reverses them.
    std::vector<::VARIANT> args{Sample<Ps>::Late(w)...};
    TLateResult late;
    Late(w.late, Id, Kind == MemberKind::Method ? DISPATCH_METHOD : DISPATCH_PROPERTYGET, args,
         late);
    for (::VARIANT& v : args) VariantClear(&v);
    Compare(std::string(name) + (Kind == MemberKind::Method ? " call" : " get"), hr, earlyValue,
            late, Id);
    // Releases the early result, including any BSTR or object reference it took over.
    VariantClear(&earlyValue);
    w.entries += 1;
  }
  // Only writable properties have a put entry. The value comes after any index arguments, so a
  // writable long property with one short index puts (3, 3).
  if constexpr (Kind == MemberKind::Property && (Flags & mfReadOnly) == 0) {
    const HRESULT hr = put(w.early, Sample<Ps>::Early(w)..., Sample<T>::Early(w));
    std::vector<::VARIANT> args{Sample<Ps>::Late(w)..., Sample<T>::Late(w)};
    TLateResult late;
    // An object-valued font property is set by reference, so its late put uses
    // DISPATCH_PROPERTYPUTREF.
    Late(w.late, Id,
         std::is_same_v<T, IFontDisp> ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT, args,
         late);
    for (::VARIANT& v : args) VariantClear(&v);
    ::VARIANT none;
    // A put returns no value; none stays VT_EMPTY, so only the codes are compared.
    VariantInit(&none);
    Compare(std::string(name) + " put", hr, none, late, Id);
    w.entries += 1;
  }
}

// Generic lambdas: each row's member is resolved by name only when the walk instantiates that row,
// so a row naming no such member fails to compile.
#define PV_CALL_Method(Name) [](auto* p, auto... a) -> HRESULT { return p->Name(a...); }
#define PV_CALL_Property(Name) [](auto* p, auto... a) -> HRESULT { return p->get_##Name(a...); }
#define PV_PUT_Method(Name) [](auto*, auto...) -> HRESULT { return E_NOTIMPL; }
// The requires check keeps a row compiling where the generated interface has no put_ of that name.
#define PV_PUT_Property(Name)                                  \
  [](auto* p, auto... a) -> HRESULT {                          \
    if constexpr (requires { p->put_##Name(a...); }) {         \
      return p->put_##Name(a...);                              \
    } else {                                                   \
      return E_NOTIMPL;                                        \
    }                                                          \
  }

// PV_IPLOTVANE_MEMBERS expands PV_X once per row, in table order. PV_P turns each parameter into
// ", Type", so a row of type long with one short parameter yields WalkRow<..., long, short>. Only
// the dispid, name, kind, flags, type and parameters are used here.
void WalkFunctionTable(TWalk& w) {
#define PV_P(Type, Name) , Type
#define PV_X(Dispid, Name, Kind, Flags, Type, Conv, Target, Member, Help, Params)             \
  WalkRow<MemberKind::Kind, (Flags), Dispid, Type Params>(w, #Name, PV_CALL_##Kind(Name), \
                                                          PV_PUT_##Kind(Name));
  PV_IPLOTVANE_MEMBERS(PV_X)
#undef PV_X
#undef PV_P
}

}  // namespace
}  // namespace pv::idl

namespace {

TEST(FunctionTable, EveryEntryEarlyEqualsLate) {
  // fontSource is a third object: its title font is the one put into both walked objects, so
  // neither receives the font it handed out itself.
  Draw early, late, fontSource;
  ASSERT_TRUE(early && late);
  IFontDisp* font = nullptr;
  ASSERT_EQ(fontSource->get_TitleFont(&font), S_OK);
  pv::idl::TWalk walk{early.Get(), late.Get(), font};
  pv::idl::WalkFunctionTable(walk);
  font->Release();
  // One entry per method, plus a get and, for writable properties, a put. AboutBox is counted
  // though not called.
  EXPECT_EQ(walk.entries, 307);
}

// ---------------------------------------------------------------------------------------------
// Byte arrays, pictures and handles.

DISPID IdOf(IDispatch* object, const wchar_t* name) {
  // The id stays DISPID_UNKNOWN when the name is not found.
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  return id;
}

// Runs a chart script of the plotvane host ("Name = value", "Font.Size = value", "Method
// args") through IDispatch, as a late-bound host would.
VARIANT ScriptValue(std::string text) {
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
  VARIANT v;
  VariantInit(&v);
  // A quoted value drops its first and last characters: "Sales" in quotes becomes the BSTR Sales.
  if (!text.empty() && text.front() == '"') {
    const std::wstring w = Wide(text.substr(1, text.size() - 2).c_str());
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocString(w.c_str());
  } else if (text.rfind("&H", 0) == 0) {
    V_VT(&v) = VT_I4;
    V_I4(&v) = static_cast<LONG>(std::stoul(text.substr(2), nullptr, 16));
  } else if (text == "True" || text == "False") {
    V_VT(&v) = VT_BOOL;
    V_BOOL(&v) = text == "True" ? VARIANT_TRUE : VARIANT_FALSE;
  } else {
    // Anything else must parse as a number, or stod throws; "12" becomes VT_R8 12.0.
    V_VT(&v) = VT_R8;
    V_R8(&v) = std::stod(text);
  }
  return v;
}

void RunScript(IPlotvane* draw, const std::string& path) {
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::string line;
  while (std::getline(in, line)) {
    // Lines that are empty, start with an apostrophe (a script comment) or hold only a carriage
    // return are skipped.
    if (line.empty() || line[0] == '\'' || line[0] == '\r') continue;
    const std::size_t eq = line.find(" = ");
    // target starts as an added reference to draw, so it can be released the same way whether or
    // not a dotted name replaces it.
    IDispatch* target = draw;
    target->AddRef();
    std::string name = eq == std::string::npos ? line.substr(0, line.find(' ')) : line.substr(0, eq);
    // For "Font.Size = 12", Font is fetched by a property get and the rest is applied to the
    // returned object; only the first dot is followed.
    if (const std::size_t dot = name.find('.'); dot != std::string::npos) {
      TLateResult sub;
      Late(target, IdOf(target, Wide(name.substr(0, dot).c_str()).c_str()), DISPATCH_PROPERTYGET,
           {}, sub);
      target->Release();
      // sub still owns its reference and clears it at the end of this block, so target adds one of
      // its own.
      target = V_DISPATCH(&sub.value.v);
      target->AddRef();
      name = name.substr(dot + 1);
    }
    std::vector<VARIANT> args;
    WORD flags = DISPATCH_METHOD;
    if (eq != std::string::npos) {
      args.push_back(ScriptValue(line.substr(eq + 3)));
      flags = DISPATCH_PROPERTYPUT;
    } else if (line.size() > name.size()) {
      std::string rest = line.substr(name.size() + 1);
      std::size_t start = 0;
      bool quoted = false;
      for (std::size_t i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && rest[i] == '"') quoted = !quoted;
        if (i == rest.size() || (rest[i] == ',' && !quoted)) {
          args.push_back(ScriptValue(rest.substr(start, i - start)));
          start = i + 1;
        }
      }
    }
    TLateResult result;
    Late(target, IdOf(target, Wide(name.c_str()).c_str()), flags, args, result);
    for (VARIANT& v : args) VariantClear(&v);
    target->Release();
    // Every script line must succeed; the failing line is printed.
    ASSERT_EQ(result.hr, S_OK) << line;
  }
}

std::string ReferenceDir() {
  const char* dir = std::getenv("PV_COM_REFERENCE_DIR");
  // An empty result makes the reference test skip itself.
  return dir == nullptr ? std::string() : std::string(dir);
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as bytes; a missing file gives an empty vector.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(ByteArrays, BinDataAndPictureDataAreTheLinuxBuildsBmp) {
  const std::string dir = ReferenceDir();
  if (dir.empty()) GTEST_SKIP() << "PV_COM_REFERENCE_DIR is not set";
  Draw draw;
  // The chart is built late-bound from reference.pv and then drawn early.
  RunScript(draw.Get(), dir + "\\reference.pv");
  ASSERT_EQ(draw->DrawGraph(), S_OK);
  const std::vector<std::uint8_t> linux = ReadFile(dir + "\\reference.bmp");
  // The file must be longer than the 14-byte BITMAPFILEHEADER, so the slice below leaves data.
  ASSERT_GT(linux.size(), 14u);

  Var bin;
  ASSERT_EQ(draw->get_BinData(vgitBMP, &bin.v), S_OK);
  ASSERT_EQ(V_VT(&bin.v), VT_ARRAY | VT_UI1);
  EXPECT_EQ(SafeArrayGetDim(V_ARRAY(&bin.v)), 1u);
  LONG lower = 0;
  EXPECT_EQ(Bytes(bin.v, &lower), linux);
  // The array is indexed from 1, not 0.
  EXPECT_EQ(lower, 1);

  // An unknown image type asks for BMP; PictureData is the BMP without its file header.
  Var fallback;
  ASSERT_EQ(draw->get_BinData(static_cast<TxImageType>(7), &fallback.v), S_OK);
  EXPECT_EQ(Bytes(fallback.v), linux);
  Var picture;
  ASSERT_EQ(draw->get_PictureData(&picture.v), S_OK);
  LONG pictureLower = 0;
  // PictureData is the file minus its first 14 bytes, so it starts at the bitmap info header.
  EXPECT_EQ(Bytes(picture.v, &pictureLower), std::vector<std::uint8_t>(linux.begin() + 14, linux.end()));
  EXPECT_EQ(pictureLower, 1);
}

TEST(ByteArrays, EveryFormatHasLowerBoundOne) {
  Draw draw;
  draw->AddData(SysAllocString(L"A"), 1, 0xFF);
  ASSERT_EQ(draw->DrawGraph(), S_OK);
  // Each image format paired with the first two bytes its files begin with.
  const std::pair<TxImageType, const char*> kinds[] = {
      {vgitBMP, "BM"}, {vgitGIF, "GI"}, {vgitJPG, "\xFF\xD8"}, {vgitPNG, "\x89P"},
      {vgitPCX, "\x0A\x05"}};
  for (const auto& [type, magic] : kinds) {
    Var bytes;
    ASSERT_EQ(draw->get_BinData(type, &bytes.v), S_OK);
    LONG lower = 0;
    const auto data = Bytes(bytes.v, &lower);
    EXPECT_EQ(lower, 1);
    ASSERT_GE(data.size(), 2u);
    // The image type is printed with any mismatch.
    EXPECT_EQ(std::string(data.begin(), data.begin() + 2), magic) << type;
  }
}

TEST(Pictures, PictureIsAnIPictureDispOfTheGraph) {
  Draw draw;
  draw->AddData(SysAllocString(L"A"), 1, 0xFF);
  ASSERT_EQ(draw->DrawGraph(), S_OK);
  Ref<IPictureDisp> disp;
  ASSERT_EQ(draw->get_Picture(disp.Out()), S_OK);
  Ref<IPicture> picture;
  ASSERT_EQ(disp->QueryInterface(IID_IPicture, picture.OutVoid()), S_OK);
  SHORT type = 0;
  picture->get_Type(&type);
  EXPECT_EQ(type, PICTYPE_BITMAP);
  OLE_XSIZE_HIMETRIC w = 0;
  OLE_YSIZE_HIMETRIC h = 0;
  picture->get_Width(&w);
  picture->get_Height(&h);
  // The 400 by 300 pixel bitmap at 96 per inch, in HIMETRIC (2540 per inch): 400 × 2540 / 96 ≈
  // 10583.
  EXPECT_EQ(w, MulDiv(400, 2540, 96));
  EXPECT_EQ(h, MulDiv(300, 2540, 96));
  OLE_HANDLE handle = 0;
  picture->get_Handle(&handle);
  BITMAP bitmap{};
  // GetObjectW returns sizeof(BITMAP) only when the handle is a bitmap, so this equality proves it
  // is one.
  ASSERT_EQ(GetObjectW(reinterpret_cast<HGDIOBJ>(static_cast<INT_PTR>(handle)), sizeof bitmap,
                       &bitmap),
            static_cast<int>(sizeof bitmap));
  EXPECT_EQ(bitmap.bmWidth, 400);
  EXPECT_EQ(bitmap.bmHeight, 300);
}

TEST(Pictures, BMPHandleIsADibSectionTheCallerOwns) {
  Draw draw;
  draw->AddData(SysAllocString(L"A"), 1, 0xFF);
  ASSERT_EQ(draw->DrawGraph(), S_OK);
  LONG handle = 0;
  ASSERT_EQ(draw->BMPHandle(&handle), S_OK);
  const auto bitmap = reinterpret_cast<HBITMAP>(static_cast<INT_PTR>(handle));
  DIBSECTION dib{};
  // GetObjectW fills a whole DIBSECTION only for a DIB section; a device-dependent bitmap returns
  // the smaller BITMAP size.
  ASSERT_EQ(GetObjectW(bitmap, sizeof dib, &dib), static_cast<int>(sizeof dib));
  EXPECT_EQ(dib.dsBm.bmWidth, 400);
  EXPECT_EQ(dib.dsBm.bmHeight, 300);
  // Deletion succeeds because the handle belongs to the caller, not to the object.
  EXPECT_TRUE(DeleteObject(bitmap));
}

// ---------------------------------------------------------------------------------------------
// Fonts.

std::vector<std::uint8_t> TitleImage(IPlotvane* draw) {
  // A pie chart with a title at (10, 10) and one item. The title's pixels depend on its font, so
  // comparing two objects' BMPs compares their title fonts.
  draw->put_GraphType(dgtPie);
  BSTR title = SysAllocString(L"Live font");
  draw->put_Title(title);
  SysFreeString(title);
  draw->put_TitleX(10);
  draw->put_TitleY(10);
  BSTR name = SysAllocString(L"A");
  draw->AddData(name, 1, 0xFF);
  SysFreeString(name);
  EXPECT_EQ(draw->DrawGraph(), S_OK);
  Var bytes;
  draw->get_BinData(vgitBMP, &bytes.v);
  return Bytes(bytes.v);
}

TEST(Fonts, AChangeThroughTheFontObjectReachesTheNextDrawing) {
  Draw live, given, plain;
  // Live: change the size through the object the control handed out.
  Ref<IFontDisp> liveDisp;
  ASSERT_EQ(live->get_TitleFont(liveDisp.Out()), S_OK);
  Ref<IFont> liveFont;
  ASSERT_EQ(liveDisp->QueryInterface(IID_IFont, liveFont.OutVoid()), S_OK);
  // A face Wine has as it is, so its font object reports the name it was given.
  BSTR face = SysAllocString(L"Liberation Sans");
  ASSERT_EQ(liveFont->put_Name(face), S_OK);
  CY size;
  // CY counts units of 1/10000, so 140000 is 14 points.
  size.int64 = 14 * 10000;
  ASSERT_EQ(liveFont->put_Size(size), S_OK);
  // Given: a font object of the platform's own, put whole.
  // The title font is bold until told otherwise.
  FONTDESC desc{sizeof desc, face, size, FW_BOLD, DEFAULT_CHARSET, FALSE, FALSE, FALSE};
  Ref<IFontDisp> own;
  ASSERT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, own.OutVoid()), S_OK);
  ASSERT_EQ(given->put_TitleFont(own.Get()), S_OK);
  SysFreeString(face);

  const auto liveImage = TitleImage(live.Get());
  EXPECT_EQ(liveImage, TitleImage(given.Get()));
  // The plain object keeps the default title font, so its image must differ; this shows the font
  // change is not ignored.
  EXPECT_NE(liveImage, TitleImage(plain.Get()));
  // The font handed out is the same object each time.
  Ref<IFontDisp> again;
  ASSERT_EQ(live->get_TitleFont(again.Out()), S_OK);
  EXPECT_EQ(again.Get(), liveDisp.Get());
}

// ---------------------------------------------------------------------------------------------
// Errors.

TEST(Errors, AFailedCallLeavesAnErrorObject) {
  Draw draw;
  draw->put_GraphType(dgtVBar);
  EXPECT_EQ(draw->DrawGraph(), static_cast<HRESULT>(0x8000FFFF));
  Ref<IErrorInfo> info;
  // GetErrorInfo takes the thread's error object, which the failed DrawGraph left behind.
  ASSERT_EQ(GetErrorInfo(0, info.Out()), S_OK);
  BSTR source = nullptr, description = nullptr;
  GUID guid{};
  info->GetSource(&source);
  info->GetDescription(&description);
  info->GetGUID(&guid);
  EXPECT_STREQ(source, L"Plotvane.Draw");
  EXPECT_STREQ(description, L"No data items or points defined.");
  EXPECT_TRUE(IsEqualGUID(guid, IID_IPlotvane));
  SysFreeString(source);
  SysFreeString(description);

  Ref<ISupportErrorInfo> support;
  ASSERT_EQ(draw->QueryInterface(IID_ISupportErrorInfo, support.OutVoid()), S_OK);
  // Error objects are claimed for IPlotvane only, not for IDispatch.
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IPlotvane), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
}

TEST(Errors, InvokeReportsDispatchErrorsAsTheyAreAndOthersInExcepInfo) {
  Draw draw;
  draw->put_GraphType(dgtVBar);
  TLateResult failed;
  Late(draw.Get(), 11, DISPATCH_METHOD, {}, failed);
  // A failure inside a member comes back as DISP_E_EXCEPTION, with the code in scode and the
  // strings in EXCEPINFO. Argument and lookup errors below come back as Invoke's own return code.
  EXPECT_EQ(failed.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(failed.excep.scode, static_cast<HRESULT>(0x8000FFFF));
  EXPECT_STREQ(failed.excep.bstrSource, L"Plotvane.Draw");
  EXPECT_STREQ(failed.excep.bstrDescription, L"No data items or points defined.");

  VARIANT text;
  V_VT(&text) = VT_BSTR;
  V_BSTR(&text) = SysAllocString(L"wide");
  TLateResult mismatch;
  Late(draw.Get(), 18, DISPATCH_PROPERTYPUT, {text}, mismatch);
  VariantClear(&text);
  EXPECT_EQ(mismatch.hr, DISP_E_TYPEMISMATCH);
  // 0 names the only argument.
  EXPECT_EQ(mismatch.argErr, 0u);

  TLateResult count;
  Late(draw.Get(), 9, DISPATCH_METHOD, {ScriptValue("1")}, count);
  // An argument count the member does not take is reported before any value is checked.
  EXPECT_EQ(count.hr, DISP_E_BADPARAMCOUNT);
  TLateResult missing;
  Late(draw.Get(), 999, DISPATCH_METHOD, {}, missing);
  EXPECT_EQ(missing.hr, DISP_E_MEMBERNOTFOUND);
  TLateResult readOnly;
  Late(draw.Get(), 105, DISPATCH_PROPERTYPUT, {ScriptValue("1")}, readOnly);
  // A put on a member that has no put fails as not found, like an unknown dispid.
  EXPECT_EQ(readOnly.hr, DISP_E_MEMBERNOTFOUND);

  // An object that is not a font, where a font is wanted: a type mismatch, early and late.
  draw->AddData(SysAllocString(L"A"), 1, 0xFF);
  ASSERT_EQ(draw->DrawGraph(), S_OK);
  Ref<IPictureDisp> picture;
  ASSERT_EQ(draw->get_Picture(picture.Out()), S_OK);
  // The picture object has no IFont, so the early put refuses it with the same code as the late
  // one.
  EXPECT_EQ(draw->put_TitleFont(reinterpret_cast<IFontDisp*>(picture.Get())), DISP_E_TYPEMISMATCH);
  VARIANT object;
  V_VT(&object) = VT_DISPATCH;
  V_DISPATCH(&object) = picture.Get();
  TLateResult notFont;
  Late(draw.Get(), 35, DISPATCH_PROPERTYPUTREF, {object}, notFont);
  EXPECT_EQ(notFont.hr, DISP_E_TYPEMISMATCH);
  // DISPPARAMS that claim two arguments but give no array are rejected as invalid.
  DISPPARAMS broken{nullptr, nullptr, 2, 0};
  EXPECT_EQ(draw->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &broken, nullptr, nullptr, nullptr),
            E_INVALIDARG);

  // A by-ref argument is read through its reference.
  LONG dia = 150;
  VARIANT byRef;
  V_VT(&byRef) = VT_I4 | VT_BYREF;
  // The VARIANT holds a pointer to dia; the put reads 150 through it, which get_PieDia then
  // returns.
  V_I4REF(&byRef) = &dia;
  TLateResult put;
  Late(draw.Get(), 18, DISPATCH_PROPERTYPUT, {byRef}, put);
  EXPECT_EQ(put.hr, S_OK);
  LONG read = 0;
  draw->get_PieDia(&read);
  EXPECT_EQ(read, 150);
}

// ---------------------------------------------------------------------------------------------
// Connection points and type information.

class TSink final
    : public pv::testing::TStackObject<IDispatch, IID_IDispatch, DIID_IPlotvaneEvents> {
 public:
  // Every event call is accepted and ignored; the other IDispatch methods report E_NOTIMPL.
  STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                      UINT*) override {
    return S_OK;
  }
};

TEST(ConnectionPoints, OneSinkAtATime) {
  Draw draw;
  Ref<IConnectionPointContainer> container;
  ASSERT_EQ(draw->QueryInterface(IID_IConnectionPointContainer, container.OutVoid()), S_OK);
  Ref<IConnectionPoint> point;
  ASSERT_EQ(container->FindConnectionPoint(DIID_IPlotvaneEvents, point.Out()), S_OK);
  Ref<IConnectionPoint> other;
  // The events interface is the only connection point; asking for another is refused.
  EXPECT_EQ(container->FindConnectionPoint(IID_IPropertyNotifySink, other.Out()),
            CONNECT_E_NOCONNECTION);
  IID iid{};
  point->GetConnectionInterface(&iid);
  EXPECT_TRUE(IsEqualIID(iid, DIID_IPlotvaneEvents));

  Ref<IEnumConnectionPoints> points;
  ASSERT_EQ(container->EnumConnectionPoints(points.Out()), S_OK);
  IConnectionPoint* listed[2] = {};
  ULONG fetched = 0;
  // Asking for two points when one exists gives S_FALSE with fetched 1. The listed pointer is a
  // new reference, released just below.
  EXPECT_EQ(points->Next(2, listed, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 1u);
  EXPECT_EQ(listed[0], point.Get());
  listed[0]->Release();

  TSink sink, second;
  DWORD cookie = 0, secondCookie = 0;
  ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
  EXPECT_NE(cookie, 0u);
  EXPECT_EQ(point->Advise(&second, &secondCookie), CONNECT_E_ADVISELIMIT);
  // The rejected sink's count is still 1, so the point kept no reference to it.
  EXPECT_EQ(second.refs, 1u);

  Ref<IEnumConnections> connections;
  ASSERT_EQ(point->EnumConnections(connections.Out()), S_OK);
  CONNECTDATA data[2] = {};
  EXPECT_EQ(connections->Next(2, data, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 1u);
  EXPECT_EQ(data[0].dwCookie, cookie);
  // The enumerator hands out an added reference to each sink, which the caller releases.
  data[0].pUnk->Release();

  // The enumerator is released before sink.refs is checked, so the count reflects the point alone.
  connections.Reset();
  // A cookie that was never given out is refused without disturbing the live connection.
  EXPECT_EQ(point->Unadvise(cookie + 1), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(point->Unadvise(cookie), S_OK);
  EXPECT_EQ(sink.refs, 1u);
  EXPECT_EQ(point->Unadvise(cookie), CONNECT_E_NOCONNECTION);
  ASSERT_EQ(point->EnumConnections(connections.Out()), S_OK);
  EXPECT_EQ(connections->Next(1, data, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  // The point is free again.
  EXPECT_EQ(point->Advise(&second, &secondCookie), S_OK);
  EXPECT_EQ(point->Unadvise(secondCookie), S_OK);
}

TEST(TypeInformation, DispatchNamesAndClassInfo) {
  Draw draw;
  UINT count = 0;
  ASSERT_EQ(draw->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  Ref<ITypeInfo> info;
  ASSERT_EQ(draw->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Out()), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  EXPECT_TRUE(IsEqualGUID(attr->guid, IID_IPlotvane));
  EXPECT_NE(attr->wTypeFlags & TYPEFLAG_FDUAL, 0);
  // In the dual interface's function list, the seven methods of IUnknown and IDispatch come before
  // the 307 entries of the member table.
  EXPECT_EQ(attr->cFuncs, 7 + 307);
  info->ReleaseTypeAttr(attr);

  for (const wchar_t* name : {L"ShowGrid", L"showgrid", L"SHOWGRID", L"sHoWgRiD"}) {
    // Name lookup ignores case: all four spellings give 51.
    EXPECT_EQ(IdOf(draw.Get(), name), 51) << static_cast<const void*>(name);
  }
  EXPECT_EQ(IdOf(draw.Get(), L"AboutBox"), DISPID_ABOUTBOX);
  EXPECT_EQ(IdOf(draw.Get(), L"enabled"), DISPID_ENABLED);
  DISPID id = 0;
  LPOLESTR unknown[] = {const_cast<LPOLESTR>(L"NoSuchMember")};
  EXPECT_EQ(draw->GetIDsOfNames(IID_NULL, unknown, 1, LOCALE_USER_DEFAULT, &id),
            DISP_E_UNKNOWNNAME);
  // For an unknown name, the id slot is set to DISPID_UNKNOWN.
  EXPECT_EQ(id, DISPID_UNKNOWN);

  Ref<IProvideClassInfo2> classInfo;
  ASSERT_EQ(draw->QueryInterface(IID_IProvideClassInfo2, classInfo.OutVoid()), S_OK);
  GUID events{};
  ASSERT_EQ(classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events), S_OK);
  EXPECT_TRUE(IsEqualGUID(events, DIID_IPlotvaneEvents));
  Ref<ITypeInfo> coclass;
  ASSERT_EQ(classInfo->GetClassInfo(coclass.Out()), S_OK);
  ASSERT_EQ(coclass->GetTypeAttr(&attr), S_OK);
  EXPECT_TRUE(IsEqualGUID(attr->guid, CLSID_Draw));
  EXPECT_EQ(attr->typekind, TKIND_COCLASS);
  EXPECT_EQ(attr->cImplTypes, 2);
  coclass->ReleaseTypeAttr(attr);
}

// The embedded type library, read back through the system's own reader: the vtable part of
// IPlotvane has every function-table entry of the member table, in order, at its slot.
TEST(TypeInformation, TheTypeLibraryHoldsTheMemberTable) {
  Draw draw;
  Ref<ITypeInfo> dispatch;
  ASSERT_EQ(draw->GetTypeInfo(0, LOCALE_USER_DEFAULT, dispatch.Out()), S_OK);
  HREFTYPE ref = 0;
  // Index -1 on a dual interface's dispatch type info gives the reference to its vtable interface.
  ASSERT_EQ(dispatch->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref), S_OK);
  Ref<ITypeInfo> vtable;
  ASSERT_EQ(dispatch->GetRefTypeInfo(ref, vtable.Out()), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(vtable->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->typekind, TKIND_INTERFACE);
  const UINT count = attr->cFuncs;
  vtable->ReleaseTypeAttr(attr);
  ASSERT_EQ(count, 307u);

  UINT entry = 0;
  for (const pv::TMemberInfo& m : pv::kIPlotvaneMembers) {
    const INVOKEKIND kinds[] = {m.IsMethod() ? INVOKE_FUNC : INVOKE_PROPERTYGET,
                                INVOKE_PROPERTYPUT};
    // A method or a read-only property has one entry; a writable property has a get followed by a
    // put.
    const int entries = (m.IsMethod() || m.ReadOnly()) ? 1 : 2;
    for (int k = 0; k < entries; ++k, ++entry) {
      SCOPED_TRACE(std::string(m.Name));
      FUNCDESC* func = nullptr;
      ASSERT_EQ(vtable->GetFuncDesc(entry, &func), S_OK);
      EXPECT_EQ(func->memid, m.Id);
      EXPECT_EQ(func->invkind, kinds[k]);
      // Slots follow the seven inherited methods: entry 0 sits at 7 × 8 = 56 bytes in a 64-bit
      // build and 28 in a 32-bit one.
      EXPECT_EQ(func->oVft, static_cast<SHORT>((7 + entry) * sizeof(void*)));
      EXPECT_EQ((func->wFuncFlags & FUNCFLAG_FHIDDEN) != 0, m.Hidden());
      EXPECT_EQ((func->wFuncFlags & FUNCFLAG_FNONBROWSABLE) != 0, m.NonBrowsable());
      // The count is the member's own parameters, plus one for a put's value or a non-void result.
      // A get of a long property with one index has 2, its put 2, and a void method with no
      // parameters 0.
      const std::size_t params = m.Params.size() + (k == 1 || m.Type != pv::IdlType::Void ? 1 : 0);
      EXPECT_EQ(static_cast<std::size_t>(func->cParams), params);
      BSTR names[16] = {};
      UINT got = 0;
      vtable->GetNames(func->memid, names, 16, &got);
      ASSERT_GE(got, 1u);
      // The first name is the member's own; the rest are its parameter names, and all of them are
      // freed.
      EXPECT_EQ(std::wstring(names[0]), Wide(std::string(m.Name).c_str()));
      for (UINT i = 0; i < got; ++i) SysFreeString(names[i]);
      vtable->ReleaseFuncDesc(func);
    }
  }
  EXPECT_EQ(entry, 307u);
}

// ---------------------------------------------------------------------------------------------
// The module: exports, the version resource, the About box.

TEST(Module, ExportsByNameAndVersionResource) {
  for (const char* name :
       {"DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer", "DllUnregisterServer"}) {
    // Each export must be reachable by name, not only by ordinal.
    EXPECT_NE(GetProcAddress(Module().dll, name), nullptr) << name;
  }
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(Module().dll, path, MAX_PATH);
  DWORD ignored = 0;
  std::vector<std::uint8_t> block(GetFileVersionInfoSizeW(path, &ignored));
  ASSERT_FALSE(block.empty());
  ASSERT_TRUE(GetFileVersionInfoW(path, 0, static_cast<DWORD>(block.size()), block.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT size = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00020000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00020000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00010000u);
  const std::pair<const wchar_t*, const wchar_t*> strings[] = {
      {L"ProductName", L"Plotvane"}, {L"Comments", kWordSize}, {L"FileVersion", L"2.0.1.0"}};
  for (const auto& [key, expected] : strings) {
    wchar_t* value = nullptr;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
    ASSERT_TRUE(VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &size));
    EXPECT_STREQ(value, expected);
  }
}

TEST(Module, AboutBoxShowsTheProductAndCloses) {
  Draw draw;
  std::wstring product, bits;
  bool found = false;
  // The dialog is modal, so AboutBox blocks this thread. The closer thread polls for the window by
  // title up to 200 times, about ten seconds, reads its two text controls and posts OK, which ends
  // the dialog and returns AboutBox.
  std::thread closer([&] {
    for (int i = 0; i < 200 && !found; ++i) {
      if (HWND dialog = FindWindowW(nullptr, L"About Plotvane")) {
        Sleep(100);  // let the dialog become active
        wchar_t text[64] = {};
        GetDlgItemTextW(dialog, 101, text, 64);
        product = text;
        GetDlgItemTextW(dialog, 102, text, 64);
        bits = text;
        found = true;
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
      }
      Sleep(50);
    }
  });
  const HRESULT hr = draw->AboutBox();
  closer.join();
  // If no dialog appeared, AboutBox's result is printed in hex.
  ASSERT_TRUE(found) << "no About dialog appeared (" << std::hex << hr << ")";
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(product, L"Plotvane 2.0");
  EXPECT_EQ(bits, kWordSize);
}

// ---------------------------------------------------------------------------------------------
// 10,000 create/draw/export/release cycles: nothing is left behind.

struct TUsage {
  SIZE_T privateBytes;
  DWORD gdiObjects;
};

// How many more GDI objects the process can make, found by making them.
DWORD FreeGdiSlots() {
  // 1x1 bitmaps are made until creation fails or 0x10000 exist, then all are deleted, so the count
  // is how many more objects could be made.
  std::vector<HBITMAP> made;
  while (made.size() < 0x10000) {
    HBITMAP bitmap = CreateBitmap(1, 1, 1, 1, nullptr);
    if (bitmap == nullptr) break;
    made.push_back(bitmap);
  }
  for (HBITMAP bitmap : made) DeleteObject(bitmap);
  return static_cast<DWORD>(made.size());
}

// The GDI count comes first: probing makes and frees thousands of objects, which grows the heap
// once; read after it, the memory figures before and after the cycles are alike.
TUsage Usage() {
  // Wine does not count GDI objects for GetGuiResources: there the objects in use are what the
  // handle table cannot give out any more.
  DWORD gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  // The table is taken to hold 0x10000 objects, so the number in use is 0x10000 minus the free
  // slots: 60000 free gives 5536 in use.
  if (gdi == 0) gdi = 0x10000 - FreeGdiSlots();
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(),
                       reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
  // Wine leaves PrivateUsage at 0; its commit charge is the same figure.
  const SIZE_T privateBytes =
      counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage;
  // Private usage where it is reported, otherwise the commit charge.
  return {privateBytes, gdi};
}

// Every reference and handle gained is given back, so any growth across cycles comes from the DLL.
// i % 2 alternates two graph types, and 10 + i % 7 varies the first value from 10 to 16.
void Cycle(IClassFactory* factory, int i) {
  IPlotvane* draw = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPlotvane, reinterpret_cast<void**>(&draw)), S_OK);
  BSTR name = SysAllocString(L"Cycle");
  draw->put_GraphType(static_cast<TxGraphType>(i % 2));
  draw->AddData(name, 10 + i % 7, 0x3C14DC);
  draw->AddData(name, 20, 0x00D7FF);
  SysFreeString(name);
  ASSERT_EQ(draw->DrawGraph(), S_OK);
  Var png;
  ASSERT_EQ(draw->get_BinData(vgitPNG, &png.v), S_OK);
  LONG handle = 0;
  draw->BMPHandle(&handle);
  // BMPHandle makes a new bitmap on each call; deleting it here keeps the GDI count level.
  DeleteObject(reinterpret_cast<HGDIOBJ>(static_cast<INT_PTR>(handle)));
  IFontDisp* font = nullptr;
  draw->get_TitleFont(&font);
  font->Release();
  IPictureDisp* picture = nullptr;
  draw->get_Picture(&picture);
  picture->Release();
  draw->Release();
}

TEST(Cycles, TenThousandCyclesLeaveNothingBehind) {
  IClassFactory* factory = nullptr;
  ASSERT_EQ(Module().getClassObject(CLSID_Draw, IID_IClassFactory,
                                    reinterpret_cast<void**>(&factory)),
            S_OK);
  for (int i = 0; i < 200; ++i) Cycle(factory, i);  // caches and heaps settle first
  // This first reading lets the GDI probe grow the heap, so the next reading is comparable with
  // the one taken after the cycles.
  Usage();
  const TUsage before = Usage();
  const DWORD start = GetTickCount();
  for (int i = 0; i < 10000; ++i) Cycle(factory, i);
  const DWORD elapsed = GetTickCount() - start;
  const TUsage after = Usage();
  factory->Release();
  const double grownMb =
      (static_cast<double>(after.privateBytes) - static_cast<double>(before.privateBytes)) /
      (1024.0 * 1024.0);
  const long grownGdi = static_cast<long>(after.gdiObjects) - static_cast<long>(before.gdiObjects);
  std::printf("10000 cycles: %lu ms, private bytes %+.3f MB (%zu -> %zu), GDI objects %+ld "
              "(%lu -> %lu)\n",
              elapsed, grownMb, static_cast<std::size_t>(before.privateBytes),
              static_cast<std::size_t>(after.privateBytes), grownGdi,
              before.gdiObjects, after.gdiObjects);
  // Thresholds: less than 2 MB of private memory and fewer than 16 GDI objects gained over 10,000
  // cycles.
  EXPECT_LT(grownMb, 2.0);
  EXPECT_LT(grownGdi, 16);
  // After all cycles and the factory's release, no object or lock may remain, so DllCanUnloadNow
  // must answer S_OK.
  CoFreeUnusedLibraries();
  EXPECT_EQ(Module().canUnloadNow(), S_OK);
}

TEST(Cycles, LocksAndLiveObjectsHoldTheModule) {
  IClassFactory* factory = nullptr;
  ASSERT_EQ(Module().getClassObject(CLSID_Draw, IID_IClassFactory,
                                    reinterpret_cast<void**>(&factory)),
            S_OK);
  // A live factory holds the module.
  EXPECT_EQ(Module().canUnloadNow(), S_FALSE);
  factory->LockServer(TRUE);
  // After LockServer(TRUE), releasing the factory still leaves the lock holding the module.
  factory->Release();
  EXPECT_EQ(Module().canUnloadNow(), S_FALSE);
  factory->LockServer(FALSE);
  EXPECT_EQ(Module().canUnloadNow(), S_OK);
  {
    Draw draw;
    EXPECT_EQ(Module().canUnloadNow(), S_FALSE);
    Ref<IFontDisp> font;
    // The font is released before draw at the end of the block; once both are gone the module can
    // unload again.
    draw->get_LabelFont(font.Out());
  }
  EXPECT_EQ(Module().canUnloadNow(), S_OK);
}

}  // namespace
