// Sections: enumerators; font links; TDrawObject (IUnknown, IDispatch, the entries' call,
// error info, class info, connection points, objects across the boundary); the connection
// point.
#include "com/ComDraw.h"

#include <olectl.h>

#include <cmath>
#include <cstring>
#include <new>

#include "automation/PlotvaneTypeLib.h"
#include "com/ComWindowHost.h"
#include "com/Plotvane_h.h"

namespace pv::com {

namespace {

// ---------------------------------------------------------------------------------------------
// Enumerators of connection points and connections: a snapshot of references taken when the
// enumerator is made.

void AddRefItem(IConnectionPoint* item) { item->AddRef(); }
void ReleaseItem(IConnectionPoint* item) { item->Release(); }
// The CONNECTDATA overloads count only the pUnk member; the cookie travels by value with the item.
void AddRefItem(const CONNECTDATA& item) { item.pUnk->AddRef(); }
void ReleaseItem(const CONNECTDATA& item) { item.pUnk->Release(); }

// Each enumerator holds one reference on every item for its whole life, and Next hands the caller
// one more per item it returns, which the caller must release. refs_ starts at 1, so the reference
// from new belongs to whoever receives the pointer.
template <typename IEnum, typename Item>
class TEnumerator final : public IEnum, private TModuleObject {
 public:
  // The constructor counts each item it keeps. Clone passes items_ and position_ through here, so
  // a clone holds its own references and resumes at the same place.
  TEnumerator(REFIID iid, std::vector<Item> items, std::size_t position = 0)
      : iid_(iid), items_(std::move(items)), position_(position) {
    for (const Item& item : items_) AddRefItem(item);
  }
  ~TEnumerator() {
    for (const Item& item : items_) ReleaseItem(item);
  }
  TEnumerator(const TEnumerator&) = delete;
  TEnumerator& operator=(const TEnumerator&) = delete;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, iid_)) {
      *out = static_cast<IEnum*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG refs = --refs_;
    if (refs == 0) delete this;
    return refs;
  }

