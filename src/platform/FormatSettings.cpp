// Locale settings: read once from the environment, then replaced only as a whole.
#include "platform/FormatSettings.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace pv {

namespace {

bool IsPlainCLocale(const char* name) {
  return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
         std::strncmp(name, "C.", 2) == 0;
}

// The locale name the environment selects for a category, as setlocale(cat, "") would.
const char* EnvironmentLocale(const char* category_var) {
  for (const char* var : {"LC_ALL", category_var, "LANG"}) {
    const char* value = std::getenv(var);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

std::string Langinfo(nl_item item, locale_t loc) {
  const char* s = nl_langinfo_l(item, loc);
  return s != nullptr ? std::string(s) : std::string();
}

struct Store {
  std::mutex mutex;
  std::shared_ptr<const TFormatSettings> current =
      std::make_shared<const TFormatSettings>(LocaleFormatSettings(""));
};

Store& TheStore() {
  static Store store;
  return store;
}

}  // namespace

std::string StrftimeToPattern(const std::string& p) {
  std::string out;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i] != '%' || i + 1 >= p.size()) {
      out += p[i];
      continue;
    }
    char c = p[++i];
    // Flags and widths (%-d, %Ey, %Od) do not change which field is meant.
    while ((c == '-' || c == '_' || c == '0' || c == '^' || c == '#' || c == 'E' || c == 'O') &&
           i + 1 < p.size()) {
      c = p[++i];
    }
    switch (c) {
      case 'd': out += "dd"; break;
      case 'e': out += "d"; break;
      case 'm': out += "mm"; break;
      case 'b': case 'h': out += "mmm"; break;
      case 'B': out += "mmmm"; break;
      case 'a': out += "ddd"; break;
      case 'A': out += "dddd"; break;
      case 'y': out += "yy"; break;
      case 'Y': case 'G': out += "yyyy"; break;
      case 'H': case 'I': out += "hh"; break;
      case 'k': case 'l': out += "h"; break;
      case 'M': out += "nn"; break;
      case 'S': out += "ss"; break;
      case 'p': case 'P': out += "AMPM"; break;
      case 'D': out += "mm/dd/yy"; break;
      case 'F': out += "yyyy-mm-dd"; break;
      case 'T': out += "hh:nn:ss"; break;
      case 'R': out += "hh:nn"; break;
      case 'r': out += "hh:nn:ss AMPM"; break;
      case 'n': case 't': out += ' '; break;
      case '%': out += '%'; break;
      default: break;  // fields without a pattern letter (time zone, week number) are left out
    }
  }
  return out;
}

TFormatSettings LocaleFormatSettings(const char* locale_name) {
  TFormatSettings fs;
  const bool from_env = locale_name == nullptr || *locale_name == '\0';
  const char* numeric_name = from_env ? EnvironmentLocale("LC_NUMERIC") : locale_name;
  const char* time_name = from_env ? EnvironmentLocale("LC_TIME") : locale_name;

  if (!IsPlainCLocale(numeric_name)) {
    if (locale_t loc = newlocale(LC_NUMERIC_MASK, numeric_name, static_cast<locale_t>(0))) {
      std::string dec = Langinfo(RADIXCHAR, loc);
      std::string sep = Langinfo(THOUSEP, loc);
      if (!dec.empty()) fs.DecimalSeparator = dec;
      // A locale without grouping still needs a separator for the grouped patterns.
      if (!sep.empty() && sep != fs.DecimalSeparator) fs.ThousandSeparator = sep;
      else if (fs.DecimalSeparator == ",") fs.ThousandSeparator = std::string(1, '.');
      freelocale(loc);
    }
  }
  if (!IsPlainCLocale(time_name)) {
    if (locale_t loc = newlocale(LC_TIME_MASK, time_name, static_cast<locale_t>(0))) {
      std::string date = StrftimeToPattern(Langinfo(D_FMT, loc));
      std::string time = StrftimeToPattern(Langinfo(T_FMT, loc));
      if (!date.empty()) fs.ShortDateFormat = date;
      if (!time.empty()) fs.LongTimeFormat = time;
      freelocale(loc);
    }
  }
  return fs;
}

std::shared_ptr<const TFormatSettings> FormatSettingsSnapshot() {
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  return s.current;
}

TFormatSettings GetFormatSettings() { return *FormatSettingsSnapshot(); }

void SetFormatSettings(const TFormatSettings& settings) {
  auto next = std::make_shared<const TFormatSettings>(settings);
  Store& s = TheStore();
  std::lock_guard lock(s.mutex);
  s.current = std::move(next);
}

ScopedFormatSettings::ScopedFormatSettings(const TFormatSettings& settings)
    : saved_(GetFormatSettings()) {
  SetFormatSettings(settings);
}

ScopedFormatSettings::ScopedFormatSettings(std::string decimal, std::string thousand)
    : saved_(GetFormatSettings()) {
  TFormatSettings fs = saved_;
  fs.DecimalSeparator = std::move(decimal);
  fs.ThousandSeparator = std::move(thousand);
  SetFormatSettings(fs);
}

ScopedFormatSettings::~ScopedFormatSettings() { SetFormatSettings(saved_); }

}  // namespace pv
