// Sections: conversions; life and identity; IOleObject; in-place activation; IOleControl;
// IViewObject2; persistence; IQuickActivate.
#include "com/ComControl.h"

#include <olectl.h>

#include <cstdint>

#include "com/ComDraw.h"
#include "com/ComWindowHost.h"
#include "com/Plotvane_h.h"

namespace pv::com {

namespace {

// ---------------------------------------------------------------------------------------------
// Conversions: extents travel in HIMETRIC (hundredths of a millimetre), the control's size in
// pixels of the screen.

constexpr int kHimetricPerInch = 2540;

SIZE ScreenDpi() {
  HDC screen = GetDC(nullptr);
  // The resolution is read from the screen's device context on each call, so a change in screen
  // settings is picked up on the next conversion.
  SIZE dpi{GetDeviceCaps(screen, LOGPIXELSX), GetDeviceCaps(screen, LOGPIXELSY)};
  ReleaseDC(nullptr, screen);
  // A reading of 0 or less falls back to 96 pixels per inch, which keeps MulDiv from dividing by
  // zero.
  if (dpi.cx <= 0) dpi.cx = 96;
  if (dpi.cy <= 0) dpi.cy = 96;
  return dpi;
}

SIZEL PixelsToHimetric(int width, int height) {
  const SIZE dpi = ScreenDpi();
  // MulDiv rounds to nearest. For example, at 96 dpi, 200 pixels become 200*2540/96 = 5291.67,
  // rounded to 5292 HIMETRIC.
  return SIZEL{MulDiv(width, kHimetricPerInch, dpi.cx), MulDiv(height, kHimetricPerInch, dpi.cy)};
}

SIZE HimetricToPixels(const SIZEL& size) {
  const SIZE dpi = ScreenDpi();
  // This is the inverse of PixelsToHimetric. At 96 dpi, 5292 HIMETRIC gives 5292*96/2540 = 200.01,
  // rounded to 200 pixels, so a round trip returns the original size.
  return SIZE{MulDiv(size.cx, dpi.cx, kHimetricPerInch),
              MulDiv(size.cy, dpi.cy, kHimetricPerInch)};
}

template <typename T>
void ReleaseInto(T*& pointer) {
  if (pointer == nullptr) return;
  T* held = pointer;
  // The member is nulled before Release, so any call made during Release sees no pointer and
  // cannot release it a second time.
  pointer = nullptr;
  held->Release();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life and identity.

TOleControl::TOleControl(TDrawObject& owner) : owner_(owner) {
  TpvGraphControl& control = owner_.Draw().Control();
  // The host's callbacks capture `control` and `this` by reference; the destructor clears them
  // before anything else so they never run on a destroyed control.
  Host().OnResize = [&control](int width, int height) {
    control.SetWidth(width);
    control.SetHeight(height);
  };
  // A new chart (or none): a container that draws the control through IViewObject redraws it.
  Host().OnInvalidate = [this] {
    // An index of -1 tells the sink the whole view changed.
    if (viewSink_ != nullptr) viewSink_->OnViewChange(DVASPECT_CONTENT, -1);
  };
  // Width and Height set by the host's code: the container is asked to move the site, and
  // answers with SetObjectRects.
  Host().OnSizeRequest = [this](int width, int height) {
    HWND window = static_cast<HWND>(Host().Window());
    // Without an in-place site or a window there is no container to ask, so the request is
    // dropped.
    if (inPlaceSite_ == nullptr || window == nullptr) return;
    RECT position{};
    GetWindowRect(window, &position);
    // The window's screen rectangle is mapped into its parent's client coordinates. The top-left
    // corner is kept and the requested size applied: left 10 and width 300 give right 310.
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&position), 2);
    position.right = position.left + width;
    position.bottom = position.top + height;
    inPlaceSite_->OnPosRectChange(&position);
  };
}

TOleControl::~TOleControl() {
  // The callbacks capture `this`, so they are cleared before shutdown tears down the window that
  // could fire them.
  Host().OnResize = nullptr;
  Host().OnSizeRequest = nullptr;
  Host().OnInvalidate = nullptr;
  Shutdown();
  // The advise holder is released last, since Shutdown does not touch it.
  ReleaseInto(adviseHolder_);
}

TComWindowHost& TOleControl::Host() {
  // The cast is unchecked; it relies on the control's host being a TComWindowHost.
  return static_cast<TComWindowHost&>(owner_.Draw().Control().Host());
}

// Each IID is mapped to the matching interface pointer, with no reference added here. An unknown
// IID gives null.
void* TOleControl::Find(REFIID iid) {
  if (IsEqualIID(iid, IID_IOleObject)) return static_cast<IOleObject*>(this);
  // Both in-place interfaces derive from IOleWindow, so one base is named to resolve the
  // ambiguity.
  if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceObject)) {
    return static_cast<IOleInPlaceObject*>(this);
  }
  if (IsEqualIID(iid, IID_IOleInPlaceActiveObject)) {
    return static_cast<IOleInPlaceActiveObject*>(this);
  }
  if (IsEqualIID(iid, IID_IOleControl)) return static_cast<IOleControl*>(this);
  if (IsEqualIID(iid, IID_IViewObject) || IsEqualIID(iid, IID_IViewObject2)) {
    return static_cast<IViewObject2*>(this);
  }
  if (IsEqualIID(iid, IID_IPersist) || IsEqualIID(iid, IID_IPersistStreamInit)) {
    return static_cast<IPersistStreamInit*>(this);
  }
  if (IsEqualIID(iid, IID_IPersistPropertyBag)) return static_cast<IPersistPropertyBag*>(this);
  if (IsEqualIID(iid, IID_IQuickActivate)) return static_cast<IQuickActivate*>(this);
  return nullptr;
}