  // fetched may be null only when at most one item is asked for. Example: 3 items, position_ 2,
  // count 2: one item is copied and counted, *fetched is 1, position_ becomes 3 and the result is
  // S_FALSE.
  STDMETHODIMP Next(ULONG count, Item* out, ULONG* fetched) override {
    if (out == nullptr || (count > 1 && fetched == nullptr)) return E_POINTER;
    ULONG n = 0;
    for (; n < count && position_ < items_.size(); ++n, ++position_) {
      out[n] = items_[position_];
      AddRefItem(out[n]);
    }
    if (fetched != nullptr) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  // The step is clamped to what is left, so position_ never passes items_.size() and `left` cannot
  // wrap. Example: 3 items at position 1: Skip(5) moves to 3 and returns S_FALSE; Skip(2) moves to
  // 3 and returns S_OK.
  STDMETHODIMP Skip(ULONG count) override {
    const std::size_t left = items_.size() - position_;
    position_ += count < left ? count : left;
    return count <= left ? S_OK : S_FALSE;
  }
  STDMETHODIMP Reset() override {
    position_ = 0;
    return S_OK;
  }
  STDMETHODIMP Clone(IEnum** out) override {
    if (out == nullptr) return E_POINTER;
    *out = new (std::nothrow) TEnumerator(iid_, items_, position_);
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
  }

 private:
  IID iid_;
  std::vector<Item> items_;
  std::size_t position_;
  std::atomic<ULONG> refs_{1};
};

// ---------------------------------------------------------------------------------------------
// Fonts: the OLE font's six attributes against the control's font, through the layer's own
// font object, so a size in points rounds to pixels the same way late and early.

constexpr DispId kFontName = 0;
// kFontStyles runs in the same order as the getter and setter arrays below, which index it with
// the same i.
constexpr DispId kFontSize = 2;
constexpr DispId kFontStyles[] = {3, 4, 5, 6};  // bold, italic, underline, strikethrough

// Returns whatever Invoke left in the value.
TVariant ReadFont(TFontObject& view, DispId id) {
  TVariant value;
  view.Invoke(id, InvokeKind::PropertyGet, {}, value);
  return value;
}

void WriteFont(TFontObject& view, DispId id, TVariant value) {
  TVariant ignored;
  view.Invoke(id, InvokeKind::PropertyPut, {&value, 1}, ignored);
}

// CY is a fixed-point number with four decimal places, hence the factor 10000: 10.5 points gives
// 105000. llround rounds halves away from zero.
CY PointsToCy(double points) {
  CY size;
  size.int64 = static_cast<LONGLONG>(std::llround(points * 10000.0));
  return size;
}

// One attribute of the OLE font into the control's font; DISPID_UNKNOWN copies them all, as a
// notification without a dispid means that several changed. Only what changed is copied: the
// platform's font object may report a realised face name that nobody asked for.
void OleToFont(IFont* ole, const std::shared_ptr<TFont>& font, DISPID changed = DISPID_UNKNOWN) {
  // The view shares `font`, so each write lands in the caller's TFont.
  TFontObject view(font);
  const auto wanted = [changed](DISPID id) { return changed == DISPID_UNKNOWN || changed == id; };
  if (wanted(DISPID_FONT_NAME)) {
    BSTR name = nullptr;
    if (SUCCEEDED(ole->get_Name(&name))) {
      WriteFont(view, kFontName, FromBstr(name));
      SysFreeString(name);
    }
  }
  if (wanted(DISPID_FONT_SIZE)) {
    CY size{};
    if (SUCCEEDED(ole->get_Size(&size))) {
      // The reverse of PointsToCy: 105000 becomes 10.5 points.
      WriteFont(view, kFontSize, static_cast<double>(size.int64) / 10000.0);
    }
  }
  using Getter = HRESULT (STDMETHODCALLTYPE IFont::*)(BOOL*);
  const Getter getters[] = {&IFont::get_Bold, &IFont::get_Italic, &IFont::get_Underline,
                            &IFont::get_Strikethrough};
  for (std::size_t i = 0; i < std::size(getters); ++i) {
    // The weight is the boldness by another name.
    if (!wanted(kFontStyles[i]) && !(i == 0 && changed == DISPID_FONT_WEIGHT)) continue;
    BOOL on = FALSE;
    if (SUCCEEDED((ole->*getters[i])(&on))) WriteFont(view, kFontStyles[i], on != FALSE);
  }
}

// Pushes all six attributes at once. Each put makes a linked OLE font notify its sinks, which is
// why TFontLink::Refresh sets its pushing flag around this call.
void FontToOle(const std::shared_ptr<TFont>& font, IFont* ole) {
  TFontObject view(font);
  const std::wstring name = Utf8ToWide(ReadFont(view, kFontName).String());
  BSTR bname = SysAllocString(name.c_str());
  if (bname != nullptr) {
    ole->put_Name(bname);
    SysFreeString(bname);
  }
  ole->put_Size(PointsToCy(ReadFont(view, kFontSize).Double()));
  using Setter = HRESULT (STDMETHODCALLTYPE IFont::*)(BOOL);
  const Setter setters[] = {&IFont::put_Bold, &IFont::put_Italic, &IFont::put_Underline,
                            &IFont::put_Strikethrough};
  for (std::size_t i = 0; i < std::size(setters); ++i) {
    (ole->*setters[i])(ReadFont(view, kFontStyles[i]).Bool() ? TRUE : FALSE);
  }
}

// `name` must stay alive until OleCreateFontIndirect returns, because lpstrName points into its
// buffer. Bold maps to FW_BOLD and anything else to FW_NORMAL. Any failing HRESULT is thrown as
// bad_alloc. The returned font carries the one reference from creation.
IFont* NewOleFont(const std::shared_ptr<TFont>& font) {
  TFontObject view(font);
  std::wstring name = Utf8ToWide(ReadFont(view, kFontName).String());
  FONTDESC desc{};
  desc.cbSizeofstruct = sizeof desc;
  desc.lpstrName = name.data();
  desc.cySize = PointsToCy(ReadFont(view, kFontSize).Double());
  desc.sWeight = ReadFont(view, kFontStyles[0]).Bool() ? FW_BOLD : FW_NORMAL;
  desc.sCharset = DEFAULT_CHARSET;
  desc.fItalic = ReadFont(view, kFontStyles[1]).Bool();
  desc.fUnderline = ReadFont(view, kFontStyles[2]).Bool();
  desc.fStrikethrough = ReadFont(view, kFontStyles[3]).Bool();
  IFont* ole = nullptr;
  if (FAILED(OleCreateFontIndirect(&desc, IID_IFont, reinterpret_cast<void**>(&ole)))) {
    throw std::bad_alloc();
  }
  return ole;
}

[[noreturn]] void Mismatch() {
  throw EOleError(kDispE_TypeMismatch, "Type mismatch.");
}

// The QueryInterface adds the reference that the caller hands across the boundary; a font without
// IFontDisp is a type mismatch.
IDispatch* FontDisp(IFont* font) {
  IDispatch* disp = nullptr;
  if (FAILED(font->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(&disp)))) Mismatch();
  return disp;
}

