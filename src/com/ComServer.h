// The in-process server's own state: the module handle, the count of live objects and locks
// that DllCanUnloadNow reports, and the type library embedded as resource 1.
#pragma once

#include <windows.h>
#include <oaidl.h>

namespace pv::com {

HINSTANCE ModuleHandle();
// Every COM object of this DLL counts itself while it lives; LockServer counts too.
void ModuleAddRef();
void ModuleRelease();
long ModuleCount();

// A new reference to the type information of `guid` in the embedded type library.
HRESULT ModuleTypeInfo(REFGUID guid, ITypeInfo** info);

// An object of this DLL: counts itself in the module while it lives.
class TModuleObject {
 public:
  TModuleObject() { ModuleAddRef(); }
  ~TModuleObject() { ModuleRelease(); }
  TModuleObject(const TModuleObject&) = delete;
  TModuleObject& operator=(const TModuleObject&) = delete;
};

}  // namespace pv::com