void TOleControl::Shutdown() {
  // Order matters: deactivation still needs the in-place site, which it gets through the client
  // site. Only after that is the client site released, then the view sink.
  InPlaceDeactivate();
  ReleaseSite();
  ReleaseInto(viewSink_);
}

void TOleControl::ReleaseSite() {
  ReleaseInto(site_);
}

STDMETHODIMP TOleControl::QueryInterface(REFIID iid, void** out) {
  // All three IUnknown methods defer to the owner, so every interface shares one identity and one
  // reference count.
  return owner_.QueryInterface(iid, out);
}
STDMETHODIMP_(ULONG) TOleControl::AddRef() {
  return owner_.AddRef();
}
STDMETHODIMP_(ULONG) TOleControl::Release() {
  return owner_.Release();
}

// ---------------------------------------------------------------------------------------------
// IOleObject.

STDMETHODIMP TOleControl::SetClientSite(IOleClientSite* site) {
  // Leaving a site leaves its window too: the site and the control hold each other.
  if (site == nullptr) InPlaceDeactivate();
  // The new site gains a reference before the old one is released, so setting the same site twice
  // never frees it in between.
  if (site != nullptr) site->AddRef();
  ReleaseSite();
  site_ = site;
  return S_OK;
}

STDMETHODIMP TOleControl::GetClientSite(IOleClientSite** site) {
  if (site == nullptr) return E_POINTER;
  *site = site_;
  // The caller gets its own reference, or null when there is no site.
  if (site_ != nullptr) site_->AddRef();
  return S_OK;
}

STDMETHODIMP TOleControl::SetHostNames(LPCOLESTR, LPCOLESTR) {
  return S_OK;
}

STDMETHODIMP TOleControl::Close(DWORD) {
  InPlaceDeactivate();
  // Sinks registered through Advise are told the object closed, after the window is gone.
  if (adviseHolder_ != nullptr) adviseHolder_->SendOnClose();
  return S_OK;
}

STDMETHODIMP TOleControl::SetMoniker(DWORD, IMoniker*) {
  return E_NOTIMPL;
}

STDMETHODIMP TOleControl::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (moniker != nullptr) *moniker = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP TOleControl::InitFromData(IDataObject*, BOOL, DWORD) {
  return E_NOTIMPL;
}

