// Process-wide number and date settings: the separators that number texts are written and read
// with, and the locale's date and time patterns (Delphi-style letters: "dd/mm/yyyy", "hh:nn:ss").
//
//   pv::TFormatSettings fs = pv::GetFormatSettings();     // a consistent snapshot
//   fs.DecimalSeparator = ",";
//   pv::SetFormatSettings(fs);                             // every engine sees it from now on
//
//   { pv::ScopedFormatSettings pin(fs); ... }              // tests: set, then restore on exit
//
// They start from the process's locale: on Linux the environment's (LC_ALL / LC_NUMERIC /
// LC_TIME / LANG), read without touching the C library's global locale; on Windows the user's
// locale through GetLocaleInfoEx. The C and POSIX locales give ".", ",", "dd/mm/yyyy"
// and "hh:nn:ss". Reading and setting are safe from several threads.
#pragma once

#include <memory>
#include <string>

namespace pv {

struct TFormatSettings {
  std::string DecimalSeparator = ".";  // UTF-8, normally one character
  std::string ThousandSeparator = ",";
  std::string ShortDateFormat = "dd/mm/yyyy";
  std::string LongTimeFormat = "hh:nn:ss";
  friend bool operator==(const TFormatSettings&, const TFormatSettings&) = default;
};

// The current settings. The shared form avoids copying the strings on hot paths.
TFormatSettings GetFormatSettings();
std::shared_ptr<const TFormatSettings> FormatSettingsSnapshot();
void SetFormatSettings(const TFormatSettings& settings);

// The settings a locale name gives ("" means the environment's), or the C defaults when the
// locale is unknown.
TFormatSettings LocaleFormatSettings(const char* locale_name = "");

// Converts a strftime pattern ("%d.%m.%Y") to the letters above ("dd.mm.yyyy").
std::string StrftimeToPattern(const std::string& strftime_pattern);

// Converts a Windows date or time picture ("dd.MM.yyyy", "h:mm:ss tt", quoted text in single
// quotes) to the letters above ("dd.mm.yyyy", "h:nn:ss AMPM").
std::string WindowsPictureToPattern(const std::string& picture);

// Sets the settings for the life of the object and puts the previous ones back.
class ScopedFormatSettings {
 public:
  explicit ScopedFormatSettings(const TFormatSettings& settings);
  // Only the separators; the date and time patterns stay.
  ScopedFormatSettings(std::string decimal, std::string thousand);
  ~ScopedFormatSettings();
  ScopedFormatSettings(const ScopedFormatSettings&) = delete;
  ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

 private:
  TFormatSettings saved_;
};

}  // namespace pv