// Bitmap handles are the system's own HBITMAPs, carried as 32 bits as every handle of the
// system's graphics fits in 32 bits (sign-extended).
HBITMAP BitmapFromHandle(TBitmapHandle handle) {
  // The handle is cut to 32 bits and then sign-extended to pointer width: 0xFFFF1234 becomes
  // 0xFFFFFFFFFFFF1234 in a 64-bit process.
  return reinterpret_cast<HBITMAP>(static_cast<std::intptr_t>(static_cast<std::int32_t>(handle)));
}

// A dispid that is not in the member table counts as not a font property.
bool IsFontProperty(DispId id) {
  const TMemberInfo* member = FindMemberByDispId(id);
  return member != nullptr && member->Conversion == cvFont;
}

}  // namespace

// One OLE font per text role, handed out for as long as the Draw object lives. The font tells
// this sink about every change, and the sink copies the font into the control's font at once.
struct TDrawObject::TFontLink final : public IPropertyNotifySink, private TModuleObject {
  // The link takes over the caller's one reference on `font` and releases it in the destructor.
  // Its own count starts at 1, the reference kept in fonts_.
  TFontLink(std::shared_ptr<TFont> role, IFont* font) : Role(std::move(role)), Ole(font) {}
  ~TFontLink() { Ole->Release(); }
  TFontLink(const TFontLink&) = delete;
  TFontLink& operator=(const TFontLink&) = delete;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPropertyNotifySink)) {
      *out = static_cast<IPropertyNotifySink*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --refs;
    if (left == 0) delete this;
    return left;
  }
  // While Refresh is pushing, the font echoes every put back here; `pushing` keeps those echoes
  // from being copied back. Otherwise only the changed attribute goes into Role.
  STDMETHODIMP OnChanged(DISPID changed) override {
    if (!pushing) {
      try {
        OleToFont(Ole, Role, changed);
      } catch (...) {
        // A font the control cannot take keeps its previous attributes.
      }
    }
    return S_OK;
  }
  // Every edit is allowed.
  STDMETHODIMP OnRequestEdit(DISPID) override { return S_OK; }

  // If the font has no container or connection point, or Advise fails, the link stays one-way:
  // Refresh still pushes, but changes made through the OLE font do not reach Role. After a
  // successful Advise, the font holds a reference on this sink while the link holds the font; only
  // Disconnect breaks that loop.
  void Connect() {
    IConnectionPointContainer* container = nullptr;
    if (FAILED(Ole->QueryInterface(IID_IConnectionPointContainer,
                                   reinterpret_cast<void**>(&container)))) {
      return;
    }
    if (SUCCEEDED(container->FindConnectionPoint(IID_IPropertyNotifySink, &Point))) {
      if (FAILED(Point->Advise(static_cast<IPropertyNotifySink*>(this), &Cookie))) {
        Point->Release();
        Point = nullptr;
      }
    }
    container->Release();
  }
  // Can be called more than once: after the first call Point is null.
  void Disconnect() {
    if (Point == nullptr) return;
    Point->Unadvise(Cookie);
    Point->Release();
    Point = nullptr;
  }
  void Refresh() {
    pushing = true;
    FontToOle(Role, Ole);
    pushing = false;
  }

  // Compared by pointer in FontFor to find the link of a text role.
  std::shared_ptr<TFont> Role;
  IFont* Ole;
  IConnectionPoint* Point = nullptr;
  DWORD Cookie = 0;
  bool pushing = false;
  std::atomic<ULONG> refs{1};
};