STDMETHODIMP TOleControl::GetClipboardData(DWORD, IDataObject** data) {
  if (data != nullptr) *data = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP TOleControl::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent,
                                 LPCRECT pos) {
  // A site passed to DoVerb is adopted only when the control has none.
  if (site != nullptr && site_ == nullptr) SetClientSite(site);
  switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_OPEN:
    case OLEIVERB_UIACTIVATE: {
      // Every verb here except SHOW also activates the user interface. SHOW keeps the current
      // state: it passes true only when the control is already UI-active.
      const HRESULT hr = Activate(verb != OLEIVERB_SHOW || uiActive_, parent, pos);
      if (FAILED(hr)) return hr;
      // SW_SHOWNA shows the window without taking activation from the container.
      if (HWND window = static_cast<HWND>(Host().Window())) ShowWindow(window, SW_SHOWNA);
      return S_OK;
    }
    case OLEIVERB_INPLACEACTIVATE:
      return Activate(false, parent, pos);
    case OLEIVERB_HIDE:
      UIDeactivate();
      if (HWND window = static_cast<HWND>(Host().Window())) ShowWindow(window, SW_HIDE);
      return S_OK;
    case OLEIVERB_DISCARDUNDOSTATE:
      return S_OK;
    default:
      // No property pages of its own, and no verbs beyond the standard ones.
      return verb < 0 ? E_NOTIMPL : OLEOBJ_S_INVALIDVERB;
  }
}

STDMETHODIMP TOleControl::EnumVerbs(IEnumOLEVERB** verbs) {
  if (verbs == nullptr) return E_POINTER;
  // The verb list comes from the registry entries for CLSID_Draw.
  return OleRegEnumVerbs(CLSID_Draw, verbs);
}

STDMETHODIMP TOleControl::Update() {
  return S_OK;
}

STDMETHODIMP TOleControl::IsUpToDate() {
  return S_OK;
}

STDMETHODIMP TOleControl::GetUserClassID(CLSID* clsid) {
  return GetClassID(clsid);
}

STDMETHODIMP TOleControl::GetUserType(DWORD form, LPOLESTR* type) {
  if (type == nullptr) return E_POINTER;
  return OleRegGetUserType(CLSID_Draw, form, type);
}

STDMETHODIMP TOleControl::SetExtent(DWORD aspect, SIZEL* size) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (size == nullptr) return E_POINTER;
  // Negative extents are rejected before any conversion.
  if (size->cx < 0 || size->cy < 0) return E_INVALIDARG;
  // While a window exists, its rectangle (SetObjectRects) is the size.
  if (Host().Window() == nullptr) {
    const SIZE pixels = HimetricToPixels(*size);
    owner_.Draw().Control().SetWidth(pixels.cx);
    owner_.Draw().Control().SetHeight(pixels.cy);
  }
  return S_OK;
}

STDMETHODIMP TOleControl::GetExtent(DWORD aspect, SIZEL* size) {
  if (size == nullptr) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  const TpvGraphControl& control = owner_.Draw().Control();
  *size = PixelsToHimetric(control.Width(), control.Height());
  return S_OK;
}

STDMETHODIMP TOleControl::Advise(IAdviseSink* sink, DWORD* connection) {
  if (sink == nullptr || connection == nullptr) return E_POINTER;
  // The holder is created lazily on the first Advise.
  if (adviseHolder_ == nullptr && FAILED(CreateOleAdviseHolder(&adviseHolder_))) {
    return E_OUTOFMEMORY;
  }
  return adviseHolder_->Advise(sink, connection);
}

STDMETHODIMP TOleControl::Unadvise(DWORD connection) {
  // Without a holder nothing was ever advised, so no connection can exist.
  if (adviseHolder_ == nullptr) return OLE_E_NOCONNECTION;
  return adviseHolder_->Unadvise(connection);
}

STDMETHODIMP TOleControl::EnumAdvise(IEnumSTATDATA** advise) {
  if (advise == nullptr) return E_POINTER;
  *advise = nullptr;
  // With no holder yet, success is returned with a null enumerator.
  if (adviseHolder_ == nullptr) return S_OK;
  return adviseHolder_->EnumAdvise(advise);
}

STDMETHODIMP TOleControl::GetMiscStatus(DWORD, DWORD* status) {
  if (status == nullptr) return E_POINTER;
  *status = kControlMiscStatus;
  return S_OK;
}

STDMETHODIMP TOleControl::SetColorScheme(LOGPALETTE*) {
  return E_NOTIMPL;
}

// ---------------------------------------------------------------------------------------------
// In-place activation: the window lives inside the site's window while the control is active.

