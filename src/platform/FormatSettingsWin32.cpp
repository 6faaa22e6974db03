// The settings of a Windows locale, read with GetLocaleInfoEx: the decimal and thousands
// separators, the short date pattern and the long time pattern, whose picture letters are turned
// into the letters TFormatSettings uses.
#include <windows.h>

#include <string>

#include "platform/FormatSettings.h"
#include "platform/WideText.h"

namespace pv {
namespace {

std::string LocaleText(const wchar_t* locale, LCTYPE type) {
  wchar_t text[128] = {};
  const int n = GetLocaleInfoEx(locale, type, text, static_cast<int>(std::size(text)));
  return n > 1 ? WideToUtf8(std::wstring_view(text, static_cast<std::size_t>(n - 1)))
               : std::string();
}

// "de_DE.UTF-8" and "de-DE" both name the locale "de-DE"; "" is the user's own locale.
std::wstring WindowsLocaleName(std::string_view name) {
  const std::size_t end = name.find_first_of(".@");
  if (end != std::string_view::npos) name = name.substr(0, end);
  std::wstring out = Utf8ToWide(name);
  for (wchar_t& c : out) {
    if (c == L'_') c = L'-';
  }
  return out;
}

}  // namespace

TFormatSettings LocaleFormatSettings(const char* locale_name) {
  TFormatSettings fs;
  const std::string_view requested = locale_name != nullptr ? locale_name : "";
  if (requested == "C" || requested == "POSIX" || requested.starts_with("C.")) return fs;
  const std::wstring name = WindowsLocaleName(requested);
  const wchar_t* locale = name.empty() ? LOCALE_NAME_USER_DEFAULT : name.c_str();
  if (!name.empty() && !IsValidLocaleName(locale)) return fs;

  const std::string dec = LocaleText(locale, LOCALE_SDECIMAL);
  const std::string sep = LocaleText(locale, LOCALE_STHOUSAND);
  if (!dec.empty()) fs.DecimalSeparator = dec;
  // A locale without grouping still needs a separator for the grouped patterns.
  if (!sep.empty() && sep != fs.DecimalSeparator) {
    fs.ThousandSeparator = sep;
  } else if (fs.DecimalSeparator == ",") {
    fs.ThousandSeparator = std::string(1, '.');
  }
  const std::string date = WindowsPictureToPattern(LocaleText(locale, LOCALE_SSHORTDATE));
  const std::string time = WindowsPictureToPattern(LocaleText(locale, LOCALE_STIMEFORMAT));
  if (!date.empty()) fs.ShortDateFormat = date;
  if (!time.empty()) fs.LongTimeFormat = time;
  return fs;
}

}  // namespace pv
