// The COM boundary: where UTF-16 texts, VARIANTs, SAFEARRAYs and HRESULTs meet the automation
// layer's UTF-8 texts and TVariants. Nothing below src/com sees a Windows type.
//
//   BSTR b = pv::com::ToBstr("Plotvane");            // caller frees it
//   std::string s = pv::com::FromBstr(b);
//   pv::TVariant v = pv::com::FromVariant(arg, bridge);   // by-ref arguments are dereferenced
//   pv::com::ToVariant(result, *out, bridge);
//   return pv::com::ReportFailure(error, excepInfo, argErr);
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <memory>
#include <string>
#include <string_view>

#include "automation/PlotvaneVariant.h"
#include "platform/WideText.h"

namespace pv::com {

// ---------------------------------------------------------------------------------------------
// Texts (through platform/WideText.h). Invalid sequences either way become U+FFFD; nothing
// throws for a bad text.

std::string FromBstr(BSTR text);  // a null BSTR is the empty text
BSTR ToBstr(std::string_view text);  // raises std::bad_alloc when the system has no memory

// ---------------------------------------------------------------------------------------------
// Objects: the automation layer's font and picture objects travel as the platform's OLE font
// and picture objects. The Draw object supplies the translation, since a font is live only
// through the object that owns it.

class TObjectBridge {
 public:
  virtual ~TObjectBridge() = default;
  // A new reference to the COM object for `object`.
  virtual IDispatch* ToCom(const std::shared_ptr<IAutoObject>& object) = 0;
  // The automation object for a COM object a host passed in; raises a type mismatch for an
  // object of another kind.
  virtual TVariant FromCom(IUnknown* object) = 0;
};

// ---------------------------------------------------------------------------------------------
// Variants. A by-ref VARIANT is read through its reference (VariantCopyInd). Colours leave as
// VT_I4, as scripts read them; byte arrays as VT_ARRAY|VT_UI1 with their lower bound.

TVariant FromVariant(const VARIANT& value, TObjectBridge& bridge);
// `out` is overwritten without being cleared first.
void ToVariant(const TVariant& value, VARIANT& out, TObjectBridge& bridge);
SAFEARRAY* ToSafeArray(const TByteArray& bytes);

// ---------------------------------------------------------------------------------------------
// Failures. Every member reports through here: the error object for the calling thread (the
// IID of IPlotvane, the source "Plotvane.Draw", the message as description) and the code.
// Late-bound calls (`excepInfo` given) return dispatch errors (DISP_E_...) as they are, with
// the bad argument's position in `argErr`, and any other failure as DISP_E_EXCEPTION with the
// EXCEPINFO filled in; early-bound calls return the code itself.

HRESULT ReportFailure(const TErrorInfo& error, EXCEPINFO* excepInfo = nullptr,
                      UINT* argErr = nullptr, UINT argCount = 0);
// For a failure that happens outside the layer's Invoke: the exception being handled (call it
// only inside a catch block), reported as the layer reports its own.
HRESULT ReportCurrentException(EXCEPINFO* excepInfo = nullptr, UINT* argErr = nullptr,
                               UINT argCount = 0);

}  // namespace pv::com
