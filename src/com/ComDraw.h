// TDrawObject: the COM face of one TPlotvane. The dual interface IPlotvane is a function table
// generated from the member table (ComFunctionTable.cpp) whose entries call the layer's one
// Invoke; IDispatch maps names and dispids through the layer too. Beside it: ISupportErrorInfo,
// IProvideClassInfo2, and IConnectionPointContainer with the one connection point of
// IPlotvaneEvents. Fonts are the platform's OLE font objects, kept live: a change made through
// one reaches the control's font at once (IPropertyNotifySink).
//
//   IUnknown* draw = nullptr;
//   pv::com::TDrawObject::Create(IID_IUnknown, reinterpret_cast<void**>(&draw));
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <atomic>
#include <memory>
#include <span>
#include <vector>

#include "automation/PlotvaneImpl1.h"
#include "com/ComBoundary.h"
#include "com/ComControl.h"
#include "com/ComServer.h"

namespace pv::com {

class TDrawObject;

// The function table of IPlotvane: IUnknown's three, IDispatch's four, then the 307 entries
// of the member table.
inline constexpr std::size_t kDispatchEntries = 7;
std::span<const void* const> PlotvaneFunctionTable();

// What the function table points at: the table and the object behind it.
struct TPlotvaneFace {
  const void* const* Table;
  TDrawObject* Owner;
};

class TConnectionPoint final : public IConnectionPoint {
 public:
  explicit TConnectionPoint(TDrawObject& owner) : owner_(owner) {}

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP GetConnectionInterface(IID* iid) override;
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** out) override;
  STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
  STDMETHODIMP Unadvise(DWORD cookie) override;
  STDMETHODIMP EnumConnections(IEnumConnections** out) override;

  void Disconnect();

 private:
  void Fire(DispId event, std::span<const TVariant> args);

  static constexpr DWORD kCookie = 1;
  TDrawObject& owner_;
  IDispatch* sink_ = nullptr;
};

class TDrawObject final : public ISupportErrorInfo,
                          public IProvideClassInfo2,
                          public IConnectionPointContainer,
                          private TObjectBridge,
                          private TModuleObject {
 public:
  static HRESULT Create(REFIID iid, void** out);

  // IUnknown, shared by every face.
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IDispatch, reached through the IPlotvane face.
  HRESULT GetTypeInfoCount(UINT* count);
  HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info);
  HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids);
  HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                 VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr);

  // One entry of the function table: the member `id` called as `kind` with its arguments in
  // declaration order. The entry converts the result itself; failures come back reported.
  HRESULT CallEntry(DispId id, InvokeKind kind, std::span<const TVariant> args,
                    TVariant& result);

  // ISupportErrorInfo.
  STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override;

  // IProvideClassInfo2.
  STDMETHODIMP GetClassInfo(ITypeInfo** info) override;
  STDMETHODIMP GetGUID(DWORD kind, GUID* guid) override;

  // IConnectionPointContainer.
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override;
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;

  static TDrawObject& FromFace(void* face) { return *static_cast<TPlotvaneFace*>(face)->Owner; }
  IUnknown* Identity() { return reinterpret_cast<IUnknown*>(&face_); }
  TObjectBridge& Bridge() { return *this; }
  TPlotvane& Draw() { return *draw_; }

 private:
  friend class TConnectionPoint;
  struct TFontLink;

  TDrawObject();
  ~TDrawObject();

  // TObjectBridge: fonts and pictures across the boundary.
  IDispatch* ToCom(const std::shared_ptr<IAutoObject>& object) override;
  TVariant FromCom(IUnknown* object) override;
  IDispatch* FontFor(const std::shared_ptr<TFont>& font);
  // After a font property was set: the OLE fonts show the control's fonts again.
  void RefreshFonts();

  TPlotvaneFace face_;
  std::atomic<ULONG> refs_{1};
  std::unique_ptr<TPlotvane> draw_;
  TConnectionPoint events_;
  TOleControl ole_;  // the control's face to OLE containers
  std::vector<TFontLink*> fonts_;  // each holds one reference
};

}  // namespace pv::com