// ---------------------------------------------------------------------------------------------
// TDrawObject.

TDrawObject::TDrawObject()
    : face_{PlotvaneFunctionTable().data(), this},
      draw_(std::make_unique<TPlotvane>(std::make_unique<TComWindowHost>())),
      events_(*this),
      ole_(*this) {}

// The event point is disconnected first, so the layer stops calling Fire. Each link is unadvised
// before its Release, so the font drops its reference on the sink and the Release in this loop can
// delete the link.
TDrawObject::~TDrawObject() {
  events_.Disconnect();
  for (TFontLink* link : fonts_) {
    link->Disconnect();
    link->Release();
  }
}

// The new object starts with one reference, which is swapped for the one QueryInterface adds. If
// the interface is refused, the Release deletes the object and *out stays null.
HRESULT TDrawObject::Create(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  TDrawObject* draw = nullptr;
  try {
    draw = new TDrawObject();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
  const HRESULT hr = draw->QueryInterface(iid, out);
  draw->Release();
  return hr;
}

// IUnknown, IDispatch and IPlotvane all answer with the face pointer, so &face_ is the object's
// identity. ole_.Find returns its pointer uncounted, and the one AddRef at the end covers every
// branch.
STDMETHODIMP TDrawObject::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
      IsEqualIID(iid, IID_IPlotvane)) {
    *out = Identity();
  } else if (IsEqualIID(iid, IID_ISupportErrorInfo)) {
    *out = static_cast<ISupportErrorInfo*>(this);
  } else if (IsEqualIID(iid, IID_IProvideClassInfo) || IsEqualIID(iid, IID_IProvideClassInfo2)) {
    *out = static_cast<IProvideClassInfo2*>(this);
  } else if (IsEqualIID(iid, IID_IConnectionPointContainer)) {
    *out = static_cast<IConnectionPointContainer*>(this);
  } else if (void* face = ole_.Find(iid)) {
    *out = face;
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) TDrawObject::AddRef() {
  return ++refs_;
}

STDMETHODIMP_(ULONG) TDrawObject::Release() {
  const ULONG refs = --refs_;
  if (refs == 0) delete this;
  return refs;
}

// ---------------------------------------------------------------------------------------------
// IDispatch.

HRESULT TDrawObject::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 1;
  return S_OK;
}

HRESULT TDrawObject::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = nullptr;
  // There is one type info, so any index other than 0 is refused.
  if (index != 0) return DISP_E_BADINDEX;
  return ModuleTypeInfo(IID_IPlotvane, info);
}

