// UTF-8 and the platform's wide (UTF-16) strings, for the Windows sources: every C++ layer
// keeps text in UTF-8, Win32 calls take and give UTF-16.
//
//   HANDLE f = CreateFileW(pv::Utf8ToWide(path).c_str(), ...);
//   std::string name = pv::WideToUtf8(face);
//
// Invalid UTF-8 bytes and unpaired surrogates become U+FFFD; nothing throws but bad_alloc.
#pragma once

#ifdef _WIN32

#include <string>
#include <string_view>

namespace pv {

std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

}  // namespace pv

#endif  // _WIN32