HRESULT TOleControl::Activate(bool uiActivate, HWND parent, LPCRECT pos) {
  // Activation needs a client site; DoVerb or SetClientSite must supply one first.
  if (site_ == nullptr) return E_UNEXPECTED;
  if (inPlaceSite_ == nullptr) {
    IOleInPlaceSite* inPlace = nullptr;
    if (FAILED(site_->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace)))) {
      return E_NOINTERFACE;
    }
    // Any answer other than S_OK, including S_FALSE, refuses activation, and the reference is
    // dropped.
    if (inPlace->CanInPlaceActivate() != S_OK) {
      inPlace->Release();
      return E_FAIL;
    }
    inPlaceSite_ = inPlace;
    // The in-place site is kept from here until InPlaceDeactivate releases it.
    inPlaceSite_->OnInPlaceActivate();
  }
  if (Host().Window() == nullptr) {
    HWND container = nullptr;
    // The site's window is the parent; the `parent` argument is used only when the site has none.
    if (FAILED(inPlaceSite_->GetWindow(&container)) || container == nullptr) container = parent;
    RECT position{}, clip{};
    OLEINPLACEFRAMEINFO frameInfo{};
    frameInfo.cb = sizeof frameInfo;
    // Any frame or document kept from an earlier activation is released before GetWindowContext
    // overwrites the pointers.
    ReleaseInto(frame_);
    ReleaseInto(document_);
    if (FAILED(inPlaceSite_->GetWindowContext(&frame_, &document_, &position, &clip,
                                              &frameInfo)) && pos != nullptr) {
      // If the site gives no context, the rectangle passed to DoVerb is used. With neither, the
      // window is created with the zeroed rectangle.
      position = *pos;
    }
    if (container == nullptr ||
        !Host().CreateChild(container, position.left, position.top,
                            position.right - position.left, position.bottom - position.top)) {
      // A failed window creation undoes the in-place activation, so no half-active state is left.
      InPlaceDeactivate();
      return E_FAIL;
    }
  }
  // UI activation happens once: the site, frame and document are told, and the window takes the
  // focus.
  if (uiActivate && !uiActive_) {
    uiActive_ = true;
    inPlaceSite_->OnUIActivate();
    if (frame_ != nullptr) frame_->SetActiveObject(this, nullptr);
    if (document_ != nullptr) document_->SetActiveObject(this, nullptr);
    SetFocus(static_cast<HWND>(Host().Window()));
  }
  return S_OK;
}

STDMETHODIMP TOleControl::GetWindow(HWND* window) {
  if (window == nullptr) return E_POINTER;
  *window = static_cast<HWND>(Host().Window());
  // Without a window, GetWindow reports E_FAIL with a null handle.
  return *window != nullptr ? S_OK : E_FAIL;
}

STDMETHODIMP TOleControl::ContextSensitiveHelp(BOOL) {
  return E_NOTIMPL;
}

STDMETHODIMP TOleControl::InPlaceDeactivate() {
  // Teardown runs in reverse of Activate: UI state first, then the window, then the frame and
  // document, then the site.
  UIDeactivate();
  Host().DestroyChild();
  ReleaseInto(frame_);
  ReleaseInto(document_);
  if (inPlaceSite_ != nullptr) {
    IOleInPlaceSite* site = inPlaceSite_;
    // The member is cleared before OnInPlaceDeactivate, so a call back into the control during
    // that notification sees no in-place site.
    inPlaceSite_ = nullptr;
    site->OnInPlaceDeactivate();
    site->Release();
  }
  return S_OK;
}

STDMETHODIMP TOleControl::UIDeactivate() {
  // Repeated calls are harmless; only the first after UI activation notifies anyone.
  if (!uiActive_) return S_OK;
  uiActive_ = false;
  if (frame_ != nullptr) frame_->SetActiveObject(nullptr, nullptr);
  if (document_ != nullptr) document_->SetActiveObject(nullptr, nullptr);
  if (inPlaceSite_ != nullptr) inPlaceSite_->OnUIDeactivate(FALSE);
  return S_OK;
}

STDMETHODIMP TOleControl::SetObjectRects(LPCRECT pos, LPCRECT) {
  // A null rectangle is rejected before the host window is touched.
  if (pos == nullptr) return E_POINTER;
  // The window's new size reaches Width and Height through WM_SIZE.
  Host().SetBounds(pos->left, pos->top, pos->right - pos->left, pos->bottom - pos->top);
  return S_OK;
}

STDMETHODIMP TOleControl::ReactivateAndUndo() {
  return E_NOTIMPL;
}

STDMETHODIMP TOleControl::TranslateAccelerator(LPMSG) {
  // S_FALSE tells the container the message was not used.
  return S_FALSE;
}