HRESULT TDrawObject::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  // With no names the ids are left untouched.
  if (count == 0) return S_OK;
  if (names == nullptr || ids == nullptr) return E_POINTER;
  // Only names[0], the member, is looked up. Any further names would be argument names, so their
  // ids stay DISPID_UNKNOWN and the call fails even though ids[0] is filled.
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  DispId id = 0;
  if (names[0] == nullptr ||
      draw_->GetIDOfName(WideToUtf8(names[0]), id) != kS_OK) {
    return DISP_E_UNKNOWNNAME;
  }
  ids[0] = id;
  // Arguments are positional only.
  return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

// The steps are: check the parameters, choose the call kind, convert the arguments into
// declaration order, call the layer, bring the OLE fonts up to date after a font put, then convert
// the result.
HRESULT TDrawObject::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                            VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) {
  if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  if (params == nullptr || (params->cArgs != 0 && params->rgvarg == nullptr) ||
      (params->cNamedArgs != 0 && params->rgdispidNamedArgs == nullptr) ||
      params->cNamedArgs > params->cArgs) {
    return E_INVALIDARG;
  }
  // Put flags take precedence. DISPATCH_METHOD | DISPATCH_PROPERTYGET, as many callers send,
  // becomes Method.
  const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  const InvokeKind kind =
      put ? InvokeKind::PropertyPut
          : ((flags & DISPATCH_METHOD) != 0 ? InvokeKind::Method : InvokeKind::PropertyGet);
  // The only named argument is a put's value, which comes first in rgvarg.
  const bool namedValue = put && params->cNamedArgs == 1 &&
                          params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
  // Any named argument other than a put's value is refused.
  if (params->cNamedArgs != 0 && !namedValue) return DISP_E_NONAMEDARGS;

  // rgvarg runs from the last argument to the first; the layer takes them in order, a put's
  // value last.
  const UINT count = params->cArgs;
  std::vector<TVariant> args;
  UINT converted = 0;
  try {
    args.resize(count);
    // Example: cArgs 3 with rgvarg [c, b, a] gives args [a, b, c]. For a put such as Item(2) = x,
    // rgvarg[0] is x, so x ends up last.
    for (; converted < count; ++converted) {
      args[converted] = FromVariant(params->rgvarg[count - 1 - converted], *this);
    }
  } catch (EOleError& e) {
    // The index is the position in declaration order, 0 for the first argument, not the index into
    // rgvarg.
    e.ArgumentIndex = static_cast<int>(converted);
    return ReportCurrentException(excepInfo, argErr, count);
  } catch (...) {
    return ReportCurrentException(excepInfo, argErr, count);
  }

  TVariant value;
  TErrorInfo error;
  if (draw_->Invoke(id, kind, args, value, &error) != kS_OK) {
    return ReportFailure(error, excepInfo, argErr, count);
  }
  try {
    // This runs after the layer has changed its font, so the OLE fonts handed out earlier show the
    // new attributes.
    if (put && IsFontProperty(id)) RefreshFonts();
    // A put never returns a value, even when the caller passes a result.
    if (result != nullptr && !put) ToVariant(value, *result, *this);
  } catch (...) {
    return ReportCurrentException(excepInfo, argErr, count);
  }
  return S_OK;
}

