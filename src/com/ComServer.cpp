// The in-process server: the module's count of objects and locks, the embedded type library,
// the class factory of Draw, registration, and the four exports (named in Plotvane.def).
//
// Sections: the module; the class factory; registration; the exports.
#include "com/ComServer.h"

#include <olectl.h>

#include <atomic>
#include <string>
#include <vector>

#include "automation/PlotvaneTypeLib.h"
#include "com/ComBoundary.h"
#include "com/ComControl.h"
#include "com/ComDraw.h"
#include "com/Plotvane_h.h"

namespace pv::com {

// ---------------------------------------------------------------------------------------------
// The module.

namespace {

HINSTANCE gModule = nullptr;
std::atomic<long> gCount{0};

std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(gModule, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

HINSTANCE ModuleHandle() {
  return gModule;
}
void ModuleAddRef() {
  ++gCount;
}
void ModuleRelease() {
  --gCount;
}
long ModuleCount() {
  return gCount;
}

HRESULT ModuleTypeInfo(REFGUID guid, ITypeInfo** info) {
  // Loaded once; the system keeps loaded type libraries for the life of the process anyway.
  static ITypeLib* const library = [] {
    ITypeLib* lib = nullptr;
    if (FAILED(LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, &lib))) lib = nullptr;
    return lib;
  }();
  if (library == nullptr) return TYPE_E_CANTLOADLIBRARY;
  return library->GetTypeInfoOfGuid(guid, info);
}

// ---------------------------------------------------------------------------------------------
// The class factory of Draw: one static object whose references hold the module like locks.

namespace {

class TDrawFactory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      *out = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override {
    ModuleAddRef();
    return 2;
  }
  STDMETHODIMP_(ULONG) Release() override {
    ModuleRelease();
    return 1;
  }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return TDrawObject::Create(iid, out);
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    if (lock) {
      ModuleAddRef();
    } else {
      ModuleRelease();
    }
    return S_OK;
  }
};

TDrawFactory gFactory;

// ---------------------------------------------------------------------------------------------
// Registration: the rows below under HKEY_CLASSES_ROOT, and the type library. Unregistering
// removes the class's and the ProgID's keys whole (nothing else lives under them) and the
// type library's entries.

std::wstring GuidText(REFGUID guid) {
  wchar_t text[40] = {};
  StringFromGUID2(guid, text, 40);
  return text;
}

struct TRegistryValue {
  std::wstring key;
  std::wstring name;  // empty: the key's default value
  std::wstring value;
};

std::wstring ClassKey() {
  return L"CLSID\\" + GuidText(CLSID_Draw);
}
std::wstring ProgIdKey() {
  return Utf8ToWide(kTypeLib.ProgId);
}

std::vector<TRegistryValue> RegistryValues() {
  const std::wstring cls = ClassKey();
  const std::wstring module = ModulePath();
  const std::wstring progId = ProgIdKey();
  const std::wstring description = Utf8ToWide(kTypeLib.ClassHelp);
  const std::wstring version = std::to_wstring(kTypeLib.MajorVersion) + L"." +
                               std::to_wstring(kTypeLib.MinorVersion);
  // The control marks: the control category, the control's status flags, the toolbox bitmap
  // (bitmap resource 1) and the verbs.
  constexpr wchar_t kControlCategory[] = L"{40FC6ED4-2438-11CF-A3DB-080036F12502}";
  return {
      {cls, L"", description},
      {cls + L"\\InprocServer32", L"", module},
      {cls + L"\\InprocServer32", L"ThreadingModel", L"Both"},
      {cls + L"\\ProgID", L"", progId},
      {cls + L"\\TypeLib", L"", GuidText(LIBID_Plotvane)},
      {cls + L"\\Version", L"", version},
      {cls + L"\\Control", L"", L""},
      {cls + L"\\Implemented Categories\\" + kControlCategory, L"", L""},
      {cls + L"\\MiscStatus", L"", L"0"},
      {cls + L"\\MiscStatus\\1", L"", std::to_wstring(kControlMiscStatus)},
      {cls + L"\\ToolboxBitmap32", L"", module + L",1"},
      {cls + L"\\Verb\\0", L"", L"&Properties,0,2"},
      {progId, L"", description},
      {progId + L"\\CLSID", L"", GuidText(CLSID_Draw)},
  };
}

bool WriteValue(const TRegistryValue& row) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, row.key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const auto bytes = static_cast<DWORD>((row.value.size() + 1) * sizeof(wchar_t));
  const LONG result =
      RegSetValueExW(key, row.name.empty() ? nullptr : row.name.c_str(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(row.value.c_str()), bytes);
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

// The 32-bit and the 64-bit DLL can be registered side by side. Each process writes its own
// registry view, where the system keeps the class keys apart; the ProgID's key is shared by the
// views, so it stays while the other build's class is still registered. The type library's
// entries are kept per word size.
#ifdef _WIN64
constexpr SYSKIND kSysKind = SYS_WIN64;
constexpr REGSAM kOtherView = KEY_WOW64_32KEY;
#else
constexpr SYSKIND kSysKind = SYS_WIN32;
constexpr REGSAM kOtherView = KEY_WOW64_64KEY;  // ignored on a 32-bit system: the same view
#endif

bool OtherViewHasClass() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, ClassKey().c_str(), 0, KEY_READ | kOtherView, &key) !=
      ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}

HRESULT Unregister() {
  RegDeleteTreeW(HKEY_CLASSES_ROOT, ClassKey().c_str());
  if (!OtherViewHasClass()) RegDeleteTreeW(HKEY_CLASSES_ROOT, ProgIdKey().c_str());
  const HRESULT hr = UnRegisterTypeLib(LIBID_Plotvane, kTypeLib.MajorVersion,
                                       kTypeLib.MinorVersion, kTypeLib.Locale, kSysKind);
  return SUCCEEDED(hr) || hr == TYPE_E_REGISTRYACCESS ? S_OK : SELFREG_E_TYPELIB;
}

HRESULT Register() {
  ITypeLib* library = nullptr;
  if (FAILED(LoadTypeLibEx(ModulePath().c_str(), REGKIND_REGISTER, &library))) {
    return SELFREG_E_TYPELIB;
  }
  library->Release();
  for (const TRegistryValue& row : RegistryValues()) {
    if (!WriteValue(row)) {
      Unregister();
      return SELFREG_E_CLASS;
    }
  }
  return S_OK;
}

}  // namespace

}  // namespace pv::com

// ---------------------------------------------------------------------------------------------
// The exports.

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  // Thread notifications stay on: the statically linked runtime keeps its thread data by them.
  if (reason == DLL_PROCESS_ATTACH) pv::com::gModule = instance;
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (!IsEqualCLSID(clsid, CLSID_Draw)) return CLASS_E_CLASSNOTAVAILABLE;
  return pv::com::gFactory.QueryInterface(iid, out);
}

STDAPI DllCanUnloadNow() {
  return pv::com::ModuleCount() == 0 ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer() {
  try {
    return pv::com::Register();
  } catch (...) {
    return SELFREG_E_CLASS;
  }
}

STDAPI DllUnregisterServer() {
  try {
    return pv::com::Unregister();
  } catch (...) {
    return SELFREG_E_CLASS;
  }
}
