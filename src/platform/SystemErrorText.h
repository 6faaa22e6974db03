// The system's own words for a Win32 error code, for the messages of the Windows sources:
//
//   RaiseImageError(code, path, pv::SystemErrorText(GetLastError()));   // "Access is denied"
//
// The text is UTF-8 without its closing full stop and line break, so that it reads well after a
// colon or inside brackets; a code the system has no text for reads "system error N".
#pragma once

#ifdef _WIN32

#include <string>

namespace pv {

std::string SystemErrorText(unsigned long error);  // a DWORD, as GetLastError gives it

}  // namespace pv

#endif  // _WIN32