// This follows the same path as Invoke without VARIANT conversion, including the font refresh
// after a font put.
HRESULT TDrawObject::CallEntry(DispId id, InvokeKind kind, std::span<const TVariant> args,
                               TVariant& result) {
  TErrorInfo error;
  if (draw_->Invoke(id, kind, args, result, &error) != kS_OK) return ReportFailure(error);
  if (kind == InvokeKind::PropertyPut && IsFontProperty(id)) RefreshFonts();
  return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Error info and class info.

STDMETHODIMP TDrawObject::InterfaceSupportsErrorInfo(REFIID iid) {
  // Only IPlotvane raises rich error info.
  return IsEqualIID(iid, IID_IPlotvane) ? S_OK : S_FALSE;
}

STDMETHODIMP TDrawObject::GetClassInfo(ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = nullptr;
  return ModuleTypeInfo(CLSID_Draw, info);
}

STDMETHODIMP TDrawObject::GetGUID(DWORD kind, GUID* guid) {
  if (guid == nullptr) return E_POINTER;
  // Only the default source dispinterface is known.
  if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
    *guid = GUID_NULL;
    return E_INVALIDARG;
  }
  *guid = DIID_IPlotvaneEvents;
  return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Connection points.

STDMETHODIMP TDrawObject::EnumConnectionPoints(IEnumConnectionPoints** out) {
  if (out == nullptr) return E_POINTER;
  *out = new (std::nothrow) TEnumerator<IEnumConnectionPoints, IConnectionPoint*>(
      IID_IEnumConnectionPoints, {&events_});
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP TDrawObject::FindConnectionPoint(REFIID iid, IConnectionPoint** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  // IPlotvaneEvents is the only connection point, and it is a member of this object.
  if (!IsEqualIID(iid, DIID_IPlotvaneEvents)) return CONNECT_E_NOCONNECTION;
  *out = &events_;
  events_.AddRef();
  return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Objects across the boundary.

IDispatch* TDrawObject::FontFor(const std::shared_ptr<TFont>& font) {
  // There is one link per TFont, compared by pointer. A second request for the same role returns
  // the same OLE font with a new reference.
  for (TFontLink* link : fonts_) {
    if (link->Role.get() == font.get()) {
      return FontDisp(link->Ole);
    }
  }
  // The capacity is reserved first, so push_back cannot throw once the link is allocated. If
  // NewOleFont throws, no link exists yet.
  fonts_.reserve(fonts_.size() + 1);
  auto* link = new TFontLink(font, NewOleFont(font));
  fonts_.push_back(link);
  // Connecting happens after the link is in fonts_, so the destructor reaches it.
  link->Connect();
  return FontDisp(link->Ole);
}

void TDrawObject::RefreshFonts() {
  for (TFontLink* link : fonts_) link->Refresh();
}

IDispatch* TDrawObject::ToCom(const std::shared_ptr<IAutoObject>& object) {
  // Fonts go through FontFor and so stay linked. Pictures become OLE pictures that own the bitmap,
  // and any other object is a type mismatch.
  if (auto* font = dynamic_cast<TFontObject*>(object.get())) return FontFor(font->SharedFont());
  if (auto* picture = dynamic_cast<TPictureObject*>(object.get())) {
    // The picture object takes the bitmap over and deletes it with itself.
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.picType = PICTYPE_BITMAP;
    desc.bmp.hbitmap = BitmapFromHandle(picture->Handle());
    IPictureDisp* out = nullptr;
    if (FAILED(OleCreatePictureIndirect(&desc, IID_IPictureDisp, TRUE,
                                        reinterpret_cast<void**>(&out)))) {
      throw std::bad_alloc();
    }
    picture->Release();
    return out;
  }
  Mismatch();
}

TVariant TDrawObject::FromCom(IUnknown* object) {
  IFont* ole = nullptr;
  // Only OLE fonts are accepted. The result is a fresh TFont filled with all six attributes, not
  // linked: later changes to the OLE font do not reach it.
  if (FAILED(object->QueryInterface(IID_IFont, reinterpret_cast<void**>(&ole)))) Mismatch();
  auto font = std::make_shared<TFont>();
  try {
    OleToFont(ole, font);
  } catch (...) {
    // The reference from QueryInterface is released on both the throwing and the normal path.
    ole->Release();
    throw;
  }
  ole->Release();
  return TVariant(std::make_shared<TFontObject>(std::move(font)));
}

// ---------------------------------------------------------------------------------------------
// The connection point of IPlotvaneEvents: at most one sink.

STDMETHODIMP TConnectionPoint::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IConnectionPoint)) {
    *out = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

// The point lives inside the Draw object and keeps it alive while a host holds the point.
STDMETHODIMP_(ULONG) TConnectionPoint::AddRef() {
  // The returned count is the Draw object's.
  return owner_.AddRef();
}
STDMETHODIMP_(ULONG) TConnectionPoint::Release() {
  return owner_.Release();
}

STDMETHODIMP TConnectionPoint::GetConnectionInterface(IID* iid) {
  if (iid == nullptr) return E_POINTER;
  *iid = DIID_IPlotvaneEvents;
  return S_OK;
}

STDMETHODIMP TConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** out) {
  if (out == nullptr) return E_POINTER;
  *out = static_cast<IConnectionPointContainer*>(&owner_);
  owner_.AddRef();
  return S_OK;
}

STDMETHODIMP TConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (sink == nullptr || cookie == nullptr) return E_POINTER;
  *cookie = 0;
  // At most one sink at a time. A second Advise is refused until Unadvise.
  if (sink_ != nullptr) return CONNECT_E_ADVISELIMIT;
  IDispatch* events = nullptr;
  // A sink that offers neither interface is refused. The reference from the successful
  // QueryInterface is the one kept in sink_.
  if (FAILED(sink->QueryInterface(DIID_IPlotvaneEvents, reinterpret_cast<void**>(&events))) &&
      FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&events)))) {
    return CONNECT_E_CANNOTCONNECT;
  }
  sink_ = events;
  // The layer gets a callback bound to this point; it stays bound until Disconnect calls Unadvise
  // on the layer. The cookie is always kCookie.
  owner_.Draw().Advise([this](DispId event, std::span<const TVariant> args) { Fire(event, args); });
  *cookie = kCookie;
  return S_OK;
}