STDMETHODIMP TOleControl::OnFrameWindowActivate(BOOL) {
  return S_OK;
}

STDMETHODIMP TOleControl::OnDocWindowActivate(BOOL) {
  return S_OK;
}

STDMETHODIMP TOleControl::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) {
  return S_OK;
}

STDMETHODIMP TOleControl::EnableModeless(BOOL) {
  return S_OK;
}

// ---------------------------------------------------------------------------------------------
// IOleControl: no mnemonics, no ambient properties that change anything.

STDMETHODIMP TOleControl::GetControlInfo(CONTROLINFO* info) {
  if (info == nullptr) return E_POINTER;
  info->cb = sizeof *info;
  info->hAccel = nullptr;
  info->cAccel = 0;
  info->dwFlags = 0;
  return S_OK;
}

STDMETHODIMP TOleControl::OnMnemonic(MSG*) {
  return E_NOTIMPL;
}

STDMETHODIMP TOleControl::OnAmbientPropertyChange(DISPID) {
  return S_OK;
}

STDMETHODIMP TOleControl::FreezeEvents(BOOL freeze) {
  // This is a nesting count: freeze, freeze, unfreeze leaves 1. An unfreeze at 0 stays at 0.
  frozen_ += freeze ? 1 : (frozen_ > 0 ? -1 : 0);
  return S_OK;
}

// ---------------------------------------------------------------------------------------------
// IViewObject2: the window's picture on any device context, scaled to the bounds given.

STDMETHODIMP TOleControl::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc,
                               LPCRECTL bounds, LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR),
                               ULONG_PTR) {
  // Printing is accepted too and drawn the same as the content aspect.
  if (aspect != DVASPECT_CONTENT && aspect != DVASPECT_DOCPRINT) return DV_E_DVASPECT;
  if (dc == nullptr) return E_INVALIDARG;
  const TpvGraphControl& control = owner_.Draw().Control();
  const int width = control.Width();
  const int height = control.Height();
  RECT target{0, 0, width, height};
  // The caller's bounds replace the default rectangle, which is the control's own size at the
  // origin.
  if (bounds != nullptr) target = RECT{bounds->left, bounds->top, bounds->right, bounds->bottom};
  const int targetWidth = target.right - target.left;
  const int targetHeight = target.bottom - target.top;
  // An empty control or an empty target draws nothing but still reports success.
  if (width <= 0 || height <= 0 || targetWidth == 0 || targetHeight == 0) return S_OK;
  if (targetWidth == width && targetHeight == height) {
    // At the control's own size the window paints straight onto the caller's device context.
    Host().PaintWindow(dc, target.left, target.top, width, height);
    return S_OK;
  }
  // Another size (a printer, a zoomed design view): paint at the control's size, then stretch.
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP picture = CreateCompatibleBitmap(dc, width, height);
  // If either object failed, whichever one was created is freed before reporting out of memory.
  if (memory == nullptr || picture == nullptr) {
    if (picture != nullptr) DeleteObject(picture);
    if (memory != nullptr) DeleteDC(memory);
    return E_OUTOFMEMORY;
  }
  HGDIOBJ old = SelectObject(memory, picture);
  Host().PaintWindow(memory, 0, 0, width, height);
  // COLORONCOLOR drops pixels when shrinking rather than blending them.
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchBlt(dc, target.left, target.top, targetWidth, targetHeight, memory, 0, 0, width, height,
             SRCCOPY);
  // The original bitmap is selected back before deletion, since a bitmap still selected into a
  // device context cannot be deleted.
  SelectObject(memory, old);
  DeleteObject(picture);
  DeleteDC(memory);
  return S_OK;
}

STDMETHODIMP TOleControl::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC,
                                      LOGPALETTE** colours) {
  // S_FALSE with a null palette means the control has no colour set to offer.
  if (colours != nullptr) *colours = nullptr;
  return S_FALSE;
}

STDMETHODIMP TOleControl::Freeze(DWORD, LONG, void*, DWORD*) {
  return E_NOTIMPL;
}

STDMETHODIMP TOleControl::Unfreeze(DWORD) {
  return E_NOTIMPL;
}

