// Error texts through FormatMessageW, in the language the system chooses.
#include "platform/SystemErrorText.h"

#include <windows.h>

#include "platform/WideText.h"

namespace pv {

std::string SystemErrorText(unsigned long error) {
  wchar_t* text = nullptr;
  // ALLOCATE_BUFFER makes FormatMessageW allocate the text, freed with LocalFree below;
  // IGNORE_INSERTS keeps placeholders in the system text from being read as arguments.
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason = n > 0 && text != nullptr ? WideToUtf8(std::wstring_view(text, n)) : "";
  if (text != nullptr) LocalFree(text);
  // A text made only of line breaks, spaces and full stops trims to empty and so reads as "system
  // error N" as well.
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  return reason.empty() ? "system error " + std::to_string(error) : reason;
}

}  // namespace pv
