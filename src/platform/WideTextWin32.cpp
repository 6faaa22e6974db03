// Conversions through the platform's own code-page functions; on every Windows since Vista they
// replace invalid sequences with U+FFFD rather than fail when no error flag is given.
#include "platform/WideText.h"

#include <windows.h>

#include <climits>

namespace pv {

std::wstring Utf8ToWide(std::string_view utf8) {
  std::wstring out;
  while (!utf8.empty()) {
    // The functions count in int; very long texts go in pieces that end between characters.
    std::size_t take = utf8.size() < INT_MAX / 2 ? utf8.size() : INT_MAX / 2;
    for (int back = 0; back < 3 && take < utf8.size() &&
                       (static_cast<unsigned char>(utf8[take]) & 0xC0) == 0x80;
         ++back) {
      --take;
    }
    const int in = static_cast<int>(take);
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), in, nullptr, 0);
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n));
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), in, out.data() + at, n);
    utf8.remove_prefix(take);
  }
  return out;
}

std::string WideToUtf8(std::wstring_view wide) {
  std::string out;
  while (!wide.empty()) {
    std::size_t take = wide.size() < INT_MAX / 4 ? wide.size() : INT_MAX / 4;
    // Keep a surrogate pair together.
    if (take < wide.size() && wide[take] >= 0xDC00 && wide[take] <= 0xDFFF) --take;
    const int in = static_cast<int>(take);
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), in, nullptr, 0, nullptr, nullptr);
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n));
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), in, out.data() + at, n, nullptr, nullptr);
    wide.remove_prefix(take);
  }
  return out;
}

}  // namespace pv