STDMETHODIMP TOleControl::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) {
  // Same order as SetClientSite: the new sink gains a reference before the old one goes. The
  // aspects and flags are only stored for GetAdvise.
  if (sink != nullptr) sink->AddRef();
  ReleaseInto(viewSink_);
  viewSink_ = sink;
  viewAspects_ = aspects;
  viewFlags_ = flags;
  return S_OK;
}

STDMETHODIMP TOleControl::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
  if (aspects != nullptr) *aspects = viewAspects_;
  if (flags != nullptr) *flags = viewFlags_;
  if (sink != nullptr) {
    *sink = viewSink_;
    // GetAdvise hands the caller its own reference to the sink, or null when none is set.
    if (viewSink_ != nullptr) viewSink_->AddRef();
  }
  return S_OK;
}

STDMETHODIMP TOleControl::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) {
  // The view index and target device are ignored; the extent is the same as IOleObject's.
  return GetExtent(aspect, size);
}

// ---------------------------------------------------------------------------------------------
// Persistence: the chart keeps nothing between sessions, so there is nothing to load or save.

STDMETHODIMP TOleControl::GetClassID(CLSID* clsid) {
  if (clsid == nullptr) return E_POINTER;
  *clsid = CLSID_Draw;
  return S_OK;
}

STDMETHODIMP TOleControl::IsDirty() {
  // Nothing is ever saved, so the control never reports unsaved changes.
  return S_FALSE;
}

STDMETHODIMP TOleControl::Load(LPSTREAM stream) {
  // The stream is checked for null but nothing is read from it.
  return stream != nullptr ? S_OK : E_POINTER;
}

STDMETHODIMP TOleControl::Save(LPSTREAM stream, BOOL) {
  return stream != nullptr ? S_OK : E_POINTER;
}

STDMETHODIMP TOleControl::GetSizeMax(ULARGE_INTEGER* size) {
  if (size == nullptr) return E_POINTER;
  // Nothing is written, so the largest save size is zero.
  size->QuadPart = 0;
  return S_OK;
}

STDMETHODIMP TOleControl::InitNew() {
  return S_OK;
}

STDMETHODIMP TOleControl::Load(IPropertyBag* bag, IErrorLog*) {
  // The property bag is checked for null, but no property is read from it.
  return bag != nullptr ? S_OK : E_POINTER;
}

STDMETHODIMP TOleControl::Save(IPropertyBag* bag, BOOL, BOOL) {
  return bag != nullptr ? S_OK : E_POINTER;
}

// ---------------------------------------------------------------------------------------------
// IQuickActivate: the site, the view sink and the event sink in one call.

STDMETHODIMP TOleControl::QuickActivate(QACONTAINER* container, QACONTROL* control) {
  if (container == nullptr || control == nullptr) return E_POINTER;
  // A container or control structure smaller than the current layout is rejected.
  if (container->cbSize < sizeof(QACONTAINER) || control->cbSize < sizeof(QACONTROL)) {
    return E_INVALIDARG;
  }
  // The site is set even when it is null, which also deactivates any in-place window.
  SetClientSite(container->pClientSite);
  if (container->pAdviseSink != nullptr) {
    // The container's advise sink becomes the view sink for the content aspect.
    SetAdvise(DVASPECT_CONTENT, 0, container->pAdviseSink);
  }
  control->dwMiscStatus = kControlMiscStatus;
  control->dwViewStatus = 0;
  control->dwEventCookie = 0;
  control->dwPropNotifyCookie = 0;
  // Every output field is written, so the event cookie reads 0 when no event sink is joined.
  control->dwPointerActivationPolicy = 0;
  if (container->pUnkEventSink != nullptr) {
    IConnectionPoint* point = nullptr;
    if (SUCCEEDED(owner_.FindConnectionPoint(DIID_IPlotvaneEvents, &point))) {
      // The container's event sink is joined to the owner's event connection point, and the cookie
      // goes back in `dwEventCookie`.
      point->Advise(container->pUnkEventSink, &control->dwEventCookie);
      point->Release();
    }
  }
  return S_OK;
}

STDMETHODIMP TOleControl::SetContentExtent(LPSIZEL size) {
  // Both content-extent calls route to the IOleObject extent methods, so the same HIMETRIC
  // conversion and window rule apply.
  return SetExtent(DVASPECT_CONTENT, size);
}

STDMETHODIMP TOleControl::GetContentExtent(LPSIZEL size) {
  return GetExtent(DVASPECT_CONTENT, size);
}

}  // namespace pv::com
