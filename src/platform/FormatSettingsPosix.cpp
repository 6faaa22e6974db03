// The settings of a POSIX locale, read through newlocale and nl_langinfo_l without touching the
// C library's global locale.
#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>

#include "platform/FormatSettings.h"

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

}  // namespace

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

}  // namespace pv