// Events go to the sink's Invoke with positional arguments, the last one first.
void TConnectionPoint::Fire(DispId event, std::span<const TVariant> args) {
  // sink_ is read once, and the extra reference keeps the sink alive for the whole call.
  IDispatch* target = sink_;
  if (target == nullptr) return;
  target->AddRef();  // the sink may unadvise itself while it runs
  // vector(n) zero-fills each VARIANT, which makes it VT_EMPTY, so VariantClear below is harmless
  // for entries a throw left unconverted.
  std::vector<VARIANT> values(args.size());
  try {
    for (std::size_t i = 0; i < args.size(); ++i) {
      // Example: args [a, b] become values [b, a].
      ToVariant(args[args.size() - 1 - i], values[i], owner_.Bridge());
    }
    DISPPARAMS params{values.data(), nullptr, static_cast<UINT>(values.size()), 0};
    // The sink's HRESULT and any exception info are not looked at.
    target->Invoke(event, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr,
                   nullptr, nullptr);
  } catch (...) {
    // An event that cannot be built is not sent; the host's call goes on.
  }
  for (VARIANT& v : values) VariantClear(&v);
  target->Release();
}

STDMETHODIMP TConnectionPoint::Unadvise(DWORD cookie) {
  // Only the one cookie is valid, and only while a sink is connected.
  if (sink_ == nullptr || cookie != kCookie) return CONNECT_E_NOCONNECTION;
  Disconnect();
  return S_OK;
}

void TConnectionPoint::Disconnect() {
  if (sink_ == nullptr) return;
  // The layer is unadvised first, so no Fire can start after this. sink_ is cleared before the
  // Release so that a call made during the Release sees no sink.
  owner_.Draw().Unadvise();
  IDispatch* sink = sink_;
  sink_ = nullptr;
  sink->Release();
}

STDMETHODIMP TConnectionPoint::EnumConnections(IEnumConnections** out) {
  if (out == nullptr) return E_POINTER;
  std::vector<CONNECTDATA> connections;
  // The snapshot holds one connection or none, and the enumerator counts the sink it holds.
  if (sink_ != nullptr) connections.push_back({sink_, kCookie});
  *out = new (std::nothrow)
      TEnumerator<IEnumConnections, CONNECTDATA>(IID_IEnumConnections, std::move(connections));
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace pv::com
